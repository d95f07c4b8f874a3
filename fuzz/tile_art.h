// What the fuzz program's PaintTile handler draws on tile (c, r) of a field: a pure function of
// the tile and the field's art seed, so that a tile shows the same however often and in whatever
// order it was painted. Without a backdrop the tile is filled whole first, since the tile
// buffer's pixels under an unpainted part are whatever a scroll left there.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace fuzz {

// Colours well away from white at every depth, so that only pure white is transparent.
inline constexpr pixels::Rgb kArtPalette[8] = {{200, 30, 30},  {30, 160, 40}, {40, 60, 220},
                                               {240, 200, 20}, {20, 20, 20},  {130, 0, 130},
                                               {0, 140, 140},  {90, 90, 90}};

struct TileArt {
  bool fill = false;  // the whole tile in fillColour first
  pixels::Rgb fillColour;
  bool rect = false;  // then this rectangle, inside the tile
  int32_t x = 0, y = 0, w = 0, h = 0;
  pixels::Rgb rectColour;
};

inline uint32_t ArtHash(int64_t c, int64_t r, uint32_t seed) {
  uint64_t h = static_cast<uint64_t>(c) * 0x9E3779B97F4A7C15ull ^ seed;
  h ^= static_cast<uint64_t>(r) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

inline TileArt ArtOf(int64_t c, int64_t r, uint32_t seed, bool hasBackdrop) {
  const uint32_t h = ArtHash(c, r, seed);
  TileArt art;
  art.fill = !hasBackdrop;
  art.fillColour = kArtPalette[h % 8];
  art.rect = (h >> 3) % 4 != 0;
  art.rectColour = kArtPalette[(h >> 5) % 8];
  art.x = static_cast<int32_t>((h >> 8) % 60);
  art.y = static_cast<int32_t>((h >> 14) % 60);
  art.w = 1 + static_cast<int32_t>((h >> 20) % 50);
  art.h = 1 + static_cast<int32_t>((h >> 26) % 50);
  if (art.x + art.w > 64) art.w = 64 - art.x;
  if (art.y + art.h > 64) art.h = 64 - art.y;
  return art;
}

}  // namespace fuzz
