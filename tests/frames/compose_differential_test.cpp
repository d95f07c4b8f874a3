// Composition against a from-scratch render. Seeded random scenarios drive a field through the
// host emulator with the published properties and methods only: sprites are made, moved, given
// other pictures, closed, re-attached, moved between fields and re-prioritised; the view is
// scrolled and tiles are repainted. After every composition the window must show exactly what
// the test renders itself from the same state: the background of the world's tiles (the
// backdrop repeated from the world origin, then what the PaintTile handler draws per tile),
// then every sprite of the field with a picture in ascending priority through its transparent
// (white) pixels, all at the field's depth.
//
// A failure names the seed, the frame and the first pixel that differs, and lists the steps of
// that frame, so that the scenario can be replayed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "pixels/pixels.h"
#include "tools/reference_render/reference_render.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;
constexpr int32_t kLeft = 7;
constexpr int32_t kTop = 5;
constexpr int32_t kTile = 64;
constexpr int kMaxSprites = 28;
constexpr int kMaxOther = 5;

// No colour here is white, or near enough to white to turn into it at depth 8 or 16.
const std::vector<Rgb> kPalette = {
    {0, 0, 0},       {200, 30, 30}, {30, 160, 40},   {40, 60, 220}, {240, 200, 20},
    {20, 20, 20},    {130, 0, 130}, {0, 140, 140},   {250, 120, 0}, {90, 90, 90},
    {160, 220, 120}, {10, 80, 30},  {220, 100, 180}, {100, 50, 10}, {60, 200, 230},
};
const int kColours = static_cast<int>(kPalette.size());
constexpr Rgb kWhite{255, 255, 255};

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A small deterministic generator, the same on every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 11);
  }
  int32_t In(int32_t lo, int32_t hi) {  // lo..hi, both included
    const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo + 1);
    return static_cast<int32_t>(lo + static_cast<int64_t>(Next() % span));
  }
  bool OneIn(int n) { return Next() % static_cast<uint32_t>(n) == 0; }

 private:
  uint64_t state_;
};

uint32_t Mix(int64_t a, int64_t b, int64_t c) {
  uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(b) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
  h ^= static_cast<uint64_t>(c) * 0x165667B19E3779F9ull + (h >> 32);
  h *= 0xFF51AFD7ED558CCDull;
  return static_cast<uint32_t>(h ^ (h >> 33));
}

// What the PaintTile handler draws on tile (c, r) in its `version`-th painting: an optional
// full fill and an optional rectangle.
struct TileArt {
  int fill = -1;  // palette index of a fill of the whole tile, or -1
  int rect = -1;  // palette index of the rectangle, or -1
  int32_t x = 0, y = 0, w = 0, h = 0;
};

TileArt ArtOf(int64_t c, int64_t r, int version, bool fillAll) {
  const uint32_t h = Mix(c, r, version);
  TileArt art;
  if (fillAll) art.fill = static_cast<int>(h % static_cast<uint32_t>(kColours));
  if ((h >> 4) % 5 != 0) {
    art.rect = static_cast<int>((h >> 7) % static_cast<uint32_t>(kColours));
    art.x = static_cast<int32_t>((h >> 11) % 56);
    art.y = static_cast<int32_t>((h >> 17) % 56);
    art.w = 1 + static_cast<int32_t>((h >> 23) % 40);
    art.h = 1 + static_cast<int32_t>((h >> 27) % 40);
  }
  return art;
}

// A sprite picture as palette indices, -1 for transparent (white).
struct Shape {
  int32_t w = 0, h = 0;
  std::vector<int> idx;
  int At(int32_t x, int32_t y) const { return idx[static_cast<size_t>(y * w + x)]; }
  Rgb ColourAt(int32_t x, int32_t y) const {
    const int i = At(x, y);
    return i < 0 ? kWhite : kPalette[static_cast<size_t>(i)];
  }
};

Shape MakeShape(int k, int32_t w, int32_t h, bool allClear) {
  Shape s{w, h, std::vector<int>(static_cast<size_t>(w * h))};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool clear = allClear || (w > 1 && ((x + 2 * y + k) % 5 == 0 || (x == 0 && y % 2)));
      s.idx[static_cast<size_t>(y * w + x)] = clear ? -1 : (k * 3 + x / 4 + y / 3) % kColours;
    }
  }
  return s;
}

struct ShapeSize {
  int32_t w, h;
  bool clear;
};
const std::vector<ShapeSize> kShapes = {
    {8, 8, false},    {12, 20, false}, {32, 32, false}, {40, 24, false}, {64, 64, false},
    {130, 20, false}, {3, 90, false},  {1, 1, false},   {17, 17, false}, {10, 10, true}};

// The backdrop: neither side divides the tile size, so its copies do not line up with tiles.
constexpr int32_t kBackdropW = 50;
constexpr int32_t kBackdropH = 36;
int BackdropAt(int64_t x, int64_t y) {
  return static_cast<int>((x / 7 + (y / 5) * 3 + ((x + y) % 11 == 0 ? 5 : 0)) % kColours);
}
Rgb BackdropColour(int32_t x, int32_t y) {
  return kPalette[static_cast<size_t>(BackdropAt(x, y))];
}

// A picture as the reference render takes it.
template <typename Colour>
std::shared_ptr<const reference::Image> ImageOf(int32_t w, int32_t h, const Colour& colour) {
  auto image = std::make_shared<reference::Image>(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) image->At(x, y) = reference::Pack(colour(x, y));
  }
  return image;
}

struct Options {
  int32_t depth = 32;
  bool backdrop = true;
  bool handler = true;
  int32_t startX = 0;  // first scroll, before any sprite
  int32_t startY = 0;
  int crowd = 0;  // sprites made at the start beyond the first six, all moved most frames
};

struct Model {
  Ref ref = nullptr;
  int pic = -1;   // index into the pictures, -1 for none
  int field = 0;  // 0 free, 1 the checked field, 2 the other one
  int64_t x = 0;  // world position
  int64_t y = 0;
  int32_t priority = 0;
};

class ComposeDifferentialTest : public HostTest {
 protected:
  // Runs one scenario of `frames` frames; false (after reporting) at the first difference.
  bool RunScenario(uint64_t seed, const Options& options, int frames);

 private:
  void SetUpScenario(const Options& options);
  void Step(Random& rng);
  bool Check(uint64_t seed, int frame, const char* when);
  void Render();
  TileArt ArtNow(int64_t c, int64_t r) const;
  void PaintArt(reference::Image& tile, int64_t c, int64_t r) const;

  // Steps.
  void MoveBy(Random& rng, Model& s);
  void Place(Random& rng, Model& s);
  void PlaceOnScreen(Random& rng, Model& s);
  void SetPicture(Model& s, int pic);
  void NewSprite(Random& rng, int field);
  void Close(Model& s);
  void Attach(Model& s, int field);
  void Reprioritise(Random& rng, Model& s);
  void Scroll(Random& rng);
  void ScrollBy(int32_t dx, int32_t dy);
  void RepaintTile(Random& rng);
  void MoveCrowd(Random& rng);
  void Log(const std::string& line) { log_.push_back(line); }

  int32_t FreshPriority(Random& rng);
  Model* Pick(Random& rng, int field);
  Ref FieldRef(int field) const { return field == 1 ? field_ : other_; }
  std::string Name(const Model& s) const { return "#" + std::to_string(host().Id(s.ref)); }
  zuno::Host& host() const { return const_cast<ComposeDifferentialTest*>(this)->HostTest::host(); }

  Options options_;
  zuno::Window* window_ = nullptr;
  Ref field_ = nullptr;
  Ref other_ = nullptr;
  Ref backdrop_ = nullptr;
  std::vector<Ref> pictures_;
  std::vector<std::shared_ptr<const reference::Image>> images_;  // the pictures, for the render
  std::shared_ptr<const reference::Image> backdropImage_;
  std::vector<Model> sprites_;
  std::map<std::pair<int64_t, int64_t>, int> versions_;
  int64_t scrollX_ = 0;
  int64_t scrollY_ = 0;
  std::vector<uint32_t> outside_;  // the whole window as first shown
  std::vector<uint32_t> want_;     // the window as it must look now
  int64_t windowWidth_ = 0;
  std::vector<std::string> log_;
  bool scrolled_ = false;
};

// ---- Setup ---------------------------------------------------------------------------------

void ComposeDifferentialTest::SetUpScenario(const Options& options) {
  options_ = options;
  window_ = &host().OpenWindow(kWidth + 2 * kLeft, kHeight + 2 * kTop, Rgb{255, 0, 255});
  field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, kWidth, kHeight);
  host().Set(field_, "Depth", options.depth);
  for (size_t k = 0; k < kShapes.size(); ++k) {
    const Shape s = MakeShape(static_cast<int>(k), kShapes[k].w, kShapes[k].h, kShapes[k].clear);
    const auto colour = [s](int32_t x, int32_t y) { return s.ColourAt(x, y); };
    pictures_.push_back(host().MakePicture(s.w, s.h, 32, colour));
    images_.push_back(ImageOf(s.w, s.h, colour));
  }
  if (options.backdrop) {
    backdrop_ = host().MakePicture(kBackdropW, kBackdropH, 32, BackdropColour);
    backdropImage_ = ImageOf(kBackdropW, kBackdropH, BackdropColour);
    host().Set(field_, "Backdrop", backdrop_);
  }
  if (options.handler) {
    host().OnEvent(field_, "PaintTile", [this](Ref, Ref g, int32_t c, int32_t r) {
      const TileArt art = ArtNow(c, r);
      if (art.fill >= 0) host().FillRect(g, 0, 0, kTile, kTile, kPalette[size_t(art.fill)]);
      if (art.rect >= 0) host().FillRect(g, art.x, art.y, art.w, art.h, kPalette[size_t(art.rect)]);
    });
  }
  // The other field lives in a window of its own; only its sprites matter here.
  zuno::Window& second = host().OpenWindow(120, 100);
  other_ = host().AddControl(second, "Blitfield", 0, 0, 100, 80);
  host().Set(other_, "Depth", options.depth == 8 ? 16 : 8);
  host().Show(second);
  host().Show(*window_);

  // Around the field the window keeps what it showed at first.
  const pixels::Surface w = host().WindowSurface(*window_);
  ASSERT_EQ(w.depth, 32);
  windowWidth_ = w.width;
  for (int32_t y = 0; y < w.height; ++y) {
    for (int32_t x = 0; x < w.width; ++x) {
      const Rgb c = pixels::ReadColour(w, x, y);
      outside_.push_back(uint32_t{c.b} | uint32_t{c.g} << 8 | uint32_t{c.r} << 16);
    }
  }
  if (options.startX != 0 || options.startY != 0) ScrollBy(options.startX, options.startY);
}

// ---- The render ----------------------------------------------------------------------------

// What the PaintTile handler draws on tile (c, r) now.
TileArt ComposeDifferentialTest::ArtNow(int64_t c, int64_t r) const {
  const auto it = versions_.find({c, r});
  return ArtOf(c, r, it == versions_.end() ? 0 : it->second, !options_.backdrop);
}

void ComposeDifferentialTest::PaintArt(reference::Image& tile, int64_t c, int64_t r) const {
  const TileArt art = ArtNow(c, r);
  if (art.fill >= 0) tile.Fill(0, 0, kTile, kTile, reference::Pack(kPalette[size_t(art.fill)]));
  if (art.rect >= 0) {
    tile.Fill(art.x, art.y, art.w, art.h, reference::Pack(kPalette[size_t(art.rect)]));
  }
}

// The window as it must look, in its own pixel layout (blue, green, red, unused): the field's
// render in the middle of what the window showed at first.
void ComposeDifferentialTest::Render() {
  reference::Field field;
  field.width = kWidth;
  field.height = kHeight;
  field.depth = options_.depth;
  field.scrollX = scrollX_;
  field.scrollY = scrollY_;
  if (options_.backdrop) field.backdrop = backdropImage_;
  if (options_.handler) {
    field.paintTile = [this](reference::Image& tile, int64_t c, int64_t r) {
      PaintArt(tile, c, r);
    };
  }
  for (const Model& s : sprites_) {
    if (s.field != 1 || s.pic < 0) continue;
    field.sprites.push_back({images_[static_cast<size_t>(s.pic)], s.x, s.y, s.priority});
  }
  const reference::Image view = reference::Render(field);
  want_ = outside_;
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint32_t* from = view.pixels.data() + static_cast<size_t>(y) * kWidth;
    std::copy(from, from + kWidth, want_.data() + (kTop + y) * windowWidth_ + kLeft);
  }
}

bool ComposeDifferentialTest::Check(uint64_t seed, int frame, const char* when) {
  Render();
  const pixels::Surface w = host().WindowSurface(*window_);
  for (int32_t y = 0; y < w.height; ++y) {
    const uint8_t* got = w.bits + static_cast<size_t>(y) * static_cast<size_t>(w.stride);
    const uint32_t* want = want_.data() + y * windowWidth_;
    for (int32_t x = 0; x < w.width; ++x, got += 4) {
      const uint32_t g = uint32_t{got[0]} | uint32_t{got[1]} << 8 | uint32_t{got[2]} << 16;
      if (g == want[x]) continue;
      std::ostringstream out;
      out << "seed " << seed << " (depth " << options_.depth << ", backdrop " << options_.backdrop
          << ", handler " << options_.handler << ", start " << options_.startX << ","
          << options_.startY << "): frame " << frame << " after " << when
          << " differs first at window pixel (" << x << ", " << y << "), field pixel (" << x - kLeft
          << ", " << y - kTop << "): expected BGR 0x" << std::hex << want[x] << ", got 0x" << g
          << std::dec << "; scroll " << scrollX_ << "," << scrollY_ << "\nsteps of this frame:";
      for (const std::string& line : log_) out << "\n  " << line;
      ADD_FAILURE() << out.str();
      return false;
    }
  }
  return true;
}

// ---- Steps ---------------------------------------------------------------------------------

int32_t ComposeDifferentialTest::FreshPriority(Random& rng) {
  std::set<int32_t> used;
  for (const Model& s : sprites_) used.insert(s.priority);
  for (;;) {
    const int32_t p = rng.In(-50, 200);
    if (used.count(p) == 0) return p;
  }
}

Model* ComposeDifferentialTest::Pick(Random& rng, int field) {
  std::vector<Model*> on;
  for (Model& s : sprites_) {
    if (s.field == field) on.push_back(&s);
  }
  if (on.empty()) return nullptr;
  return on[static_cast<size_t>(rng.In(0, static_cast<int32_t>(on.size()) - 1))];
}

void ComposeDifferentialTest::MoveBy(Random& rng, Model& s) {
  const int32_t big = rng.OneIn(4) ? 60 : 3;
  s.x += rng.In(-big, big);
  s.y += rng.In(-big, big);
  host().Set(s.ref, "X", static_cast<int32_t>(s.x));
  host().Set(s.ref, "Y", static_cast<int32_t>(s.y));
  Log("move " + Name(s) + " to " + std::to_string(s.x) + "," + std::to_string(s.y));
}

// Anywhere near the view, or far off it.
void ComposeDifferentialTest::Place(Random& rng, Model& s) {
  const int32_t reach = rng.OneIn(3) ? 700 : 90;
  s.x = scrollX_ + rng.In(-reach, kWidth + reach);
  s.y = scrollY_ + rng.In(-reach, kHeight + reach);
  host().Set(s.ref, "X", static_cast<int32_t>(s.x));
  host().Set(s.ref, "Y", static_cast<int32_t>(s.y));
  Log("place " + Name(s) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
}

// Through ScreenX and ScreenY, close to the view's edges.
void ComposeDifferentialTest::PlaceOnScreen(Random& rng, Model& s) {
  const int32_t sx = rng.In(-70, kWidth + 10);
  const int32_t sy = rng.In(-70, kHeight + 10);
  host().Set(s.ref, "ScreenX", sx);
  host().Set(s.ref, "ScreenY", sy);
  s.x = scrollX_ + sx;
  s.y = scrollY_ + sy;
  Log("screen " + Name(s) + " at " + std::to_string(sx) + "," + std::to_string(sy));
}

void ComposeDifferentialTest::SetPicture(Model& s, int pic) {
  host().Set(s.ref, "Image", pic < 0 ? nullptr : pictures_[static_cast<size_t>(pic)]);
  s.pic = pic;
  Log("image " + Name(s) + " = " + std::to_string(pic));
}

void ComposeDifferentialTest::NewSprite(Random& rng, int field) {
  Model s;
  s.field = field;
  s.pic = rng.OneIn(8) ? -1 : rng.In(0, static_cast<int32_t>(pictures_.size()) - 1);
  s.x = scrollX_ + rng.In(-60, kWidth + 20);
  s.y = scrollY_ + rng.In(-60, kHeight + 20);
  const Ref picture = s.pic < 0 ? nullptr : pictures_[static_cast<size_t>(s.pic)];
  s.ref = host()
              .Call(FieldRef(field), "NewSprite",
                    {picture, static_cast<int32_t>(s.x), static_cast<int32_t>(s.y)})
              .ref;
  ASSERT_NE(s.ref, nullptr);
  s.priority = host().Get(s.ref, "Priority").integer;
  // Priorities stay distinct across both fields: a sprite may move from one to the other.
  for (const Model& t : sprites_) {
    if (t.priority == s.priority) {
      s.priority = FreshPriority(rng);
      host().Set(s.ref, "Priority", s.priority);
      break;
    }
  }
  sprites_.push_back(s);
  Log("new " + Name(s) + " on " + std::to_string(field) + " image " + std::to_string(s.pic) +
      " at " + std::to_string(s.x) + "," + std::to_string(s.y) + " priority " +
      std::to_string(s.priority));
}

void ComposeDifferentialTest::Close(Model& s) {
  host().Call(s.ref, "Close");
  s.field = 0;
  s.pic = -1;
  Log("close " + Name(s));
}

void ComposeDifferentialTest::Attach(Model& s, int field) {
  host().Call(FieldRef(field), "Attach", {s.ref});
  s.field = field;
  Log("attach " + Name(s) + " to " + std::to_string(field));
}

void ComposeDifferentialTest::Reprioritise(Random& rng, Model& s) {
  s.priority = FreshPriority(rng);
  host().Set(s.ref, "Priority", s.priority);
  Log("priority " + Name(s) + " = " + std::to_string(s.priority));
}

void ComposeDifferentialTest::ScrollBy(int32_t dx, int32_t dy) {
  host().Call(field_, "Scroll", {dx, dy});
  scrolled_ = dx != 0 || dy != 0;
  scrollX_ += dx;
  scrollY_ += dy;
  Log("scroll " + std::to_string(dx) + "," + std::to_string(dy));
}

void ComposeDifferentialTest::Scroll(Random& rng) {
  const int32_t reach = rng.OneIn(3) ? 400 : 12;
  ScrollBy(rng.OneIn(3) ? 0 : rng.In(-reach, reach), rng.OneIn(3) ? 0 : rng.In(-reach, reach));
}

void ComposeDifferentialTest::RepaintTile(Random& rng) {
  const int64_t c = FloorDiv(scrollX_, kTile) + rng.In(-1, kWidth / kTile + 1);
  const int64_t r = FloorDiv(scrollY_, kTile) + rng.In(-1, kHeight / kTile + 1);
  ++versions_[{c, r}];
  host().Call(field_, "PaintTile", {static_cast<int32_t>(c), static_cast<int32_t>(r)});
  Log("paint tile " + std::to_string(c) + "," + std::to_string(r));
}

// Every sprite of the field a few pixels on, as a crowd moves; not logged one by one.
void ComposeDifferentialTest::MoveCrowd(Random& rng) {
  for (Model& s : sprites_) {
    if (s.field != 1) continue;
    s.x += rng.In(-3, 3);
    s.y += rng.In(-3, 3);
    host().Set(s.ref, "X", static_cast<int32_t>(s.x));
    host().Set(s.ref, "Y", static_cast<int32_t>(s.y));
  }
  Log("move the crowd");
}

void ComposeDifferentialTest::Step(Random& rng) {
  Model* s = Pick(rng, 1);
  const uint32_t what = rng.Next() % 100;
  if (s == nullptr || what < 8) {
    if (std::count_if(sprites_.begin(), sprites_.end(),
                      [](const Model& m) { return m.field == 1; }) < kMaxSprites) {
      NewSprite(rng, 1);
    }
  } else if (what < 35) {
    MoveBy(rng, *s);
  } else if (what < 42) {
    Place(rng, *s);
  } else if (what < 47) {
    PlaceOnScreen(rng, *s);
  } else if (what < 54) {
    SetPicture(*s, rng.In(0, static_cast<int32_t>(pictures_.size()) - 1));
  } else if (what < 58) {
    SetPicture(*s, s->pic < 0 ? rng.In(0, static_cast<int32_t>(pictures_.size()) - 1) : -1);
  } else if (what < 62) {
    Close(*s);
  } else if (what < 65) {
    // A closed sprite comes back, with or without a picture.
    if (Model* f = Pick(rng, 0)) {
      Attach(*f, 1);
      if (!rng.OneIn(4)) SetPicture(*f, rng.In(0, static_cast<int32_t>(pictures_.size()) - 1));
    }
  } else if (what < 70) {
    Reprioritise(rng, *s);
  } else if (what < 75) {
    Model* o = Pick(rng, 2);
    if (o == nullptr ||
        (rng.OneIn(3) && std::count_if(sprites_.begin(), sprites_.end(),
                                       [](const Model& m) { return m.field == 2; }) < kMaxOther)) {
      NewSprite(rng, 2);
    } else {
      Attach(*o, 1);
    }
  } else if (what < 78) {
    Attach(*s, 2);
  } else if (what < 80) {
    // The other field draws its sprites too, so that they arrive here drawn and unchanged.
    host().Call(other_, "Update");
    Log("update the other field");
  } else if (what < 86) {
    Scroll(rng);
  } else if (what < 93) {
    RepaintTile(rng);
  }
  // Otherwise nothing: an idle step.
}

bool ComposeDifferentialTest::RunScenario(uint64_t seed, const Options& options, int frames) {
  SetUpScenario(options);
  if (!Check(seed, 0, "the first show")) return false;
  Random rng(seed);
  for (int i = 0; i < 6 + options.crowd; ++i) NewSprite(rng, 1);
  bool ok = true;
  for (int frame = 1; frame <= frames && ok; ++frame) {
    log_.clear();
    const int steps = rng.In(1, 4);
    auto run = [&] {
      for (int i = 0; i < steps && ok; ++i) {
        scrolled_ = false;
        Step(rng);
        // A scroll outside Run composes at once (unless it moves nothing), also when it is
        // called from the frame's own NextFrame handler.
        ok = !::testing::Test::HasFatalFailure() && (!scrolled_ || Check(seed, frame, "Scroll"));
      }
    };
    // Every third frame or so, the program makes its changes inside the frame.
    if (rng.OneIn(3)) {
      Log("(inside NextFrame)");
      host().OnEvent(field_, "NextFrame", [&run](Ref) { run(); });
    } else {
      host().ClearEvent(field_, "NextFrame");
      run();
    }
    if (!ok) return false;
    if (options.crowd > 0 && !rng.OneIn(4)) MoveCrowd(rng);
    host().Call(field_, "Update");
    if (!ok || !Check(seed, frame, "Update")) return false;
    for (const Model& m : sprites_) {
      if (m.field == 0) continue;
      const int32_t x = host().Get(m.ref, "X").integer;
      const int32_t y = host().Get(m.ref, "Y").integer;
      if (x != m.x || y != m.y) {
        ADD_FAILURE() << "seed " << seed << " frame " << frame << ": " << Name(m) << " at " << x
                      << "," << y << ", expected " << m.x << "," << m.y;
        return false;
      }
    }
  }
  return ok;
}

// ---- Scenarios -----------------------------------------------------------------------------

struct Scenario {
  uint64_t seed;
  Options options;
};

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> out;
  const int32_t depths[] = {8, 16, 32};
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    Options o;
    o.depth = depths[seed % 3];
    o.backdrop = seed % 4 != 3;
    o.handler = seed % 5 != 4;
    // Some scenarios start far out in the world, with the view across x or y = +-32768.
    if (seed % 6 == 1) o.startX = 32768 - 90;
    if (seed % 6 == 2) o.startY = -32768 - 70;
    if (seed % 6 == 3) o.startX = -300, o.startY = 200;
    out.push_back({seed, o});
  }
  // Crowds that cover the view many times over, most of them moving every frame, so that most
  // of the sprites drawn are wholly hidden by those drawn after them.
  for (uint64_t seed = 25; seed <= 28; ++seed) {
    Options o;
    o.depth = seed == 28 ? 16 : 32;
    o.backdrop = seed != 26;
    o.startX = seed == 27 ? -300 : 0;
    o.crowd = 800;
    out.push_back({seed, o});
  }
  return out;
}

class ComposeScenarioTest : public ComposeDifferentialTest,
                            public ::testing::WithParamInterface<Scenario> {};

TEST_P(ComposeScenarioTest, WindowMatchesAFreshRender) {
  EXPECT_TRUE(
      RunScenario(GetParam().seed, GetParam().options, GetParam().options.crowd ? 40 : 200));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComposeScenarioTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& p) {
                           return "seed" + std::to_string(p.param.seed) + "_depth" +
                                  std::to_string(p.param.options.depth);
                         });

}  // namespace
