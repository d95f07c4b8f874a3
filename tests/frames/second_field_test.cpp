// A field composes only inside its own Run or Update: a sprite of a second field moved from the
// first one's NextFrame shows only once the second field's Update draws it.
#include <gtest/gtest.h>

#include <cstdint>

#include "host_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

class SecondFieldTest : public HostTest {};

TEST_F(SecondFieldTest, ShowsItsLastFrameUntilItsOwnUpdate) {
  // Each pass starts from a reset host, so nothing drawn or counted in the first pass can reach
  // the second.
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "Update of the second field in NextFrame" : "no Update");
    ResetHost();
    zuno::Window& window = host().OpenWindow(128, 64);
    const Ref first = host().AddControl(window, "Blitfield", 0, 0, 64, 64);
    const Ref second = host().AddControl(window, "Blitfield", 64, 0, 64, 64);
    host().Set(second, "Depth", 32);
    host().Show(window);
    const Ref red = host().MakePicture(8, 8, 32, [](int32_t, int32_t) { return kRed; });
    const Ref sprite = host().Call(second, "NewSprite", {red, 0, 20}).ref;
    // Puts the sprite on screen at X 0 before the handlers are set, so this Update is not counted
    // in secondFrames.
    host().Call(second, "Update");
    int frames = 0, secondFrames = 0;
    host().OnEvent(second, "NextFrame", [&](Ref) { ++secondFrames; });
    host().OnEvent(first, "NextFrame", [&](Ref self) {
      host().Set(sprite, "X", host().Get(sprite, "X").integer + 10);
      // The move comes first, so this Update already draws the sprite at its new place.
      if (update) host().Call(second, "Update");
      // Run ends after three frames, with X at 3 * 10 = 30.
      if (++frames == 3) host().Call(self, "Stop");
    });
    host().Call(first, "Run");
    EXPECT_EQ(secondFrames, update ? 3 : 0);
    // The 8-pixel sprite covers field columns 0 to 7 at the start and 30 to 37 at the end, so
    // columns 4 and 34 tell the two places apart.
    EXPECT_EQ(host().WindowPixel(window, 64 + 4, 24), update ? kBlack : kRed);
    EXPECT_EQ(host().WindowPixel(window, 64 + 34, 24), update ? kRed : kBlack);
    host().Call(second, "Update");
    EXPECT_EQ(host().WindowPixel(window, 64 + 4, 24), kBlack);
    EXPECT_EQ(host().WindowPixel(window, 64 + 34, 24), kRed);
  }
}

}  // namespace
