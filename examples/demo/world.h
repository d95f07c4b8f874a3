// The demo's world: a finite map of terrain tiles, generated from a seed, plus the tiles that the
// game has changed since (scorch marks). Everything here is plain data, with no host in sight, so
// that the tile handler and a from-scratch render ask the same questions.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace demo {

inline constexpr int32_t kTile = 64;

enum class Terrain : uint8_t { kGrass, kWater, kSand, kRoad, kBridge, kDeep };

// Deterministic, the same on every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t Next();
  int32_t In(int32_t lo, int32_t hi);  // lo..hi, both included
  bool OneIn(int n) { return Next() % static_cast<uint32_t>(n) == 0; }

 private:
  uint64_t state_;
};

// A hash of a tile's column and row, for decorations that must not depend on painting order.
uint32_t TileHash(int64_t c, int64_t r, uint64_t seed);

int64_t FloorDiv(int64_t a, int64_t b);

class World {
 public:
  World(int32_t columns, int32_t rows, uint64_t seed);

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int64_t pixelWidth() const { return int64_t{columns_} * kTile; }
  int64_t pixelHeight() const { return int64_t{rows_} * kTile; }
  uint64_t seed() const { return seed_; }

  // Outside the map lies deep water.
  Terrain At(int64_t c, int64_t r) const;
  Terrain AtPixel(int64_t x, int64_t y) const { return At(FloorDiv(x, kTile), FloorDiv(y, kTile)); }
  bool Walkable(int64_t x, int64_t y) const;  // world pixel: land, road or bridge
  // Roads run along whole rows and columns of the map.
  bool RoadRow(int64_t r) const { return r % 9 == 4; }
  bool RoadColumn(int64_t c) const { return c % 11 == 5; }

  void Scorch(int64_t c, int64_t r) { scorched_.insert({c, r}); }
  bool Scorched(int64_t c, int64_t r) const { return scorched_.count({c, r}) != 0; }

  // The road crossing nearest the middle of the map: where the player starts.
  std::pair<int32_t, int32_t> StartTile() const;

 private:
  void DigLakes(Random& rng);

  int32_t columns_;
  int32_t rows_;
  uint64_t seed_;
  std::vector<Terrain> cells_;
  std::set<std::pair<int64_t, int64_t>> scorched_;
};

}  // namespace demo
