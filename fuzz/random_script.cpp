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
      const auto wi = static_cast<uint8_t>(rnd_.OneIn(6) ? rnd_.Byte() : rnd_.Below(11));
      const auto hi = static_cast<uint8_t>(rnd_.OneIn(6) ? rnd_.Byte() : rnd_.Below(11));
      const auto depth = static_cast<uint8_t>(rnd_.OneIn(8) ? rnd_.Byte() : rnd_.Below(4));
      NewPicture(w, wi, hi, depth, rnd_.Byte());
    }
    const int sprites = static_cast<int>(rnd_.Below(7));
    for (int k = 0; k < sprites; ++k) {
      w.Op(kFieldNewSprite).B(Field()).B(Picture()).I(SomeInt(rnd_)).I(SomeInt(rnd_));
      if (rnd_.OneIn(2)) w.Op(kSetSprite).B(Sprite()).B(3).I(static_cast<int32_t>(rnd_.Below(4)));
    }
  }

  // A picture in the main list, counted while the harness will make it: the pictures made so far
  // are what a selector picks from (armed and posted programs may make more; then it is another).
  void NewPicture(Writer& w, uint8_t wi, uint8_t hi, uint8_t depth, uint8_t pattern) {
    w.Op(kNewPicture).B(wi).B(hi).B(depth).B(pattern);
    if (!PictureRefused(kPictureSizes[wi % 16], kPictureSizes[hi % 16],
                        kPictureDepths[depth % 8])) {
      ++pictures_;
    }
  }

  // A crowd on one field, then rounds of moving it and a frame, now and then with a Collision
  // handler set and armed programs that move, close or regroup the sprites met, with the
  // moves and frames inside PaintTile handlers (TileRound), or after a scroll written directly.
  void CrowdScene(Writer& w) {
    const uint8_t f = Field();
    if (rnd_.OneIn(2)) w.Op(kHandler).B(f).B(kHandleCollision).B(0);
    const bool inTiles = rnd_.OneIn(3);
    if (inTiles) {
      // A view that the crowd covers about once over, shown, with tiles painted by the handler.
      static constexpr uint8_t kViews[3] = {0x59, 0x9A, 0xAB};  // 150 x 100, 200 x 150, 257 x 200
      w.Op(kMoveControl).B(f).B(kViews[rnd_.Below(3)]).B(0xBB);
      w.Op(kShowWindow).B(0).Op(kShowWindow).B(1);
      w.Op(kHandler).B(f).B(kHandlePaintTile).B(0);
    }
    // A rebuild first, half the time (always before the handlers' rounds): the frame then shows
    // the tiles, as after a field's build. Over a backdrop, a tile painted anew shows only the
    // backdrop until its handler returns.
    if (inTiles || rnd_.OneIn(2)) {
      if (inTiles && !rnd_.OneIn(3)) {
        w.Op(kSetField).B(f).B(3).B(Picture());
      } else {
        w.Op(kSetField).B(f).B(4).I(rnd_.OneIn(2) ? 16 : 32);
      }
    }
    if (inTiles) {
      // Opaque squares of 16 or 32 pixels, dense enough over most views that the cells they
      // leave are covered about once over.
      const uint8_t side = rnd_.OneIn(3) ? 4 : 6;
      NewPicture(w, side, side, 3, 0);
      w.Op(kCrowd)
          .B(f)
          .B(static_cast<uint8_t>(8 * (pictures_ - 1) + 1))
          .B(static_cast<uint8_t>(48 + rnd_.Below(208)))
          .B(static_cast<uint8_t>(1 + rnd_.Below(3)))
          .B(rnd_.Byte());
    } else {
      w.Op(kCrowd)
          .B(f)
          .B(static_cast<uint8_t>(8 * rnd_.Below(12) + 1))
          .B(static_cast<uint8_t>(16 + rnd_.Below(160)))
          .B(rnd_.Byte())
          .B(rnd_.Byte());
    }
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
      if (inTiles && rnd_.OneIn(2)) {
        TileRound(w, f);
        continue;
      }
      if (rnd_.OneIn(4)) {
        // ScrollX or ScrollY written straight into the record, as the host does: near the
        // origin, where the crowd keeps most of its places on the view, or anywhere.
        const int32_t to =
            rnd_.OneIn(2) ? static_cast<int32_t>(rnd_.Below(81)) - 40 : SomeInt(rnd_);
        w.Op(kSetField).B(f).B(static_cast<uint8_t>(9 + rnd_.Below(2))).I(to);
      }
      w.Op(kCrowdMove).B(f).B(rnd_.Byte());
      w.Op(kUpdate).B(f);
    }
  }

  // The crowd's move and frame armed for a PaintTile event: of a scroll that brings in a column
  // or a row of tiles (the frame buffer has moved, its new strips are not filled yet), or of the
  // PaintTile method on a tile in view (the tile buffer holds the tile's new pixels before the
  // view does).
  void TileRound(Writer& w, uint8_t f) {
    Writer inside;
    inside.Op(kCrowdMove).B(0).B(rnd_.Byte());  // the field whose event runs
    inside.Op(kUpdate).B(0);
    w.Op(kArm).B(kPaintTile).B(static_cast<uint8_t>(rnd_.Below(3))).Sub(inside);
    if (rnd_.OneIn(2)) {
      const auto reach = static_cast<int32_t>(65 + rnd_.Below(100));
      const int32_t far = rnd_.OneIn(2) ? reach : -reach;
      const auto near = static_cast<int32_t>(rnd_.Below(41)) - 20;
      if (rnd_.OneIn(2)) {
        w.Op(kScroll).B(f).I(far).I(near);
      } else {
        w.Op(kScroll).B(f).I(near).I(far);
      }
    } else {
      w.Op(kPaintTileCall)  // a tile in view, unless the script scrolled far
          .B(f)
          .I(static_cast<int32_t>(rnd_.Below(3)))
          .I(static_cast<int32_t>(rnd_.Below(2)));
    }
    w.Op(kCrowdMove).B(f).B(rnd_.Byte());
    w.Op(kUpdate).B(f);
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
      case kNewPicture: {
        const auto wi = static_cast<uint8_t>(rnd_.Below(11));
        const auto hi = static_cast<uint8_t>(rnd_.Below(11));
        const uint8_t depthByte = rnd_.Byte();
        const uint8_t pattern = rnd_.Byte();
        w.B(wi).B(hi).B(depthByte).B(pattern);
        if (depth == 0 &&
            !PictureRefused(kPictureSizes[wi], kPictureSizes[hi], kPictureDepths[depthByte % 8])) {
          ++pictures_;
        }
        break;
      }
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
  int pictures_ = 0;  // made by the main list so far, as the harness counts them
};

}  // namespace

std::vector<uint8_t> RandomScript(uint64_t seed) {
  return Generator(seed).Script();
}

}  // namespace fuzz
