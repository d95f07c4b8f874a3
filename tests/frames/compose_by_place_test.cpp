// Composition with sprites looked up by place against the plain passes, on the engine's own
// records: seeded random fields (sprites on and off the view, overlapping in heaps, equal
// priorities, missing images and one of no width, flags left by scrolls and repainted tiles)
// are composed both ways from identical starts, and every sprite field, every dirty cell and
// every frame-buffer byte must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/compose_by_place.h"
#include "engine/compose_plain.h"
#include "engine/sprite_data.h"
#include "engine/tiles_shown.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "pixels/pixels.h"

namespace {

using blitfield::BlitfieldState;
using blitfield::OffscreenImage;
using blitfield::SpriteData;

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 200;

// v held to the values a host can write.
int32_t Held(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A blank image of random pixels, so that a sprite drawn in another order shows.
std::unique_ptr<OffscreenImage> Noise(int16_t w, int16_t h, std::mt19937& rng) {
  auto image = std::make_unique<OffscreenImage>(w, h, int16_t{8});
  const pixels::Surface& s = image->Pixels();
  if (s.bits == nullptr) return image;  // no width: no pixels
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) s.bits[y * s.stride + x] = uint8_t(rng() % 216);
  }
  return image;
}

// One field with its buffers and sprites, all owned here.
struct Scene {
  BlitfieldState field{};
  blitfield::Blitter blitter;
  std::unique_ptr<OffscreenImage> frame, tiles;
  std::vector<std::unique_ptr<OffscreenImage>> images;
  std::vector<SpriteData> sprites;
  std::vector<void*> list;
  std::vector<uint8_t> cells;

  // `ascending`: priorities in list order, as the list keeps them; else in no order at all.
  // `shown`: the frame buffer starts as the background, as a build leaves it, and says so.
  // `origin`: the world place of the view's heaps. `atEnds`: one sprite in four now lies, or was
  // drawn, at an end of the world (INT32_MIN or INT32_MAX), still flagged as on the view, and
  // some images have sizes of 2^16 and more, or below 0.
  Scene(uint32_t seed, int count, bool ascending, bool shown, int32_t origin = 0,
        bool atEnds = false) {
    std::mt19937 rng(seed);
    frame = Noise(kWidth, kHeight, rng);
    tiles = Noise(kWidth + 128, kHeight + 128, rng);
    // One image of no width: its rectangles still pair with what lies across them.
    for (int16_t side : {int16_t{0}, int16_t{8}, int16_t{20}, int16_t{33}, int16_t{90}}) {
      images.push_back(Noise(side, static_cast<int16_t>(side / 2 + 3), rng));
    }
    // Pictures whose sizes the host gave beyond what a store can hold: no pixels.
    for (int32_t side : {70000, INT32_MAX, -7}) {
      if (!atEnds) break;
      images.push_back(std::make_unique<OffscreenImage>(int16_t{0}, int16_t{0}, int16_t{8}));
      images.back()->width = side;
      images.back()->height = side == -7 ? 12 : side / 2;
    }
    field.frameBuffer = frame.get();
    field.tileBuffer = tiles.get();
    field.blitter = &blitter;
    field.scrollX = Held(int64_t{origin} + static_cast<int32_t>(rng() % 41) - 20);
    field.scrollY = Held(int64_t{origin} + static_cast<int32_t>(rng() % 41) - 20);
    field.tileOriginX = static_cast<int32_t>(rng() % 129);
    field.tileOriginY = static_cast<int32_t>(rng() % 129);
    if (shown) {
      blitter.Copy(tiles.get(), field.tileOriginX, field.tileOriginY, kWidth, kHeight, frame.get(),
                   0, 0);
      blitfield::NoteTilesShown(&field);
    }
    field.gridColumns = (kWidth + 127) / 128;
    field.gridRows = (kHeight + 127) / 128;
    cells.assign(static_cast<size_t>(field.gridColumns * field.gridRows), 0);
    field.gridCells = cells.data();
    // Heaps: most sprites near a few centres, some far off the view.
    const int32_t cx[3] = {40, 150, 260}, cy[3] = {30, 100, 170};
    sprites.resize(static_cast<size_t>(count));
    int32_t priority = -5;
    for (SpriteData& s : sprites) {
      s = SpriteData{};
      const int k = static_cast<int>(rng() % 3);
      const bool distant = rng() % 10 == 0;
      s.x = Held(int64_t{origin} + (distant ? static_cast<int32_t>(rng() % 2000) - 1000
                                            : cx[k] + static_cast<int32_t>(rng() % 81) - 40));
      s.y = Held(int64_t{origin} + (distant ? static_cast<int32_t>(rng() % 2000) - 1000
                                            : cy[k] + static_cast<int32_t>(rng() % 61) - 30));
      priority += static_cast<int32_t>(rng() % 3);  // ascending, with ties
      s.priority = ascending ? priority : static_cast<int32_t>(rng() % 9) - 4;
      s.image = rng() % 12 == 0 ? nullptr : images[rng() % images.size()].get();
      // Where it was drawn: often where it is, else nearby or with another image's size.
      const OffscreenImage* drawn = images[rng() % images.size()].get();
      const bool moved = rng() % 3 == 0;
      s.drawnX = moved ? Held(int64_t{s.x} + static_cast<int32_t>(rng() % 21) - 10) : s.x;
      s.drawnY = moved ? Held(int64_t{s.y} + static_cast<int32_t>(rng() % 21) - 10) : s.y;
      const bool resized = s.image == nullptr || rng() % 8 == 0;
      s.drawnWidth = resized ? drawn->width : s.image->width;
      s.drawnHeight = resized ? drawn->height : s.image->height;
      s.visible = rng() % 4 != 0;
      s.changed = rng() % 6 == 0;
      s.marked = rng() % 9 == 0;  // left by a scroll or a repainted tile
      if (atEnds && rng() % 4 == 0) ToAnEnd(s, rng);
    }
    for (SpriteData& s : sprites) list.push_back(&s);
    field.sprites = blitfield::PtrArray{64, list.data(), static_cast<uint32_t>(list.size()),
                                        static_cast<uint32_t>(list.size())};
  }
  Scene(const Scene&) = delete;

  // Moves the sprite, its drawn place or both to within a few pixels of an end of the world.
  static void ToAnEnd(SpriteData& s, std::mt19937& rng) {
    const uint32_t r = rng();
    const int32_t end = r % 2 == 0 ? INT32_MIN + static_cast<int32_t>(r % 40)
                                   : INT32_MAX - static_cast<int32_t>(r % 40);
    if (r % 3 != 1) s.x = s.drawnX = end;
    if (r % 3 != 2) s.y = s.drawnY = (r / 3) % 2 == 0 ? end : s.y;
    if (r % 5 == 0) s.x = Held(int64_t{s.x} + 7);  // moved along the end
  }
};

void ExpectSame(const Scene& a, const Scene& b) {
  for (size_t i = 0; i < a.sprites.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sprite " << i);
    const SpriteData& p = a.sprites[i];
    const SpriteData& q = b.sprites[i];
    EXPECT_EQ(p.drawnX, q.drawnX);
    EXPECT_EQ(p.drawnY, q.drawnY);
    EXPECT_EQ(p.drawnWidth, q.drawnWidth);
    EXPECT_EQ(p.drawnHeight, q.drawnHeight);
    EXPECT_EQ(p.changed, q.changed);
    EXPECT_EQ(p.wasVisible, q.wasVisible);
    EXPECT_EQ(p.visible, q.visible);
    EXPECT_EQ(p.erase, q.erase);
    EXPECT_EQ(p.marked, q.marked);
  }
  EXPECT_EQ(a.cells, b.cells);
  const pixels::Surface& fa = a.frame->Pixels();
  const pixels::Surface& fb = b.frame->Pixels();
  EXPECT_EQ(0, std::memcmp(fa.bits, fb.bits, static_cast<size_t>(fa.stride) * fa.height))
      << "frame buffers differ";
}

// Several frames in a row, each from what the last left, with some sprites moved between them
// (one in `share` of them, or all when share is 1). `scrollWrite`: after the first frame the
// host writes the scroll straight into the record, moving the view that far in x and y.
void ComposeBothWays(int count, uint32_t share, bool ascending = true, bool shown = false,
                     int32_t origin = 0, bool atEnds = false, int32_t scrollWrite = 0) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << count << " sprites");
    Scene plain(seed, count, ascending, shown, origin, atEnds);
    Scene byPlace(seed, count, ascending, shown, origin, atEnds);
    std::mt19937 rng(seed * 7919);
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      blitfield::ComposePlain(&plain.field, kWidth, kHeight);
      blitfield::CheckTilesShown(&byPlace.field);  // as ComposeFrame does
      ASSERT_TRUE(blitfield::ComposeByPlace(&byPlace.field, kWidth, kHeight));
      ExpectSame(plain, byPlace);
      if (testing::Test::HasFailure()) return;
      if (frame == 0 && scrollWrite != 0) {
        plain.field.scrollX = byPlace.field.scrollX =
            Held(int64_t{plain.field.scrollX} + scrollWrite);
        plain.field.scrollY = byPlace.field.scrollY =
            Held(int64_t{plain.field.scrollY} + scrollWrite);
      }
      for (size_t i = 0; i < plain.sprites.size(); ++i) {
        if (rng() % share != 0) continue;
        const int32_t dx = static_cast<int32_t>(rng() % 7) - 3;
        const int32_t dy = static_cast<int32_t>(rng() % 7) - 3;
        plain.sprites[i].x = byPlace.sprites[i].x = Held(int64_t{plain.sprites[i].x} + dx);
        plain.sprites[i].y = byPlace.sprites[i].y = Held(int64_t{plain.sprites[i].y} + dy);
      }
    }
  }
}

class ComposeByPlace : public testing::TestWithParam<int> {};

TEST_P(ComposeByPlace, GivesThePlainPassesResult) {
  ComposeBothWays(GetParam(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComposeByPlace, testing::Values(0, 1, 2, 7, 40, 300));

// Crowds in which nearly every sprite moves every frame: the places to restore cover the view
// many times over, so their union is swept and copied once, cut into other rectangles than the
// places (and on a frame of a width that is not a multiple of 64 columns).
TEST(ComposeByPlaceCrowd, RestoresTheUnionOfThePlacesExactly) {
  for (int count : {40, 200, 900}) ComposeBothWays(count, 1);
}

// The same over a frame buffer that shows the background wherever no sprite is drawn: cells
// that the places cover are copied whole, except where a sprite that stays keeps its pixels.
TEST(ComposeByPlaceCrowd, CopiesCoveredCellsWholeOverTheBackground) {
  for (int count : {40, 200, 900}) ComposeBothWays(count, 1, true, true);
  for (int count : {200, 900}) ComposeBothWays(count, 3, true, true);  // some stay
}

// The host writes the scroll straight into the record: the frame buffer still shows the
// sprites where the last frame drew them, which are not their drawn places less the new
// scroll, so no cell may be copied whole over them, whether the write moves the view a little,
// off every sprite or by most of the world.
TEST(ComposeByPlaceCrowd, KeepsThePixelsLeftByAScrollWrite) {
  for (int32_t write : {5, -64, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(testing::Message() << "scroll write " << write);
    for (int count : {200, 900}) ComposeBothWays(count, 1, true, true, 0, false, write);
    ComposeBothWays(200, 3, true, true, 0, false, write);
  }
}

// A list whose priorities are out of order takes the cascade that does not rely on their order;
// it must still give the plain passes' result.
TEST(ComposeByPlaceUnordered, GivesThePlainPassesResult) {
  for (int count : {7, 40, 300}) ComposeBothWays(count, 3, false);
}

// Views and sprites at the ends of the world: positions minus the scroll that do not fit in 32
// bits, places that run past INT32_MAX, sprites flagged on the view that lie at the other end,
// both for crowds whose restores are swept or copied by cells and for few sprites.
TEST(ComposeByPlaceFar, GivesThePlainPassesResultAtTheEndsOfTheWorld) {
  const struct {
    int32_t origin;
    bool atEnds;
  } cases[] = {{0, true},         {INT32_MIN, false}, {INT32_MIN, true}, {INT32_MAX - kWidth, true},
               {INT32_MAX, true}, {1 << 30, true},    {-(1 << 30), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << (c.atEnds ? ", at the ends" : ""));
    for (int count : {7, 300}) ComposeBothWays(count, 3, true, false, c.origin, c.atEnds);
    for (int count : {200, 900}) ComposeBothWays(count, 1, true, true, c.origin, c.atEnds);
    ComposeBothWays(200, 3, true, true, c.origin, c.atEnds);
  }
}

}  // namespace
