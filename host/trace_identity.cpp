/*
 * Packs identities into 64-bit words and turns words back into text. A word has its space in the
 * top 8 bits and an ordinal in the low 56. A graphics' ordinal in turn holds its target's identity
 * in short form, which WordText unpacks and prints by calling itself.
 */
#include "host/trace_identity.h"

namespace zuno::trace {
namespace {

// A graphics' ordinal field: the target's space (4 bits) and ordinal (28 bits) above its own
// ordinal (24 bits).
constexpr int kTargetShift = 24;
constexpr uint64_t kOwnMask = (uint64_t{1} << kTargetShift) - 1;
constexpr uint64_t kTargetOrdinalMask = (uint64_t{1} << 28) - 1;

Space SpaceOf(Word word) {
  return static_cast<Space>(static_cast<uint64_t>(word) >> kSpaceShift);
}

uint64_t OrdinalOf(Word word) {
  return static_cast<uint64_t>(word) & kOrdinalMask;
}

}  // namespace

Word GraphicsOf(Word target, uint32_t ordinal) {
  // The parts fill the 56 bits exactly (4 + 28 + 24), and higher bits of an ordinal are cut off.
  // The second graphics on p3 has the key (1 << 28) | 3 and prints as g(p3).2.
  const uint64_t key = (uint64_t{static_cast<uint8_t>(SpaceOf(target))} << 28) |
                       (OrdinalOf(target) & kTargetOrdinalMask);
  return Make(Space::kGraphics, (key << kTargetShift) | (ordinal & kOwnMask));
}

std::string WordText(Word word) {
  // This test must come before the space is read: a negative Integer is sign-extended, so its top
  // byte is 0xFF and names no space.
  if (word >= INT32_MIN && word <= INT32_MAX) return std::to_string(word);
  const uint64_t ordinal = OrdinalOf(word);
  switch (SpaceOf(word)) {
    case Space::kProgram:
      return "p" + std::to_string(ordinal);
    case Space::kPluginInstance:
      return "i" + std::to_string(ordinal);
    case Space::kPluginPicture:
      return "n" + std::to_string(ordinal);
    case Space::kWindow:
      return "w" + std::to_string(ordinal);
    case Space::kGraphics: {
      const uint64_t key = ordinal >> kTargetShift;
      const Word target = Make(static_cast<Space>(key >> 28), key & kTargetOrdinalMask);
      return "g(" + WordText(target) + ")." + std::to_string(ordinal & kOwnMask);
    }
    case Space::kNil:
      return "nil";
    case Space::kBoolean:
      return ordinal != 0 ? "true" : "false";
    default:
      return "?";
  }
}

}  // namespace zuno::trace
