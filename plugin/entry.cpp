// The plug-in's only export. The host calls it once, right after loading the library.
#include "hostapi/host_entries.h"
#include "plugin/records.h"

#if defined(_WIN32)
#define BLITFIELD_EXPORT __declspec(dllexport)
#else
#define BLITFIELD_EXPORT __attribute__((visibility("default")))
#endif

extern "C" BLITFIELD_EXPORT void ZUNO_CALL ZUNOPluginMain(HostResolver resolver) noexcept {
  blitfield::SetResolver(resolver);
  // The version entry is needed only here, so it gets no cache slot.
  if (resolver != nullptr) {
    const auto version =
        reinterpret_cast<RegisterPluginVersionFn>(resolver("RegisterPluginVersion"));
    if (version != nullptr) version(zuno::kInterfaceVersion);
  }
  // Sprite first: the control's declarations name it.
  blitfield::host::PluginRegisterClass(blitfield::records::SpriteClass());
  blitfield::host::PluginRegisterControl(blitfield::records::BlitfieldControl());
}
