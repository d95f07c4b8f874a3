#include "fuzz/random_script.h"

#include "fuzz/script.h"

namespace fuzz {
namespace {

// SplitMix64.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// Mostly the values a program uses: small moves and on-screen positions; now and then the
// specials and any 32-bit value.
int32_t SomeInt(Random& rnd) {
  switch (rnd.Below(10)) {
    case 0:
    case 1:
      return kSpecialInts[rnd.Below(kSpecialCount)];
    case 2:
      return static_cast<int32_t>(rnd.Next());
    case 3:
    case 4:
    case 5:
      return static_cast<int32_t>(rnd.Below(400)) - 60;
    default:
      return static_cast<int32_t>(rnd.Below(64)) - 32;
  }
}

class Generator {
 public:
  explicit Generator(uint64_t seed) : rnd_(seed) {}

  std::vector<uint8_t> Script() {
    Writer w;
    const uint8_t flags = rnd_.OneIn(12) ? kWithholdSome : 0;
    // One or two withheld names.
    const uint32_t withheld = (1u << rnd_.Below(kEntryCount)) | (1u << rnd_.Below(kEntryCount));
    w.Header(static_cast<uint8_t>(flags | (rnd_.OneIn(10) ? kDesignTime : 0) |
                                  (rnd_.OneIn(3) ? kCoarseClock : 0)),
             withheld);
    Prologue(w);
    const int actions = 8 + static_cast<int>(rnd_.Below(40));
    const int crowdAt = rnd_.OneIn(8) ? static_cast<int>(rnd_.Below(actions)) : -1;
    for (int i = 0; i < actions; ++i) {
      if (i == crowdAt) CrowdScene(w);
      Action(w, 0);
    }
    return w.bytes;
  }

 private:
  void Prologue(Writer& w) {
    const int windows = 1 + static_cast<int>(rnd_.Below(2));
    for (int k = 0; k < windows; ++k) {
      w.Op(kOpenWindow)
          .B(static_cast<uint8_t>(5 + rnd_.Below(5)))
          .B(static_cast<uint8_t>(5 + rnd_.Below(5)));
      w.Op(kAddField)
          .B(static_cast<uint8_t>(k))
          .B(rnd_.Byte())
          .B(rnd_.Byte())
          .B(Handlers())
          .B(rnd_.Byte());
    }
    if (!rnd_.OneIn(4)) w.Op(kShowWindow).B(0);
    if (windows > 1 && !rnd_.OneIn(3)) w.Op(kShowWindow).B(1);
    const int pictures = 1 + static_cast<int>(rnd_.Below(4));
    for (int k = 0; k < pictures; ++k) {
      // Mostly sizes 1 to 100 and depths 8 to 32.
      w.Op(kNewPicture)
          .B(static_cast<uint8_t>(rnd_.OneIn(6) ? rnd_.Byte() : rnd_.Below(11)))
          .B(static_cast<uint8_t>(rnd_.OneIn(6) ? rnd_.Byte() : rnd_.Below(11)))
          .B(static_cast<uint8_t>(rnd_.OneIn(8) ? rnd_.Byte() : rnd_.Below(4)))
          .B(rnd_.Byte());
    }
    const int sprites = static_cast<int>(rnd_.Below(7));
    for (int k = 0; k < sprites; ++k) {
      w.Op(kFieldNewSprite).B(Field()).B(Picture()).I(SomeInt(rnd_)).I(SomeInt(rnd_));
      if (rnd_.OneIn(2)) w.Op(kSetSprite).B(Sprite()).B(3).I(static_cast<int32_t>(rnd_.Below(4)));
    }
  }

  // A crowd on one field, then rounds of moving it and a frame, now and then with a Collision
  // handler set and armed programs that move, close or regroup the sprites met.
  void CrowdScene(Writer& w) {
    const uint8_t f = Field();
    if (rnd_.OneIn(2)) w.Op(kHandler).B(f).B(kHandleCollision).B(0);
    // A rebuild first, half the time: the frame then shows the tiles, as after a field's build.
    if (rnd_.OneIn(2)) w.Op(kSetField).B(f).B(4).I(rnd_.OneIn(2) ? 16 : 32);
    w.Op(kCrowd)
        .B(f)
        .B(static_cast<uint8_t>(8 * rnd_.Below(12) + 1))
        .B(static_cast<uint8_t>(16 + rnd_.Below(160)))
        .B(rnd_.Byte())
        .B(rnd_.Byte());
    const int rounds = 2 + static_cast<int>(rnd_.Below(3));
    for (int k = 0; k < rounds; ++k) {
      if (rnd_.OneIn(3)) w.Op(kHandler).B(f).B(kHandleCollision).B(rnd_.OneIn(3) ? 1 : 0);
      if (rnd_.OneIn(3)) {
        Writer met;
        static constexpr uint8_t kMet[] = {1, 2};  // Collision's sprites
        met.Op(kSetSprite).B(kMet[rnd_.Below(2)]).B(static_cast<uint8_t>(rnd_.Below(4)));
        met.I(SomeInt(rnd_));
        if (rnd_.OneIn(2)) met.Op(kSpriteClose).B(kMet[rnd_.Below(2)]);
        w.Op(kArm).B(kCollision).B(static_cast<uint8_t>(rnd_.Below(6))).Sub(met);
      }
      w.Op(kCrowdMove).B(f).B(rnd_.Byte());
      w.Op(kUpdate).B(f);
    }
  }

  uint8_t Handlers() {
    uint8_t h = static_cast<uint8_t>(rnd_.Below(8));
    if (rnd_.OneIn(8)) h |= kFieldRunawayUpdate;
    if (rnd_.OneIn(8)) h |= static_cast<uint8_t>(kFieldRunawayScroll | (rnd_.Below(8) << 5));
    return h;
  }

  uint8_t Field() { return static_cast<uint8_t>(rnd_.OneIn(3) ? 0 : 4 * rnd_.Below(6) + 1); }
  uint8_t Sprite() {
    return static_cast<uint8_t>(rnd_.Below(3) == 0 ? rnd_.Below(3) : rnd_.Byte());
  }
  uint8_t Picture() { return static_cast<uint8_t>(rnd_.OneIn(8) ? 0 : 8 * rnd_.Below(12) + 1); }
  uint8_t Window() { return static_cast<uint8_t>(rnd_.Below(4)); }

  Writer Program(int depth) {
    Writer sub;
    const int n = 1 + static_cast<int>(rnd_.Below(5));
    for (int i = 0; i < n; ++i) Action(sub, depth + 1);
    return sub;
  }

  // Weighted towards what moves the engine: sprites, frames, scrolls and handler code. Actions
  // that end the scene (closing windows, withholding entries) are rarer, so that most scripts
  // get to play with it.
  void Action(Writer& w, int depth) {
    static constexpr Op kCommon[] = {
        kSetSprite, kSetSprite,     kFieldNewSprite, kUpdate, kUpdate,
        kRun,       kRun,           kScroll,         kScroll, kArm,
        kArm,       kPaintTileCall, kSetField,       kAttach, kSpriteClose,
        kGetSprite, kAdvance,       kHandler,        kPost,   kKeyTest};
    Op op = kCommon[rnd_.Below(sizeof kCommon / sizeof kCommon[0])];
    if (rnd_.OneIn(4)) {
      op = static_cast<Op>(rnd_.Below(kOpCount));
      const bool ending = op == kCloseWindow || op == kPostClose || op == kRelease ||
                          op == kWithhold || op == kRuntime || op == kDrawOnPicture;
      if (ending && !rnd_.OneIn(3)) op = kUpdate;
    }
    w.Op(op);
    Operands(w, op, depth);
  }

  void Operands(Writer& w, Op op, int depth) {
    switch (op) {
      case kOpenWindow:
      case kAdvance:
      case kMouse:
      case kRuntime:
        w.B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kShowWindow:
      case kCloseWindow:
      case kPostClose:
      case kInvalidate:
      case kInvalidateRaw:
        w.B(Window());
        break;
      case kAddField:
        w.B(Window()).B(rnd_.Byte()).B(rnd_.Byte()).B(Handlers()).B(rnd_.Byte());
        break;
      case kLooseField:
        w.B(rnd_.Byte()).B(rnd_.Byte()).B(Handlers()).B(rnd_.Byte());
        break;
      case kNewPicture:
        w.B(static_cast<uint8_t>(rnd_.Below(11)))
            .B(static_cast<uint8_t>(rnd_.Below(11)))
            .B(rnd_.Byte())
            .B(rnd_.Byte());
        break;
      case kRelease:
      case kHold:
        w.B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kSetSprite: {
        const uint8_t prop = static_cast<uint8_t>(rnd_.Below(7));
        w.B(Sprite()).B(prop);
        if (prop == 4) {
          w.B(Picture());
        } else {
          w.I(SomeInt(rnd_));
        }
        break;
      }
      case kGetSprite:
        w.B(Sprite()).B(static_cast<uint8_t>(rnd_.Below(7)));
        break;
      case kSetField: {
        const uint8_t prop = static_cast<uint8_t>(rnd_.Below(11));
        w.B(Field()).B(prop);
        if (prop == 1 || prop == 2) {
          w.B(rnd_.Byte());
        } else if (prop == 3) {
          w.B(Picture());
        } else {
          w.I(SomeInt(rnd_));
        }
        break;
      }
      case kGetField:
        w.B(Field()).B(static_cast<uint8_t>(rnd_.Below(11)));
        break;
      case kRun:
        w.B(Field()).B(static_cast<uint8_t>(rnd_.Below(12))).B(rnd_.Byte());
        break;
      case kStop:
      case kCloseMethod:
      case kUpdate:
      case kRedraw:
        w.B(Field());
        break;
      case kFieldNewSprite:
        w.B(Field()).B(Picture()).I(SomeInt(rnd_)).I(SomeInt(rnd_));
        break;
      case kAttach:
        w.B(Field()).B(rnd_.Byte()).B(Sprite());
        break;
      case kKeyTest:
        w.B(Field()).I(SomeInt(rnd_));
        break;
      case kScroll:
      case kPaintTileCall:
        w.B(Field()).I(SomeInt(rnd_)).I(SomeInt(rnd_));
        break;
      case kSpriteClose:
        w.B(Sprite());
        break;
      case kMoveControl:
        w.B(Field()).B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kKey:
        w.B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kPost:
        w.Sub(depth < 2 ? Program(depth) : Writer());
        break;
      case kNewSprite:
      case kDispatch:
        break;
      case kArm:
        w.B(static_cast<uint8_t>(rnd_.Below(kEventCount))).B(static_cast<uint8_t>(rnd_.Below(6)));
        w.Sub(depth < 2 ? Program(depth) : Writer());
        break;
      case kWithhold:
        w.B(rnd_.Byte()).B(static_cast<uint8_t>(rnd_.OneIn(3) ? 0 : 1));
        break;
      case kHandler:
        w.B(Field()).B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kDrawOnPicture:
        w.B(Picture()).B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kCrowd:
        w.B(Field()).B(Picture()).B(rnd_.Byte()).B(rnd_.Byte()).B(rnd_.Byte());
        break;
      case kCrowdMove:
        w.B(Field()).B(rnd_.Byte());
        break;
      case kOpCount:
        break;
    }
  }

  Random rnd_;
};

}  // namespace

std::vector<uint8_t> RandomScript(uint64_t seed) {
  return Generator(seed).Script();
}

}  // namespace fuzz
