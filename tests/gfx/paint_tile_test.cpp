// OffscreenImage::PaintTile: the program's handler draws on a 64 x 64 picture holding the
// block's pixels, and what it drew is put back over the block.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx_fixture.h"

namespace bf = blitfield;

namespace gfx_test {
namespace {

struct HandlerCall {
  HostRef arg;
  HostRef g;
  int32_t xpos, ypos;
};

// The handler handed to PaintTile: a C function that runs the test's current action.
std::function<void(HostRef g)> gAction;
std::vector<HandlerCall> gCalls;

extern "C" void ZUNO_CALL Handler(HostRef arg, HostRef g, int32_t xpos, int32_t ypos) {
  gCalls.push_back({arg, g, xpos, ypos});
  if (gAction) gAction(g);
}

class PaintTileTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    gAction = nullptr;
    gCalls.clear();
  }
  void TearDown() override {
    gAction = nullptr;
    GfxTest::TearDown();
  }

  // A 24-bit image showing Where().
  Image Patterned(int32_t width, int32_t height, int32_t depth = 24) {
    Image image = Blank(width, height, depth);
    Paint(*image, Where);
    return image;
  }

  int PicturesMade() { return host().CallCount("newPicture"); }
};

TEST_F(PaintTileTest, TheHandlerDrawsOverTheBlock) {
  Image image = Patterned(200, 150);
  zuno::Ref self = reinterpret_cast<zuno::Ref>(0x5150);
  gAction = [this](HostRef g) {
    ASSERT_NE(g, nullptr);
    // The picture holds the block's current pixels.
    EXPECT_EQ(host().PicturePixel(bf::SharedTilePicture(), 0, 0), Where(70, 30));
    EXPECT_EQ(host().PicturePixel(bf::SharedTilePicture(), 63, 63), Where(133, 93));
    host().FillRect(g, 5, 6, 10, 4, kRed);
  };
  image->PaintTile(&Handler, self, 3, -2, 70, 30);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].arg, self);
  EXPECT_EQ(gCalls[0].xpos, 3);
  EXPECT_EQ(gCalls[0].ypos, -2);

  int wrong = 0;
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const bool drawn = x >= 75 && x < 85 && y >= 36 && y < 40;
      wrong += At(*image, x, y) != (drawn ? kRed : Where(x, y));
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(bf::SharedTileDepth(), 24);
  EXPECT_EQ(host().FormatOf(bf::SharedTilePicture()).width, 64);
  EXPECT_EQ(host().FormatOf(bf::SharedTilePicture()).depth, 24);
  EXPECT_TRUE(host().DebugOutput().empty()) << host().DebugOutput();
}

// Blocks along the right and bottom edges: the picture takes the image's pixels only inside
// the image and keeps its earlier pixels elsewhere; only the part inside is drawn back.
TEST_F(PaintTileTest, BlocksPartlyOrWhollyOutsideTheImage) {
  Image image = Patterned(100, 90);
  // A first painting leaves the shared picture green.
  gAction = [this](HostRef g) { host().FillRect(g, 0, 0, 64, 64, kGreen); };
  image->PaintTile(&Handler, nullptr, 0, 0, 200, 200);
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(At(*image, x, y), Where(x, y)) << x << "," << y;
  }

  gAction = [this](HostRef g) {
    const zuno::Ref picture = bf::SharedTilePicture();
    EXPECT_EQ(host().PicturePixel(picture, 0, 0), Where(64, 64));
    EXPECT_EQ(host().PicturePixel(picture, 35, 25), Where(99, 89));
    EXPECT_EQ(host().PicturePixel(picture, 36, 0), kGreen);
    EXPECT_EQ(host().PicturePixel(picture, 0, 26), kGreen);
    host().FillRect(g, 0, 0, 64, 64, kBlue);
  };
  image->PaintTile(&Handler, nullptr, 1, 1, 64, 64);
  EXPECT_EQ(gCalls.size(), 2u);
  int wrong = 0;
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      wrong += At(*image, x, y) != (x >= 64 && y >= 64 ? kBlue : Where(x, y));
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The host calls of a painting, in order: the picture (only when there is none of this depth
// yet), its graphics and their device context, the handler, the graphics given back, and the
// picture drawn back over the block.
TEST_F(PaintTileTest, TalksToTheHostInOrder) {
  Image image = Patterned(64, 64);
  std::vector<std::string> seen;
  gAction = [&](HostRef) { seen = host().Calls(); };
  host().ClearLogs();
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  const auto names = [](std::vector<std::string> calls) {
    for (std::string& c : calls) c = c.substr(0, c.find('('));
    return calls;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(seen), (V{"newPicture", "pluginPictureGraphicsGetter", "ZUNOGraphicsDC"}));
  EXPECT_EQ(names(host().Calls()), (V{"newPicture", "pluginPictureGraphicsGetter", "ZUNOGraphicsDC",
                                      "ZUNOUnlockObject", "drawPicturePrimitive"}));
  host().ClearLogs();
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(names(host().Calls()), (V{"pluginPictureGraphicsGetter", "ZUNOGraphicsDC",
                                      "ZUNOUnlockObject", "drawPicturePrimitive"}));
}

TEST_F(PaintTileTest, NoHandlerOrNoStoreMakesNoPicture) {
  Image image = Patterned(64, 64);
  image->PaintTile(nullptr, nullptr, 0, 0, 0, 0);
  Image none = Blank(64, 64, 0);
  none->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(PicturesMade(), 0);
  EXPECT_EQ(bf::SharedTilePicture(), nullptr);
  EXPECT_EQ(bf::SharedTileDepth(), -1);
}

// Each change of depth makes a new shared picture and gives the previous one back; the same
// depth again reuses it.
TEST_F(PaintTileTest, TheSharedPictureFollowsTheDepth) {
  Image eight = Patterned(64, 64, 8);
  Image sixteen = Patterned(64, 64, 16);
  const int picturesBefore = host().LiveCount(zuno::ObjectKind::kPicture);
  for (int round = 0; round < 3; ++round) {
    eight->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(bf::SharedTileDepth(), 8);
    EXPECT_EQ(host().FormatOf(bf::SharedTilePicture()).depth, 8);
    sixteen->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(bf::SharedTileDepth(), 16);
    EXPECT_EQ(host().LiveCount(zuno::ObjectKind::kPicture), picturesBefore + 1);
  }
  EXPECT_EQ(PicturesMade(), 6);
  sixteen->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(PicturesMade(), 6);
  EXPECT_EQ(host().Uses(bf::SharedTilePicture()), 1);
}

// A handler that paints another tile while its own is being painted: the nested painting has
// a picture of its own, and neither tile takes pixels of the other.
TEST_F(PaintTileTest, ANestedPaintingDoesNotDisturbTheOuterOne) {
  Image outer = Patterned(128, 64);
  Image inner = Patterned(64, 64, 16);
  zuno::Ref shared = nullptr;
  gAction = [&](HostRef g) {
    if (gCalls.size() == 1) {
      shared = bf::SharedTilePicture();
      host().FillRect(g, 0, 0, 32, 64, kRed);
      inner->PaintTile(&Handler, nullptr, 9, 9, 0, 0);  // at another depth, too
      EXPECT_EQ(bf::SharedTilePicture(), shared);
      EXPECT_EQ(bf::SharedTileDepth(), 24);
      host().FillRect(g, 32, 0, 16, 64, kBlue);
    } else {
      ASSERT_TRUE(host().Alive(shared)) << "the outer painting's picture was given back";
      EXPECT_NE(host().TargetSurface(g).bits, host().TargetSurface(shared).bits);
      host().FillRect(g, 0, 0, 64, 64, kGreen);
    }
  };
  const int picturesBefore = host().LiveCount(zuno::ObjectKind::kPicture);
  outer->PaintTile(&Handler, nullptr, 1, 0, 64, 0);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(host().LiveCount(zuno::ObjectKind::kPicture), picturesBefore + 1)
      << "the nested picture is given back";

  int wrong = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      Rgb expected = Where(x, y);
      if (x >= 64 && x < 96) expected = kRed;
      if (x >= 96 && x < 112) expected = kBlue;
      wrong += At(*outer, x, y) != expected;
      if (x < 64) wrong += At(*inner, x, y) != kGreen;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(bf::SharedTilePicture(), shared);
}

// The same image painted again from inside its own handler, at another block.
TEST_F(PaintTileTest, ANestedPaintingOfTheSameImage) {
  Image image = Patterned(128, 64);
  gAction = [&](HostRef g) {
    if (gCalls.size() == 1) {
      image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
      host().FillRect(g, 0, 0, 8, 8, kRed);
    } else {
      host().FillRect(g, 0, 0, 8, 8, kGreen);
    }
  };
  image->PaintTile(&Handler, nullptr, 1, 0, 64, 0);
  EXPECT_EQ(At(*image, 0, 0), kGreen);
  EXPECT_EQ(At(*image, 8, 8), Where(8, 8));
  EXPECT_EQ(At(*image, 64, 0), kRed);
  EXPECT_EQ(At(*image, 72, 8), Where(72, 8));
}

TEST_F(PaintTileTest, WithoutAPictureTheHandlerGetsNoGraphics) {
  host().SetWithheld("newPicture", true);
  Image image = Patterned(64, 64);
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].g, nullptr);
  EXPECT_EQ(host().DebugOutput(), "new sTilePic is nil\ng is nil\n");
  EXPECT_EQ(At(*image, 10, 10), Where(10, 10));
  // The picture is asked for again at the next painting.
  host().SetWithheld("newPicture", false);
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  EXPECT_NE(bf::SharedTilePicture(), nullptr);
  EXPECT_NE(gCalls[1].g, nullptr);
}

// Without graphics the picture cannot take the block's pixels, so whatever it held before (a
// new picture's black, another tile's pixels) is not laid over the block.
TEST_F(PaintTileTest, WithoutPictureGraphicsTheHandlerGetsNone) {
  host().SetWithheld("pluginPictureGraphicsGetter", true);
  Image image = Patterned(64, 64);
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].g, nullptr);
  EXPECT_EQ(host().DebugOutput(), "g is nil\n");
  ASSERT_NE(bf::SharedTilePicture(), nullptr);
  host().FillRect(bf::SharedTilePicture(), 0, 0, 64, 64, kGreen);
  image->PaintTile(&Handler, nullptr, 0, 0, 0, 0);
  int wrong = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) wrong += At(*image, x, y) != Where(x, y);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace gfx_test
