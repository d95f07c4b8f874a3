// Collision groups and a Collision handler, on the emulated host. The program it plays, in the
// host's BASIC (docs/reference.md, "A collision handler"):
//
//   Dim Ship As Sprite
//   Dim Hits As Integer
//
//   Sub Window1_Open()
//     Ship = Blitfield1.NewSprite(ShipPicture, 10, 88)
//     Ship.Group = 1
//     For i = 0 To 3                               ' two pairs of rocks that touch each other
//       Dim Rock As Sprite
//       Rock = Blitfield1.NewSprite(RockPicture, 100 + (i \ 2) * 80 + (i Mod 2) * 12, 100)
//       Rock.Group = 2                             ' rocks never collide with rocks
//     Next
//     Dim Mine As Sprite
//     Mine = Blitfield1.NewSprite(RockPicture, 250, 60)
//     Mine.Group = -1                              ' collides with everything, mines included
//     Blitfield1.Run
//   End Sub
//
//   Sub Blitfield1_NextFrame()
//     Ship.X = Ship.X + 2
//     If Ship.X > 300 Then Blitfield1.Stop
//   End Sub
//
//   Sub Blitfield1_Collision(s1 as Sprite, s2 as Sprite)
//     ' s1 joined the collision test later than s2: here s1 is the rock, s2 the ship
//     Hits = Hits + 1
//     s1.Close                                     ' the rock goes; the pass goes on safely
//   End Sub
//
// Rocks are discs (white corners, transparent) and the ship passes their upper edge, so the test
// being exact to the pixel shows: a rock is hit when the ship's pixels meet the disc, two steps
// after the rectangles first overlap. The mine lies off the ship's path and meets nothing. The
// program checks the hits, their order, that rocks touching rocks never raised the event, and that
// the host's report is clean.
//
//   collision_handler [plug-in path]
#include <cstdio>
#include <string>
#include <vector>

#include "host/zunohost.h"

namespace {

constexpr int32_t kSide = 16;
constexpr int32_t kRockY = 100;
constexpr int32_t kShipY = kRockY - 12;  // the ship's bottom rows pass the rocks' top rows
constexpr int32_t kShipStart = 10;
constexpr int32_t kShipStep = 2;
// Colours of the 6 x 6 x 6 cube (the field's default Depth is 8).
const zuno::Rgb kShipColour{0, 102, 255};
const zuno::Rgb kRockColour{153, 102, 51};
const zuno::Rgb kWhite{255, 255, 255};

int Failed(const std::string& why) {
  std::printf("example failed: %s\n", why.c_str());
  return 1;
}

bool InDisc(int32_t x, int32_t y) {
  const int32_t dx = 2 * x - (kSide - 1);
  const int32_t dy = 2 * y - (kSide - 1);
  return dx * dx + dy * dy <= (kSide - 1) * (kSide - 1);
}

// The first ship position on its way at which one of its pixels (all opaque) covers an opaque
// pixel of the rock at (rx, ry); and, with `boxes`, the first at which the rectangles overlap.
int32_t FirstTouch(int32_t rx, int32_t ry, bool boxes) {
  for (int32_t sx = kShipStart + kShipStep; sx <= 320; sx += kShipStep) {
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const int32_t wx = rx + x;
        const int32_t wy = ry + y;
        const bool onShip = wx >= sx && wx < sx + kSide && wy >= kShipY && wy < kShipY + kSide;
        if (onShip && (boxes || InDisc(x, y))) return sx;
      }
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  zuno::Host host(argc > 1 ? argv[1] : BLITFIELD_PLUGIN_PATH);
  if (!host.Loaded()) return Failed(host.LoadError());

  zuno::Window& window = host.OpenWindow(320, 240);
  const zuno::Ref field = host.AddControl(window, "Blitfield", 0, 0, 320, 240);

  // The field tests collisions only if the program handles Collision when the control opens.
  struct Hit {
    zuno::Ref s1, s2;
    int32_t shipX;
  };
  std::vector<Hit> hits;
  zuno::Ref ship = nullptr;
  // Sub Blitfield1_Collision(s1 as Sprite, s2 as Sprite)
  host.OnEvent(field, "Collision", [&](zuno::Ref, zuno::Ref s1, zuno::Ref s2) {
    hits.push_back({s1, s2, host.Get(ship, "X").integer});
    host.Call(s1, "Close");
  });
  // Sub Blitfield1_NextFrame()
  int frames = 0;
  host.OnEvent(field, "NextFrame", [&](zuno::Ref self) {
    ++frames;
    host.Set(ship, "X", host.Get(ship, "X").integer + kShipStep);
    if (host.Get(ship, "X").integer > 300) host.Call(self, "Stop");
  });
  host.Show(window);

  // Sub Window1_Open()
  const zuno::Ref shipPicture =
      host.MakePicture(kSide, kSide, 32, [](int32_t, int32_t) { return kShipColour; });
  const zuno::Ref rockPicture = host.MakePicture(
      kSide, kSide, 32, [](int32_t x, int32_t y) { return InDisc(x, y) ? kRockColour : kWhite; });
  ship = host.Call(field, "NewSprite", {shipPicture, kShipStart, kShipY}).ref;
  host.Set(ship, "Group", 1);
  std::vector<zuno::Ref> rocks;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x = 100 + (i / 2) * 80 + (i % 2) * 12;
    rocks.push_back(host.Call(field, "NewSprite", {rockPicture, x, kRockY}).ref);
    host.Set(rocks.back(), "Group", 2);
  }
  const zuno::Ref mine = host.Call(field, "NewSprite", {rockPicture, 250, 60}).ref;
  host.Set(mine, "Group", -1);
  host.Release(shipPicture);
  host.Release(rockPicture);
  host.Call(field, "Run");

  std::printf("%d frames, %zu hits\n", frames, hits.size());
  for (const Hit& h : hits) {
    std::printf("  Collision(rock #%d, ship #%d) with the ship at x %d\n", host.Id(h.s1),
                host.Id(h.s2), h.shipX);
  }
  // Each rock once, in the order the ship meets them, the rock always s1 (it joined later).
  if (hits.size() != rocks.size()) return Failed("expected one hit per rock");
  for (size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].s1 != rocks[i] || hits[i].s2 != ship) return Failed("hit " + std::to_string(i));
  }
  // Exact to the pixel: each hit comes where the pixels first meet, after the rectangles did.
  for (size_t i = 0; i < hits.size(); ++i) {
    const int32_t rx = host.Get(rocks[i], "X").integer;
    const int32_t pixels = FirstTouch(rx, kRockY, false);
    if (hits[i].shipX != pixels || FirstTouch(rx, kRockY, true) >= pixels) {
      return Failed("rock " + std::to_string(i) + " was not hit where its pixels meet the ship's");
    }
  }
  if (!host.Alive(mine) || host.Get(mine, "Group").integer != -1) return Failed("the mine");
  // The closed rocks are gone from the window: the ship's row shows the background.
  if (host.WindowPixel(window, 108, kRockY + 8) == kRockColour) return Failed("a rock remains");

  const zuno::Report& report = host.Finish();
  if (!report.clean()) {
    std::printf("host report: not clean\n%s", report.text.c_str());
    return 1;
  }
  std::printf("host report: clean\n");
  return 0;
}
