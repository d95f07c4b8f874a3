// Finding the library's records inside host instances.
#include "plugin/record_lookup.h"

#include "plugin/records.h"

namespace blitfield {

namespace {

// Null is tested before the offset is added; otherwise a null instance would give a non-null
// pointer to nothing.
void* RecordInside(HostRef instance, RecordWord dataOffset) noexcept {
  if (instance == nullptr) return nullptr;
  return reinterpret_cast<unsigned char*>(instance) + dataOffset;
}

}  // namespace

// Reads the offset on each call, because the word is 0 until the host fills it at registration.
void* SpriteRecordOf(HostRef instance) noexcept {
  return RecordInside(instance, records::SpriteClass()[zuno::class_record::kDataOffset]);
}

void* FieldRecordOf(HostRef instance) noexcept {
  return RecordInside(instance, records::BlitfieldControl()[zuno::control_record::kDataOffset]);
}

}  // namespace blitfield
