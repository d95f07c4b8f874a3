// Placeholders for published functions whose behaviour is still being built; each is weak, so
// the real definition replaces it at link time. This file goes away once all are built.
#include "engine/published.h"

// A weak definition gives way to an ordinary one of the same name without a duplicate-symbol
// error. It also satisfies references by itself, so a real definition inside a static library is
// not pulled in on its account alone.
#define PENDING __attribute__((weak))

extern "C" {
// C linkage leaves parameter types out of the symbol, so the linker matches by name only: a real
// definition with a different parameter list would still replace the placeholder, unnoticed.
PENDING void SpriteConstructor(HostRef) noexcept {}
PENDING void SpriteCloseMethod(HostRef) noexcept {}
PENDING void SpriteImageSetter(HostRef, int32_t, HostRef) noexcept {}
PENDING void SpriteGroupSetter(HostRef, int32_t, int32_t) noexcept {}
PENDING void SpritePrioritySetter(HostRef, int32_t, int32_t) noexcept {}
// The getters return a fixed 0, so a value given to the matching setter placeholder is not read
// back.
PENDING int32_t SpriteScreenXGetter(HostRef, int32_t) noexcept { return 0; }
PENDING int32_t SpriteScreenYGetter(HostRef, int32_t) noexcept { return 0; }
PENDING void SpriteScreenXSetter(HostRef, int32_t, int32_t) noexcept {}
PENDING void SpriteScreenYSetter(HostRef, int32_t, int32_t) noexcept {}
PENDING void BlitfieldConstructor(HostRef) noexcept {}
PENDING void BlitfieldOpen(HostRef) noexcept {}
PENDING void BlitfieldRedraw(HostRef) noexcept {}
PENDING void BlitfieldClose(HostRef) noexcept {}
PENDING void BlitfieldDepthSetter(HostRef, int32_t, int32_t) noexcept {}
PENDING void BlitfieldBackdropSetter(HostRef, int32_t, HostRef) noexcept {}
PENDING int32_t BlitfieldSurfaceGetter(HostRef, int32_t) noexcept { return 0; }
PENDING void BlitfieldSurfaceSetter(HostRef, int32_t, int32_t) noexcept {}
PENDING void BlitfieldRunMethod(HostRef) noexcept {}
PENDING void BlitfieldStopMethod(HostRef) noexcept {}
PENDING void BlitfieldUpdateMethod(HostRef) noexcept {}
// Null here means that no sprite was made, whatever the arguments.
PENDING HostRef BlitfieldNewSpriteMethod(HostRef, HostRef, int32_t, int32_t) noexcept {
  return nullptr;
}
PENDING void BlitfieldAttachMethod(HostRef, HostRef) noexcept {}
PENDING uint8_t BlitfieldKeyTestMethod(HostRef, int32_t) noexcept { return 0; }
PENDING void BlitfieldScrollMethod(HostRef, int32_t, int32_t) noexcept {}
PENDING void BlitfieldPaintTileMethod(HostRef, int32_t, int32_t) noexcept {}
}
