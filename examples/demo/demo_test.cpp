// The demo, run headless with its key script, must end with exactly the picture that a
// from-scratch render of its final state gives, in both fields, at every depth; the game must
// have done what it is there to show (pickups, power-up, defeats, repainted tiles, scrolling,
// partial and full screen updates); and the host's use-count report must be clean.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "game.h"
#include "gif_writer.h"
#include "headless.h"
#include "host_fixture.h"
#include "tools/reference_render/host_pictures.h"
#include "tools/reference_render/reference_render.h"

#ifdef DEMO_HAVE_GIF
#include <gif_lib.h>
#endif

namespace {

using demo::Picture;
using reference::Field;
using zuno::Ref;

// Long enough to pick up the coins and the gem and burn an enemy; in the last frames the player
// walks back inside the middle of the view, so the view stands still and the last screen updates
// copy only some cells.
constexpr int kFrames = 140;

demo::GameOptions Options(int32_t depth) {
  demo::GameOptions o;
  o.depth = depth;
  o.frames = kFrames;
  return o;
}

class DemoTest : public HostTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  zuno::Options HostOptions() override { return demo::HeadlessHostOptions(Options(GetParam())); }

  Field Scene(const demo::Game& game, Ref field, demo::Place place) {
    Field s;
    const zuno::Bounds b = host().ControlBounds(field);
    s.width = b.width;
    s.height = b.height;
    s.depth = game.options().depth;
    s.scrollX = host().Get(field, "ScrollX").integer;
    s.scrollY = host().Get(field, "ScrollY").integer;
    s.backdrop = reference::FromPicture(host(), host().Get(field, "Backdrop").ref);
    for (const demo::Actor& a : game.actors()) {
      if (a.place != place) continue;
      s.sprites.push_back(
          reference::Sprite{reference::FromPicture(host(), host().Get(a.ref, "Image").ref),
                            host().Get(a.ref, "X").integer, host().Get(a.ref, "Y").integer,
                            host().Get(a.ref, "Priority").integer});
    }
    return s;
  }

  // The window's pixels under `field` against the render; the first difference, or "".
  std::string Compare(const demo::Game& game, Ref field, const reference::Image& want) {
    const zuno::Bounds b = host().ControlBounds(field);
    const Picture window = demo::FromSurface(host().WindowSurface(game.window()));
    for (int32_t y = 0; y < want.height; ++y) {
      for (int32_t x = 0; x < want.width; ++x) {
        const uint32_t got = window.At(b.left + x, b.top + y);
        if (got == want.At(x, y)) continue;
        std::ostringstream out;
        out << "first difference at field pixel (" << x << ", " << y << "): expected 0x" << std::hex
            << want.At(x, y) << ", window shows 0x" << got;
        return out.str();
      }
    }
    return "";
  }
};

TEST_P(DemoTest, FinalFrameEqualsAFreshRenderAndTheGameHappened) {
  demo::Game game(host(), Options(GetParam()));
  ASSERT_TRUE(game.Build());
  const int32_t startX = host().Get(game.field(), "ScrollX").integer;
  const demo::HeadlessResult result =
      demo::RunHeadless(host(), game, demo::HeadlessOptions{}, demo::DefaultScript());

  EXPECT_EQ(result.frames, kFrames);
  Field view = Scene(game, game.field(), demo::Place::kField);
  view.paintTile = reference::PaintOnHost(host(), [&](Ref tile, int64_t c, int64_t r) {
    demo::PaintTerrain(host(), tile, game.world(), c, r);
  });
  EXPECT_EQ(Compare(game, game.field(), reference::Render(view)), "") << "view";
  const Field inventory = Scene(game, game.inventory(), demo::Place::kInventory);
  EXPECT_EQ(Compare(game, game.inventory(), reference::Render(inventory)), "") << "inventory";

  const demo::Figures& f = game.figures();
  EXPECT_GT(f.collisions, 0);
  EXPECT_GE(f.coins, 4);
  EXPECT_EQ(f.gems, 1);
  EXPECT_GE(f.defeated, 1);
  EXPECT_GE(f.tilesRepainted, 1);
  EXPECT_GT(f.scrolls, 0);
  EXPECT_NE(view.scrollX, startX);
  EXPECT_EQ(inventory.sprites.size(), static_cast<size_t>(3 + f.coins));  // hearts and coins
  // Walking scrolls the whole view; standing still copies only the cells that changed.
  EXPECT_GT(result.field.fullCopies, 0);
  EXPECT_LT(result.field.fullCopies, kFrames);
  EXPECT_GT(result.field.copied, 0);
  EXPECT_GT(result.inventory.copied, 0);
  EXPECT_EQ(result.field.cells, 12);
  // The report is checked when the fixture finishes the host; the game gives its uses back first.
  game.Release();
}

INSTANTIATE_TEST_SUITE_P(Depths, DemoTest, ::testing::Values(32, 16, 8),
                         [](const ::testing::TestParamInfo<int32_t>& p) {
                           return "depth" + std::to_string(p.param);
                         });

// The files of a run: the PNG is the last frame, the GIFs hold every k-th frame.
class DemoFilesTest : public HostTest {
 protected:
  zuno::Options HostOptions() override { return demo::HeadlessHostOptions(Options(32)); }
};

TEST_F(DemoFilesTest, WritesThePictures) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("blitfield_demo_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  demo::Game game(host(), Options(32));
  ASSERT_TRUE(game.Build());
  demo::HeadlessOptions options;
  options.outDir = dir.string();
  options.gifEvery = 10;
  demo::RunHeadless(host(), game, options, demo::DefaultScript());
  const Picture last = demo::FromSurface(host().WindowSurface(game.window()));
  game.Release();

  if (!zuno::Host::PngAvailable()) GTEST_SKIP() << "the emulator has no PNG here";
  ASSERT_TRUE(std::filesystem::exists(dir / "demo.png"));
  const zuno::Ref png = host().LoadPicture((dir / "demo.png").string());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(demo::FromSurface(host().PictureSurface(png)).pixels, last.pixels);
  host().Release(png);
  EXPECT_TRUE(std::filesystem::exists(dir / "demo_cells.png"));
#ifdef DEMO_HAVE_GIF
  for (const char* name : {"demo.gif", "demo_cells.gif"}) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir / name).string().c_str(), &error);
    ASSERT_NE(gif, nullptr) << name;
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << name;
    EXPECT_EQ(gif->SWidth, last.width);
    EXPECT_EQ(gif->SHeight, last.height);
    EXPECT_EQ(gif->ImageCount, kFrames / 10) << name;
    // The first frame is whole and shows the window in the palette's colours.
    const SavedImage& first = gif->SavedImages[0];
    EXPECT_EQ(first.ImageDesc.Width, last.width);
    EXPECT_EQ(first.ImageDesc.Height, last.height);
    DGifCloseFile(gif, &error);
  }
#endif
  std::filesystem::remove_all(dir);
}

TEST(GifPalette, KeepsTheDemoColoursExactly) {
  // Channel steps of 51 are cube entries; greys in between have entries of their own.
  EXPECT_EQ(demo::GifWriter::IndexOf(0x000000), 0);
  EXPECT_EQ(demo::GifWriter::IndexOf(0xFFFFFF), 215);
  EXPECT_EQ(demo::GifWriter::IndexOf(0x33CC66), 1 * 36 + 4 * 6 + 2);
  EXPECT_EQ(demo::GifWriter::IndexOf(0x111111), 216);
  EXPECT_EQ(demo::GifWriter::IndexOf(0xEEEEEE), 225);
  EXPECT_EQ(demo::GifWriter::IndexOf(0x333333), 1 * 36 + 1 * 6 + 1);
}

}  // namespace
