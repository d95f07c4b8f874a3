// A scrolling world of tiles, on the emulated host. The program it plays, in the host's BASIC
// (docs/reference.md, "A scrolling tiled world"):
//
//   Dim Ship As Sprite
//   Dim Frames As Integer
//
//   Sub Window1_Open()
//     Blitfield1.Backdrop = GrassPicture          ' repeated over the world from (0, 0)
//     Ship = Blitfield1.NewSprite(ShipPicture, 150, 100)
//     Blitfield1.Run
//   End Sub
//
//   Sub Blitfield1_PaintTile(g As Graphics, xpos As Integer, ypos as Integer)
//     ' xpos, ypos: the tile's column and row; g draws on its 64 x 64 pixels
//     If (xpos + ypos) Mod 2 = 0 Then g.FillRect 16, 16, 32, 32, RGB(204, 204, 153)
//   End Sub
//
//   Sub Blitfield1_NextFrame()
//     Blitfield1.Scroll 3, 1                      ' the view drifts right and down
//     Ship.X = Ship.X + 3                         ' X and Y are world positions:
//     Ship.Y = Ship.Y + 1                         ' the ship keeps its place on the screen
//     Frames = Frames + 1
//     If Frames = 100 Then Blitfield1.Stop
//   End Sub
//
// The program then checks every pixel of the window against the world it describes: the view
// shows world (x + ScrollX, y + ScrollY), the ship stays at ScreenX 150, ScreenY 100, and the
// host's report is clean.
//
//   scrolling_world [plug-in path]
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/zunohost.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kShipSide = 24;
constexpr int kFrames = 100;
// Colours of the 6 x 6 x 6 cube, so that the field's default Depth of 8 keeps them as they are.
const zuno::Rgb kGrass{0, 153, 0};
const zuno::Rgb kDarkGrass{0, 102, 0};
const zuno::Rgb kStone{204, 204, 153};
const zuno::Rgb kShip{255, 0, 0};

int Failed(const std::string& why) {
  std::printf("example failed: %s\n", why.c_str());
  return 1;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int64_t Mod(int64_t a, int64_t m) {
  return ((a % m) + m) % m;
}

// The 100 x 100 backdrop: a checkerboard of 10-pixel squares.
zuno::Rgb Grass(int64_t u, int64_t v) {
  return (u / 10 + v / 10) % 2 == 0 ? kGrass : kDarkGrass;
}

// What the world shows at (x, y) behind the sprites: the backdrop repeated from the origin, and
// a stone in the middle of every other tile.
zuno::Rgb World(int64_t x, int64_t y) {
  const bool stoneTile = Mod(FloorDiv(x, 64) + FloorDiv(y, 64), 2) == 0;
  const int64_t tx = Mod(x, 64);
  const int64_t ty = Mod(y, 64);
  if (stoneTile && tx >= 16 && tx < 48 && ty >= 16 && ty < 48) return kStone;
  return Grass(Mod(x, 100), Mod(y, 100));
}

}  // namespace

int main(int argc, char** argv) {
  zuno::Host host(argc > 1 ? argv[1] : BLITFIELD_PLUGIN_PATH);
  if (!host.Loaded()) return Failed(host.LoadError());

  zuno::Window& window = host.OpenWindow(kWidth, kHeight);
  const zuno::Ref field = host.AddControl(window, "Blitfield", 0, 0, kWidth, kHeight);

  // Sub Blitfield1_PaintTile(g As Graphics, xpos As Integer, ypos as Integer)
  int tiles = 0;
  host.OnEvent(field, "PaintTile", [&](zuno::Ref, zuno::Ref g, int32_t xpos, int32_t ypos) {
    ++tiles;
    if (g != nullptr && Mod(int64_t{xpos} + ypos, 2) == 0) host.FillRect(g, 16, 16, 32, 32, kStone);
  });
  // Sub Blitfield1_NextFrame()
  int frames = 0;
  zuno::Ref ship = nullptr;
  host.OnEvent(field, "NextFrame", [&](zuno::Ref self) {
    host.Call(self, "Scroll", {3, 1});
    host.Set(ship, "X", host.Get(ship, "X").integer + 3);
    host.Set(ship, "Y", host.Get(ship, "Y").integer + 1);
    if (++frames == kFrames) host.Call(self, "Stop");
  });
  host.Show(window);

  // Sub Window1_Open()
  const zuno::Ref grass =
      host.MakePicture(100, 100, 32, [](int32_t u, int32_t v) { return Grass(u, v); });
  host.Set(field, "Backdrop", grass);
  host.Release(grass);  // the field holds its own use
  const zuno::Ref shipPicture =
      host.MakePicture(kShipSide, kShipSide, 32, [](int32_t, int32_t) { return kShip; });
  ship = host.Call(field, "NewSprite", {shipPicture, 150, 100}).ref;
  host.Release(shipPicture);
  host.Call(field, "Run");

  const int32_t scrollX = host.Get(field, "ScrollX").integer;
  const int32_t scrollY = host.Get(field, "ScrollY").integer;
  const int32_t screenX = host.Get(ship, "ScreenX").integer;
  const int32_t screenY = host.Get(ship, "ScreenY").integer;
  std::printf("%d frames, %d tiles painted, view at (%d, %d), ship on screen at (%d, %d)\n", frames,
              tiles, scrollX, scrollY, screenX, screenY);
  if (scrollX != 3 * kFrames || scrollY != kFrames) return Failed("the view is not where it went");
  if (screenX != 150 || screenY != 100) return Failed("the ship left its place on the screen");

  int wrong = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool onShip =
          x >= screenX && x < screenX + kShipSide && y >= screenY && y < screenY + kShipSide;
      const zuno::Rgb want = onShip ? kShip : World(int64_t{x} + scrollX, int64_t{y} + scrollY);
      if (!(host.WindowPixel(window, x, y) == want) && wrong++ == 0) {
        std::printf("first wrong pixel at view (%d, %d)\n", x, y);
      }
    }
  }
  if (wrong != 0) return Failed(std::to_string(wrong) + " pixels differ from the world");

  const zuno::Report& report = host.Finish();
  if (!report.clean()) {
    std::printf("host report: not clean\n%s", report.text.c_str());
    return 1;
  }
  std::printf("host report: clean\n");
  return 0;
}
