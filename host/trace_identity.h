// Identities in a trace: what names an object, a window or a value so that two hosts playing the
// same program give the same word, whatever addresses and serial numbers they hand out.
//
// An object is named by who made it and when, each maker counting on its own, so that a plug-in
// that makes one graphics more than another shifts no other name:
//   p3      the program's third object (instances, controls and pictures it made)
//   i2      the second instance the plug-in made (PluginNewInstance)
//   n1      the first picture the plug-in made (newPicture)
//   g(p3).2 the second graphics made on p3 (pluginPictureGraphicsGetter), g(w1).1 on window w1
//   w1      the first window
// A trace word holds an Integer as itself (its 32-bit range), a Boolean, nil or an identity.
#pragma once

#include <cstdint>
#include <string>

namespace zuno::trace {

using Word = int64_t;

enum class Space : uint8_t {
  kProgram = 1,
  kPluginInstance = 2,
  kPluginPicture = 3,
  kGraphics = 4,
  kWindow = 5,
  kNil = 6,
  kUnknown = 7,  // a reference the host never issued
  kBoolean = 8,
};

inline constexpr int kSpaceShift = 56;
inline constexpr uint64_t kOrdinalMask = (uint64_t{1} << kSpaceShift) - 1;

constexpr Word Make(Space space, uint64_t ordinal) {
  return static_cast<Word>((uint64_t{static_cast<uint8_t>(space)} << kSpaceShift) |
                           (ordinal & kOrdinalMask));
}

// The `ordinal`-th graphics made on the target whose identity is `target`.
Word GraphicsOf(Word target, uint32_t ordinal);

inline constexpr Word kNilWord = Make(Space::kNil, 0);
inline constexpr Word kUnknownWord = Make(Space::kUnknown, 0);

constexpr Word IntegerWord(int32_t v) {
  return v;
}
constexpr Word BooleanWord(bool v) {
  return Make(Space::kBoolean, v ? 1 : 0);
}

// "p3", "g(w1).2", "nil", "true", "-17".
std::string WordText(Word word);

}  // namespace zuno::trace
