// The byte format of a fuzz input: a header, then a sequence of host-program actions, each an
// opcode byte followed by its operands. The decoder (harness.cpp) and the corpus generator
// (corpus_gen.cpp) share this file, so that a seed written by the generator means what its
// name says.
//
//   input   := header action*
//   header  := flags:u8 [withheld:u8 u8 u8 when flags & kWithholdSome]
//   action  := op:u8 operand*            (op taken modulo kOpCount)
//
// Operands are read by kind: a byte, a selector (an index into the harness's list of windows,
// fields, sprites or pictures, taken modulo the list's size), an integer (Int, below) or a
// length-prefixed sub-program that runs later inside an event handler or a dispatched message.
// A read past the end yields 0, so every byte string is a valid input and every input ends.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hostapi/host_entry_list.h"

namespace fuzz {

// Header flags.
inline constexpr uint8_t kWithholdSome = 0x01;  // three bytes follow: a mask of withheld names
inline constexpr uint8_t kDesignTime = 0x02;    // ZUNOinRuntime answers false at first
inline constexpr uint8_t kCoarseClock = 0x04;   // the virtual clock moves 7 ms per read, not 1

// The withheld mask's bits and kWithhold's name byte are host entry indices (host_entry_list.h).
inline constexpr int kEntryCount = zuno::host_entry::kCount;
static_assert(kEntryCount <= 24, "the withheld mask has three bytes");
inline constexpr uint32_t EntryBit(zuno::host_entry::Index entry) {
  return uint32_t{1} << entry;
}
// "ZUNOLockObject" and "ZUNOUnlockObject" are never withheld (harness.cpp says why).
inline constexpr bool NeverWithheld(int entry) {
  return entry == zuno::host_entry::ZUNOLockObject || entry == zuno::host_entry::ZUNOUnlockObject;
}

// Actions, with their operands: w window, f field, s sprite, p picture (or nil), b byte, i Int,
// prog sub-program. Selectors (w, f, s, p) are one byte each.
enum Op : uint8_t {
  kOpenWindow,      // b b: width and height from the window size table
  kShowWindow,      // w: open hooks of its new controls, then a redraw of each
  kCloseWindow,     // w: closes it now (close hooks run, even inside a handler)
  kPostClose,       // w: posts WM_CLOSE; the loop that dispatches it closes the window
  kInvalidate,      // w: posts a redraw of the window's controls, as WM_PAINT does
  kInvalidateRaw,   // w: posts WM_PAINT itself
  kAddField,        // w b(sizes) b(offsets) b(handlers, kHandlerBits) b(art seed)
  kLooseField,      // b b b b as kAddField: a Blitfield made with NewInstance, on no window
  kNewSprite,       // a free Sprite instance (NewInstance)
  kNewPicture,      // b(width) b(height) b(depth) b(pattern), from the picture tables
  kRelease,         // b(kind) selector: gives back one program use
  kHold,            // b(kind) selector: takes one more program use
  kSetSprite,       // s b(property) then p for Image, i for the others
  kGetSprite,       // s b(property)
  kSetField,        // f b(property) then b for ClickToStop/ClickToClose, p for Backdrop, i
  kGetField,        // f b(property)
  kRun,             // f b(frame cap) b(time budget)
  kStop,            // f
  kCloseMethod,     // f: the "Close" method (the same as Stop)
  kUpdate,          // f
  kFieldNewSprite,  // f p i i
  kAttach,          // f b(nil when 0 mod 8) [s]
  kKeyTest,         // f i
  kScroll,          // f i i
  kPaintTileCall,   // f i i
  kSpriteClose,     // s
  kRedraw,          // f: the redraw hook directly
  kMoveControl,     // f b(sizes) b(offsets): SetControlBounds, as the host's layout would
  kKey,             // b(key) b(down when even)
  kMouse,           // b(down when 0 mod 4)
  kAdvance,         // b: virtual milliseconds
  kPost,            // prog: runs when the message is dispatched
  kDispatch,        // dispatches everything pending
  kArm,             // b(event) b(countdown) prog: runs inside the countdown-th next such event
  kWithhold,        // b(name) b(on when even)
  kRuntime,         // b(on unless 0 mod 4)
  kHandler,         // f b(HandlerKind, and the runaway scroll's step) b(on when even): sets or
                    //   clears one of the field's handlers
  kDrawOnPicture,   // p b b: the program draws on a picture after it was handed over
  kCrowd,           // f p b(count) b(spread) b(seed): many sprites at once (CrowdOf, below)
  kCrowdMove,       // f b(seed): every sprite of the field a small step (CrowdStep, below)
  kOpCount
};

inline constexpr const char* kOpNames[kOpCount] = {
    "OpenWindow",     "ShowWindow", "CloseWindow",   "PostClose",   "Invalidate",
    "InvalidateRaw",  "AddField",   "LooseField",    "NewSprite",   "NewPicture",
    "Release",        "Hold",       "SetSprite",     "GetSprite",   "SetField",
    "GetField",       "Run",        "Stop",          "CloseMethod", "Update",
    "FieldNewSprite", "Attach",     "KeyTest",       "Scroll",      "PaintTileCall",
    "SpriteClose",    "Redraw",     "MoveControl",   "Key",         "Mouse",
    "Advance",        "Post",       "Dispatch",      "Arm",         "Withhold",
    "Runtime",        "Handler",    "DrawOnPicture", "Crowd",       "CrowdMove"};
static_assert(kOpNames[kOpCount - 1] != nullptr, "a name for every action");

// Events that a sub-program can be armed for.
enum EventKind : uint8_t { kNextFrame, kCollision, kPaintTile, kEventCount };

// What kHandler sets or clears: an event's handler, or one of three runaway habits of a
// handler, which the engine must survive: Update in every NextFrame, with no guard, a Scroll in
// every PaintTile, and a Depth change (16 and 32 in turn) in every PaintTile, which rebuilds. The
// scroll's step is RunawayStep((byte / 5) % 16): one pixel in one of eight directions (the tile
// buffer moves by a tile only now and then), or one tile (every scroll paints, and nests one
// deeper). Setting a habit sets the event's handler too; clearing it leaves the handler.
enum HandlerKind : uint8_t {
  kHandleNextFrame,
  kHandleCollision,
  kHandlePaintTile,
  kUpdateInEveryNextFrame,
  kScrollInEveryPaintTile,
  kRebuildInEveryPaintTile,
  kHandlerKindCount
};
inline constexpr int8_t kRunawayDirections[8][2] = {{1, 0}, {0, 1},   {-1, 0}, {0, -1},
                                                    {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
struct Step {
  int32_t dx;
  int32_t dy;
};
inline constexpr Step RunawayStep(uint8_t step) {
  const int32_t size = (step & 8) != 0 ? 64 : 1;
  return Step{size * kRunawayDirections[step % 8][0], size * kRunawayDirections[step % 8][1]};
}

// kCrowd: 1 + count sprites showing p, placed by CrowdRandom(seed) over the field's view grown
// by CrowdMargin(spread) on every side, so that a few hundred of them cover it several times
// over. Groups alternate 1 and 2; with seed bit 0 set every sprite gets a Priority of its own,
// with bit 1 set (and bit 0 clear) one of four.
inline constexpr int32_t CrowdMargin(uint8_t spread) {
  return (spread % 8) * 24 - 24;
}
// A small generator of the crowd's positions and steps: the same bytes, the same crowd.
class CrowdRandom {
 public:
  explicit CrowdRandom(uint8_t seed) : state_(0x9E3779B9u ^ (uint32_t{seed} * 0x01000193u)) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return n == 0 ? 0 : (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};
// kCrowdMove: each sprite by a step of -3..3 in x and y, never none.
inline Step CrowdStep(CrowdRandom& rnd) {
  const auto dx = static_cast<int32_t>(rnd.Below(7)) - 3;
  const auto dy = static_cast<int32_t>(rnd.Below(7)) - 3;
  return dx == 0 && dy == 0 ? Step{1, 0} : Step{dx, dy};
}

// kAddField's handler byte: bits 0-2 the event handlers, bit 3 Update in every NextFrame, bit 4
// a Scroll in every PaintTile by one pixel in the direction RunawayStep(bits 5-7).
inline constexpr uint8_t kFieldNextFrame = 1;
inline constexpr uint8_t kFieldCollision = 2;
inline constexpr uint8_t kFieldPaintTile = 4;
inline constexpr uint8_t kFieldRunawayUpdate = 8;
inline constexpr uint8_t kFieldRunawayScroll = 16;

// kNewPicture's sizes and depths, by operand byte. The host refuses a picture of a size or depth
// it cannot make; the others are made, those of more than kMaxPictureArea pixels (harness.cpp)
// smaller.
inline constexpr int32_t kPictureSizes[16] = {1,  2,  7,   8, 16, 31,    32,    33,
                                              64, 65, 100, 0, -4, 60000, 32767, 40000};
inline constexpr int32_t kPictureDepths[8] = {8, 16, 24, 32, 1, 0, 4, 15};
inline constexpr bool PictureRefused(int32_t w, int32_t h, int32_t depth) {
  return w < 1 || h < 1 || w > 32767 || h > 32767 ||
         (depth != 8 && depth != 16 && depth != 24 && depth != 32);
}

// Selector kinds of kRelease / kHold.
enum RefKind : uint8_t { kSpriteRef, kPictureRef, kFieldRef, kRefKindCount };

// Sprite properties (kSetSprite / kGetSprite), in this order.
inline constexpr const char* kSpriteProps[7] = {"X",     "Y",       "Priority", "Group",
                                                "Image", "ScreenX", "ScreenY"};
// Field properties (kSetField / kGetField), in this order.
inline constexpr const char* kFieldProps[11] = {
    "FrameSpeed",    "ClickToStop", "ClickToClose", "Backdrop", "Depth",  "SurfaceWidth",
    "SurfaceHeight", "SurfaceLeft", "SurfaceTop",   "ScrollX",  "ScrollY"};

// Integers: the first byte chooses the form.
//   0x00-0x3F  small: byte - 0x20 (-32..31)
//   0x40-0x7F  one of kSpecialInts
//   0x80-0xBF  medium: a signed 16-bit value from two more bytes
//   0xC0-0xFF  any 32-bit value from four more bytes (little-endian)
inline constexpr int32_t kSpecialInts[] = {
    0,           1,           -1,         2,           7,     8,     9,       16,
    17,          31,          32,         63,          64,    65,    100,     127,
    128,         129,         255,        256,         640,   480,   1000,    -100,
    32767,       -32768,      32768,      -32769,      65535, 65536, INT_MAX, INT_MIN,
    INT_MAX - 1, INT_MIN + 1, 1000000000, -1000000000, 24,    -64,   -65,     700};
inline constexpr int kSpecialCount = sizeof(kSpecialInts) / sizeof(kSpecialInts[0]);

class Reader {
 public:
  // `origin`: where data[0] lies in the whole input, for Offset().
  Reader(const uint8_t* data, size_t size, size_t origin = 0)
      : data_(data), size_(size), origin_(origin) {}
  bool Done() const { return pos_ >= size_; }
  size_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  size_t Offset() const { return origin_ + pos_; }  // of the next byte, in the whole input

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  int32_t Int() {
    const uint8_t b = Byte();
    if (b < 0x40) return int32_t{b} - 0x20;
    if (b < 0x80) return kSpecialInts[(b - 0x40) % kSpecialCount];
    if (b < 0xC0) {
      const uint16_t v = static_cast<uint16_t>(Byte() | (Byte() << 8));
      return static_cast<int16_t>(v);
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }

  // A sub-program: a length byte, then that many bytes (fewer at the end of the input).
  Reader Sub() {
    const size_t want = Byte();
    const size_t take = want < Left() ? want : Left();
    Reader sub(data_ + pos_, take, origin_ + pos_);
    pos_ += take;
    return sub;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t origin_;
  size_t pos_ = 0;
};

// The generator's side: builds inputs action by action.
class Writer {
 public:
  Writer& Header(uint8_t flags, uint32_t withheld = 0) {
    bytes.push_back(flags);
    if ((flags & kWithholdSome) != 0) {
      for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<uint8_t>(withheld >> (8 * i)));
    }
    return *this;
  }
  Writer& Op(fuzz::Op op) { return B(static_cast<uint8_t>(op)); }
  Writer& B(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  // The shortest form that gives exactly v.
  Writer& I(int32_t v) {
    if (v >= -32 && v <= 31) return B(static_cast<uint8_t>(v + 0x20));
    for (int i = 0; i < kSpecialCount; ++i) {
      if (kSpecialInts[i] == v) return B(static_cast<uint8_t>(0x40 + i));
    }
    if (v >= INT16_MIN && v <= INT16_MAX) {
      const uint16_t u = static_cast<uint16_t>(v);
      return B(0x80).B(static_cast<uint8_t>(u & 0xFF)).B(static_cast<uint8_t>(u >> 8));
    }
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    B(0xC0);
    for (int i = 0; i < 4; ++i) B(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Writer& Sub(const Writer& program) {
    B(static_cast<uint8_t>(program.bytes.size()));
    bytes.insert(bytes.end(), program.bytes.begin(), program.bytes.end());
    return *this;
  }
  std::vector<uint8_t> bytes;
};

}  // namespace fuzz
