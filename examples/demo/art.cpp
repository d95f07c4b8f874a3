/*
 * Draws the demo's pictures with the host's fill, oval and line calls, back layer first, so each
 * later shape covers part of the one before. MakePictures builds the sprite set and backdrops, and
 * ReleasePictures gives them back through the same struct. PaintTerrain works per tile: it asks
 * the world for the terrain and hands the target to one painter. Varied detail is not stored but
 * drawn from a hash of column, row and world seed, so a repainted tile looks the same.
 */
#include "art.h"

#include <algorithm>
#include <cstdlib>

namespace demo {
namespace {

using zuno::Host;
using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// A w x h picture on a white (transparent) ground.
Ref Blank(Host& host, int32_t w, int32_t h) {
  // A null picture is handed back unfilled, so callers can pass the failure on.
  const Ref p = host.NewPicture(w, h, 32);
  if (p != nullptr) host.FillRect(p, 0, 0, w, h, kWhite);
  return p;
}

// The ring is the 2 pixels left between the 28-pixel oval and the 24-pixel one drawn over it;
// without `ring` that margin stays white, so transparent.
Ref Player(Host& host, Rgb body, bool ring) {
  const Ref p = Blank(host, 28, 28);
  if (ring) host.FillOval(p, 0, 0, 28, 28, Rgb{0, 255, 255});
  host.FillOval(p, 2, 2, 24, 24, Rgb{204, 102, 0});
  host.FillOval(p, 4, 4, 20, 20, body);
  host.FillOval(p, 9, 9, 4, 5, kBlack);
  host.FillOval(p, 15, 9, 4, 5, kBlack);
  host.DrawLine(p, 10, 18, 17, 18, Rgb{153, 51, 0});
  return p;
}

Ref Enemy(Host& host) {
  const Ref p = Blank(host, 26, 22);
  host.FillOval(p, 0, 4, 26, 18, Rgb{102, 0, 102});
  host.FillOval(p, 2, 5, 22, 15, Rgb{153, 0, 153});
  host.FillRect(p, 2, 16, 22, 6, Rgb{102, 0, 102});
  // White cuts notches at x = 2, 8, 14 and 20 in the two bottom rows, where the background shows
  // through.
  for (int32_t x = 2; x < 24; x += 6) host.FillRect(p, x, 20, 3, 2, kWhite);  // ragged hem
  host.FillOval(p, 6, 8, 6, 6, Rgb{204, 204, 204});
  host.FillOval(p, 14, 8, 6, 6, Rgb{204, 204, 204});
  host.FillRect(p, 8, 10, 2, 3, kBlack);
  host.FillRect(p, 16, 10, 2, 3, kBlack);
  host.DrawLine(p, 10, 0, 12, 5, Rgb{102, 0, 102});  // feelers
  host.DrawLine(p, 16, 0, 14, 5, Rgb{102, 0, 102});
  return p;
}

Ref Coin(Host& host, int32_t side) {
  const Ref p = Blank(host, side, side);
  host.FillOval(p, 0, 0, side, side, Rgb{204, 153, 0});
  host.FillOval(p, 2, 2, side - 4, side - 4, Rgb{255, 204, 0});
  host.FillRect(p, side / 2 - 1, 3, 2, side - 6, Rgb{204, 153, 0});
  return p;
}

// A diamond, one line per row.
Ref Gem(Host& host) {
  const int32_t side = 18;
  const Ref p = Blank(host, side, side);
  for (int32_t y = 0; y < side; ++y) {
    // Half the row's width: 1 at y = 0, 9 at y = 8 and again at y = 9, 1 at y = 17. The row runs
    // from 9 - half to 9 + half - 1, so the widest rows fill all 18 columns.
    const int32_t half = y < side / 2 ? y + 1 : side - y;
    host.DrawLine(p, side / 2 - half, y, side / 2 + half - 1, y, Rgb{0, 153, 204});
    // The highlight runs from 2 pixels inside the left edge to the middle. At half = 2 it would
    // start at 9 and end at 8, hence the test.
    if (half > 2) host.DrawLine(p, side / 2 - half + 2, y, side / 2 - 1, y, Rgb{0, 204, 255});
  }
  host.FillRect(p, 6, 5, 2, 3, Rgb{153, 255, 255});
  return p;
}

Ref Fireball(Host& host) {
  const Ref p = Blank(host, 14, 14);
  host.FillOval(p, 0, 0, 14, 14, Rgb{255, 51, 0});
  host.FillOval(p, 3, 3, 8, 8, Rgb{255, 153, 0});
  host.FillOval(p, 5, 5, 4, 4, Rgb{255, 255, 0});
  return p;
}

Ref Tree(Host& host) {
  const Ref p = Blank(host, 48, 58);
  host.FillRect(p, 20, 38, 8, 20, Rgb{102, 51, 0});
  host.FillOval(p, 0, 0, 48, 44, Rgb{0, 102, 51});
  host.FillOval(p, 6, 4, 26, 22, Rgb{51, 153, 51});
  host.FillOval(p, 26, 14, 16, 16, Rgb{0, 153, 51});
  return p;
}

Ref Heart(Host& host) {
  const Ref p = Blank(host, 18, 16);
  host.FillOval(p, 0, 0, 10, 10, Rgb{255, 0, 51});
  host.FillOval(p, 8, 0, 10, 10, Rgb{255, 0, 51});
  for (int32_t y = 5; y < 16; ++y) {
    // Integer division narrows the point: inset 0 at y = 5, 4 at y = 10, 8 at y = 15, where the
    // line spans columns 8 and 9.
    const int32_t inset = (y - 5) * 8 / 10;
    host.DrawLine(p, inset, y, 17 - inset, y, Rgb{255, 0, 51});
  }
  host.FillRect(p, 3, 2, 3, 2, Rgb{255, 153, 153});
  return p;
}

// Grass with a sprinkling of lighter and darker blades.
Ref Backdrop(Host& host) {
  const int32_t w = 96, h = 80;
  const Ref p = host.NewPicture(w, h, 32);
  if (p == nullptr) return p;
  host.FillRect(p, 0, 0, w, h, Rgb{51, 153, 51});
  // The fixed seed gives the same grass on each run. Adding or reordering draws in the loop
  // changes the blades that follow.
  Random rng(7);
  for (int i = 0; i < 70; ++i) {
    const int32_t x = rng.In(0, w - 1), y = rng.In(0, h - 1);
    const Rgb c = rng.OneIn(2) ? Rgb{0, 102, 0} : Rgb{102, 204, 51};
    host.DrawLine(p, x, y, x + rng.In(-1, 1), y + 2, c);
  }
  return p;
}

Ref Panel(Host& host) {
  const Ref p = host.NewPicture(24, 24, 32);
  if (p == nullptr) return p;
  host.FillRect(p, 0, 0, 24, 24, Rgb{51, 51, 51});
  host.FillRect(p, 2, 2, 20, 20, Rgb{0, 0, 51});
  return p;
}

void Water(Host& host, Ref g, int64_t c, int64_t r, uint64_t seed, Rgb ground) {
  host.FillRect(g, 0, 0, kTile, kTile, ground);
  const uint32_t h = TileHash(c, r, seed);
  for (int i = 0; i < 4; ++i) {
    // x falls in 2 to 45, so a wave, which reaches x + 11, ends by 56, inside the tile. Each wave
    // reads the hash at its own shift and keeps to its own band of y: 8 to 12, 22 to 26, 36 to 40,
    // 50 to 54.
    const int32_t x = static_cast<int32_t>((h >> (i * 6)) % 44) + 2;
    const int32_t y = 8 + i * 14 + static_cast<int32_t>((h >> (i * 3)) % 5);
    host.DrawLine(g, x, y, x + 5, y - 2, Rgb{51, 153, 255});
    host.DrawLine(g, x + 6, y - 2, x + 11, y, Rgb{51, 153, 255});
  }
}

void Sand(Host& host, Ref g, int64_t c, int64_t r, uint64_t seed) {
  host.FillRect(g, 0, 0, kTile, kTile, Rgb{255, 204, 102});
  Random rng(TileHash(c, r, seed));
  for (int i = 0; i < 18; ++i) {
    // Two statements: the order of a call's arguments is the compiler's choice. y is drawn
    // first, as GCC's order drew it when docs/demo.png was made.
    const int32_t y = rng.In(0, 62);
    const int32_t x = rng.In(0, 62);
    host.FillRect(g, x, y, 2, 2, Rgb{204, 153, 51});
  }
}

void Road(Host& host, Ref g, bool across, bool down) {
  const Rgb asphalt{102, 102, 102}, kerb{153, 153, 153}, dash{255, 255, 51};
  host.FillRect(g, 0, 0, kTile, kTile, Rgb{51, 102, 51});  // verge
  if (across) {
    host.FillRect(g, 0, 10, kTile, 44, asphalt);
    host.FillRect(g, 0, 10, kTile, 3, kerb);
    host.FillRect(g, 0, 51, kTile, 3, kerb);
  }
  if (down) {
    host.FillRect(g, 10, 0, 44, kTile, asphalt);
    host.FillRect(g, 10, 0, 3, kTile, kerb);
    host.FillRect(g, 51, 0, 3, kTile, kerb);
  }
  if (across && down) {
    // The road down was drawn last, so its kerbs still cut through the other road between rows 10
    // and 53; this fill covers them.
    host.FillRect(g, 10, 10, 44, 44, asphalt);  // a crossing has no markings
    return;
  }
  // Dashes cover 4 to 23 and 36 to 55. The gap of 12 pixels also holds across the seam to the next
  // tile, because the step of 32 divides 64.
  for (int32_t k = 4; k < kTile; k += 32) {
    if (across) host.FillRect(g, k, 31, 20, 3, dash);
    if (down) host.FillRect(g, 31, k, 3, 20, dash);
  }
}

void Bridge(Host& host, Ref g, int64_t c, int64_t r, uint64_t seed, bool across) {
  Water(host, g, c, r, seed, Rgb{0, 102, 204});
  const Rgb plank{153, 102, 51}, seam{102, 51, 0};
  if (across) {
    host.FillRect(g, 0, 12, kTile, 40, plank);
    for (int32_t x = 0; x < kTile; x += 8) host.DrawLine(g, x, 12, x, 51, seam);
  } else {
    host.FillRect(g, 12, 0, 40, kTile, plank);
    for (int32_t y = 0; y < kTile; y += 8) host.DrawLine(g, 12, y, 51, y, seam);
  }
}

// Flowers and tufts on some grass tiles, placed by the tile's hash.
void Meadow(Host& host, Ref g, int64_t c, int64_t r, uint64_t seed) {
  // The altered seed gives flowers a hash apart from the one Water and Sand use. Tiles whose hash
  // is not a multiple of 3 keep the backdrop untouched.
  const uint32_t h = TileHash(c, r, seed ^ 0xF10E);
  if (h % 3 != 0) return;
  Random rng(h);
  const int n = rng.In(1, 4);
  for (int i = 0; i < n; ++i) {
    // The range keeps a flower inside the tile: it spans x to x + 7 and y - 2 to y + 5.
    const int32_t x = rng.In(4, 54), y = rng.In(4, 54);
    const Rgb petal = rng.OneIn(2) ? Rgb{255, 51, 102} : Rgb{255, 255, 102};
    host.FillOval(g, x, y, 4, 4, petal);
    host.FillOval(g, x + 4, y, 4, 4, petal);
    host.FillOval(g, x + 2, y - 2, 4, 4, petal);
    host.FillOval(g, x + 2, y + 2, 4, 4, petal);
    host.FillRect(g, x + 3, y + 1, 2, 2, Rgb{255, 153, 0});
  }
}

void Scorch(Host& host, Ref g) {
  host.FillOval(g, 8, 12, 48, 40, Rgb{51, 51, 0});
  host.FillOval(g, 16, 18, 32, 26, Rgb{0, 0, 0});
  host.FillOval(g, 22, 22, 8, 6, Rgb{102, 51, 0});
}

}  // namespace

Pictures MakePictures(Host& host) {
  Pictures p;
  p.backdrop = Backdrop(host);
  p.panel = Panel(host);
  p.player = Player(host, Rgb{255, 204, 0}, false);
  p.playerHurt = Player(host, Rgb{255, 102, 102}, false);
  p.playerPowered = Player(host, Rgb{255, 255, 102}, true);
  p.enemy = Enemy(host);
  p.coin = Coin(host, 16);
  p.coinIcon = Coin(host, 12);
  p.gem = Gem(host);
  p.fireball = Fireball(host);
  p.tree = Tree(host);
  p.heart = Heart(host);
  return p;
}

void ReleasePictures(Host& host, Pictures& p) {
  // A picture added to the struct must be listed here too, or its use is not given back. Clearing
  // each entry makes a second call do nothing.
  for (Ref* r : {&p.backdrop, &p.panel, &p.player, &p.playerHurt, &p.playerPowered, &p.enemy,
                 &p.coin, &p.coinIcon, &p.gem, &p.fireball, &p.tree, &p.heart}) {
    if (*r != nullptr) host.Release(*r);
    *r = nullptr;
  }
}

void PaintTerrain(Host& host, Ref g, const World& world, int64_t c, int64_t r) {
  const uint64_t seed = world.seed();
  switch (world.At(c, r)) {
    case Terrain::kGrass:
      Meadow(host, g, c, r, seed);
      break;
    case Terrain::kWater:
      Water(host, g, c, r, seed, Rgb{0, 102, 204});
      break;
    case Terrain::kDeep:
      Water(host, g, c, r, seed, Rgb{0, 51, 153});
      break;
    case Terrain::kSand:
      Sand(host, g, c, r, seed);
      break;
    case Terrain::kRoad:
      Road(host, g, world.RoadRow(r), world.RoadColumn(c));
      break;
    case Terrain::kBridge:
      // Only the row is asked, so a bridge on both a road row and a road column runs across.
      Bridge(host, g, c, r, seed, world.RoadRow(r));
      break;
  }
  // Scorching comes last, since the painters above that fill the whole tile would cover it.
  if (world.Scorched(c, r)) Scorch(host, g);
}

}  // namespace demo
