/*
 * Generates the terrain map from a seed and answers questions about it by tile or by world pixel.
 * The constructor starts from grass, lets DigLakes lay water and sand, and cuts the roads last, so
 * that a road over water becomes a bridge. All random numbers are drawn in a fixed order, so equal
 * sizes and seeds give equal maps.
 */
#include "world.h"

#include <cstdlib>

namespace demo {

uint32_t Random::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return static_cast<uint32_t>(state_ >> 11);
}

int32_t Random::In(int32_t lo, int32_t hi) {
  // Widened first, so that the full int32_t range does not overflow. In(2, 4) has span 3 and gives
  // 2 + 0..2; lo must not exceed hi.
  const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo + 1);
  return static_cast<int32_t>(lo + static_cast<int64_t>(Next() % span));
}

uint32_t TileHash(int64_t c, int64_t r, uint64_t seed) {
  uint64_t h = static_cast<uint64_t>(c) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(r) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
  h ^= seed * 0x165667B19E3779F9ull + (h >> 32);
  h *= 0xFF51AFD7ED558CCDull;
  return static_cast<uint32_t>(h ^ (h >> 33));
}

int64_t FloorDiv(int64_t a, int64_t b) {
  // Needs b > 0. For a = -1, b = 64 this is -((1 + 63) / 64) = -1, where plain division gives 0.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// cells_ is sized from the clamped columns_ and rows_, so both must stay declared before it.
World::World(int32_t columns, int32_t rows, uint64_t seed)
    : columns_(columns < 1 ? 1 : columns),
      rows_(rows < 1 ? 1 : rows),
      seed_(seed),
      cells_(static_cast<size_t>(int64_t{columns_} * rows_), Terrain::kGrass) {
  Random rng(seed);
  DigLakes(rng);
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      if (!RoadRow(r) && !RoadColumn(c)) continue;
      Terrain& t = cells_[static_cast<size_t>(int64_t{r} * columns_ + c)];
      t = t == Terrain::kWater ? Terrain::kBridge : Terrain::kRoad;
    }
  }
}

// Round lakes with sandy shores, kept away from the start so that the player can move at once.
void World::DigLakes(Random& rng) {
  const auto [sc, sr] = StartTile();
  const int lakes = 4 + (columns_ * rows_) / 250;
  for (int i = 0; i < lakes; ++i) {
    const int32_t cx = rng.In(0, columns_ - 1);
    const int32_t cy = rng.In(0, rows_ - 1);
    const int32_t radius = rng.In(2, 4);
    // Skipped only when near the start on both axes. A skipped lake still counts and has used its
    // three random numbers.
    if (std::abs(cx - sc) < radius + 4 && std::abs(cy - sr) < radius + 4) continue;
    for (int32_t r = cy - radius - 2; r <= cy + radius + 2; ++r) {
      for (int32_t c = cx - radius - 2; c <= cx + radius + 2; ++c) {
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_) continue;
        const int64_t d2 = int64_t{c - cx} * (c - cx) + int64_t{r - cy} * (r - cy);
        Terrain& t = cells_[static_cast<size_t>(int64_t{r} * columns_ + c)];
        // Radius 2 gives water up to d2 = 4 and sand up to 10. Sand replaces only grass, so a
        // later shore never fills an earlier lake.
        if (d2 <= int64_t{radius} * radius) {
          t = Terrain::kWater;
        } else if (d2 <= int64_t{radius + 1} * (radius + 1) + 1 && t == Terrain::kGrass) {
          t = Terrain::kSand;
        }
      }
    }
  }
}

Terrain World::At(int64_t c, int64_t r) const {
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return Terrain::kDeep;
  return cells_[static_cast<size_t>(r * columns_ + c)];
}

bool World::Walkable(int64_t x, int64_t y) const {
  const Terrain t = AtPixel(x, y);
  return t != Terrain::kWater && t != Terrain::kDeep;
}

std::pair<int32_t, int32_t> World::StartTile() const {
  // Rounds down to a road column: 100 columns give 45 / 11 * 11 + 5 = 49. Maps too small for a
  // crossing are clamped below.
  int32_t c = (columns_ / 2 - 5) / 11 * 11 + 5;
  int32_t r = (rows_ / 2 - 4) / 9 * 9 + 4;
  if (c >= columns_) c = columns_ - 1;
  if (r >= rows_) r = rows_ - 1;
  return {c < 0 ? 0 : c, r < 0 ? 0 : r};
}

}  // namespace demo
