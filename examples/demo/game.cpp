#include "game.h"

#include <algorithm>
#include <cstdlib>

namespace demo {
namespace {

using zuno::Ref;
using zuno::Value;

constexpr int32_t kMargin = 8;
constexpr int32_t kInventoryWidth = 112;
constexpr int32_t kSlot = 24;
constexpr int32_t kSlotColumns = 4;
constexpr int32_t kHeartRowHeight = 32;

constexpr int32_t kPlayerGroup = 1;
constexpr int32_t kEnemyGroup = 2;
constexpr int32_t kPickupGroup = 3;
constexpr int32_t kFireballGroup = -1;  // collides with everything, itself included

// Priority bases, far apart; every sprite adds a serial number, so no two are ever equal and
// the drawing order is fixed whatever order the sprites came in.
constexpr int32_t kBand = 1000000;
constexpr int32_t kCoinBand = 1 * kBand;
constexpr int32_t kGemBand = 2 * kBand;
constexpr int32_t kEnemyBand = 3 * kBand;
constexpr int32_t kFireballBand = 4 * kBand;
constexpr int32_t kPlayerBand = 5 * kBand;
constexpr int32_t kTreeBand = 6 * kBand;     // tree tops hide the player...
constexpr int32_t kPoweredBand = 7 * kBand;  // ...unless powered up
constexpr int32_t kHeartBand = 1 * kBand;    // inventory
constexpr int32_t kIconBand = 2 * kBand;
// The band of each Kind, in its order.
constexpr int32_t kBands[] = {kPlayerBand,   kEnemyBand, kCoinBand, kGemBand,
                              kFireballBand, kTreeBand,  kHeartBand};

constexpr int32_t kPlayerSpeed = 4;
constexpr int kHurtFrames = 45;
constexpr int kPowerFrames = 150;
constexpr int kFireballFrames = 40;
constexpr int kStartLives = 3;

// The world is this many view sizes in each direction.
constexpr int32_t kWorldViews = 6;

}  // namespace

Game::Game(zuno::Host& host, const GameOptions& options)
    : host_(host),
      options_(options),
      world_(std::max<int32_t>(16, kWorldViews * options.width / kTile),
             std::max<int32_t>(12, kWorldViews * options.height / kTile), options.seed),
      rng_(options.seed ^ 0xD1CE) {}

Game::~Game() {
  Release();
}

void Game::Release() {
  if (released_) return;
  released_ = true;
  for (Actor& a : actors_) {
    if (a.ref != nullptr && host_.Alive(a.ref)) host_.Release(a.ref);
    a.ref = nullptr;
  }
  ReleasePictures(host_, pictures_);
}

// ---- Building ------------------------------------------------------------------------------

bool Game::Build() {
  const int32_t w = options_.width, h = options_.height;
  window_ =
      &host_.OpenWindow(w + kInventoryWidth + 3 * kMargin, h + 2 * kMargin, zuno::Rgb{51, 51, 51});
  field_ = host_.AddControl(*window_, "Blitfield", kMargin, kMargin, w, h);
  inventory_ =
      host_.AddControl(*window_, "Blitfield", 2 * kMargin + w, kMargin, kInventoryWidth, h);
  if (field_ == nullptr || inventory_ == nullptr) return false;
  pictures_ = MakePictures(host_);

  host_.Set(field_, "Depth", options_.depth);
  host_.Set(inventory_, "Depth", options_.depth);
  host_.Set(field_, "Backdrop", pictures_.backdrop);
  host_.Set(inventory_, "Backdrop", pictures_.panel);
  host_.Set(field_, "FrameSpeed", options_.frameSpeed);
  host_.Set(field_, "ClickToStop", true);

  host_.OnEvent(field_, "PaintTile", [this](Ref, Ref g, int32_t c, int32_t r) {
    ++figures_.tilesPainted;
    PaintTerrain(host_, g, world_, c, r);
  });
  host_.OnEvent(field_, "NextFrame", [this](Ref) { NextFrame(); });
  // Before Show: the field sets up collision testing when it opens, and only with a handler.
  host_.OnEvent(field_, "Collision", [this](Ref, Ref s1, Ref s2) { OnCollision(s1, s2); });

  PlaceSprites();
  if (actors_.empty()) return false;
  InitialScroll();
  host_.Show(*window_);
  host_.DispatchPending();
  // Showing the window copies what the fields hold, which is only their backgrounds so far; the
  // main field's first frame draws its sprites, the inventory needs a frame of its own.
  RefreshInventory();
  return true;
}

Actor* Game::Spawn(Kind kind, Ref field, Ref picture, int64_t x, int64_t y, int32_t group) {
  const Value made =
      host_.Call(field, "NewSprite", {picture, static_cast<int32_t>(x), static_cast<int32_t>(y)});
  if (made.ref == nullptr) return nullptr;
  Actor a;
  a.ref = made.ref;
  a.kind = kind;
  a.place = field == field_ ? Place::kField : Place::kInventory;
  if (group != 0) SetInt(a.ref, "Group", group);
  SetInt(a.ref, "Priority", NextPriority(kBands[static_cast<size_t>(kind)]));
  index_[a.ref] = actors_.size();
  actors_.push_back(a);
  return &actors_.back();
}

std::pair<int64_t, int64_t> Game::RandomLand(Random& rng, int32_t awayFromStart) {
  const auto [sc, sr] = world_.StartTile();
  for (int tries = 0; tries < 1000; ++tries) {
    const int32_t c = rng.In(0, world_.columns() - 1);
    const int32_t r = rng.In(0, world_.rows() - 1);
    if (std::abs(c - sc) < awayFromStart && std::abs(r - sr) < awayFromStart) continue;
    const Terrain t = world_.At(c, r);
    if (t != Terrain::kGrass && t != Terrain::kSand) continue;
    return {int64_t{c} * kTile + rng.In(4, 30), int64_t{r} * kTile + rng.In(4, 30)};
  }
  return {int64_t{sc} * kTile, int64_t{sr} * kTile};
}

// The nearest place to (x, y), in steps of half a tile, where an enemy stands on land.
std::pair<int64_t, int64_t> Game::NearLand(int64_t x, int64_t y) const {
  for (int64_t reach = 0; reach <= 6; ++reach) {
    for (int64_t dy = -reach; dy <= reach; ++dy) {
      for (int64_t dx = -reach; dx <= reach; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != reach) continue;
        const int64_t nx = x + dx * kTile / 2, ny = y + dy * kTile / 2;
        if (world_.Walkable(nx + 13, ny + 18)) return {nx, ny};
      }
    }
  }
  return {x, y};
}

void Game::PlaceSprites() {
  const auto [sc, sr] = world_.StartTile();
  const int64_t x0 = int64_t{sc} * kTile, y0 = int64_t{sr} * kTile;
  const Pictures& p = pictures_;
  Random rng(options_.seed * 31 + 5);

  // Lowest first: the order in the list follows Priority anyway.
  for (int i = 0; i < 4; ++i)
    Spawn(Kind::kCoin, field_, p.coin, x0 + 152 + 48 * i, y0 + 24, kPickupGroup);
  for (int i = 0; i < 24; ++i) {
    const auto [x, y] = RandomLand(rng, 3);
    Spawn(Kind::kCoin, field_, p.coin, x + 16, y + 16, kPickupGroup);
  }
  Spawn(Kind::kGem, field_, p.gem, x0 + 7 * kTile + 23, y0 + 23, kPickupGroup);
  for (int i = 0; i < 4; ++i) {
    const auto [x, y] = RandomLand(rng, 4);
    Spawn(Kind::kGem, field_, p.gem, x + 16, y + 16, kPickupGroup);
  }
  // Enemies on the way: two near the gem, one beside the road down from the start.
  const int64_t starters[][2] = {{8 * kTile + 30, 96}, {6 * kTile, -110}, {40, 4 * kTile}};
  for (const auto& s : starters) {
    const auto [x, y] = NearLand(x0 + s[0], y0 + s[1]);
    Spawn(Kind::kEnemy, field_, p.enemy, x, y, kEnemyGroup);
  }
  for (int i = 0; i < 16; ++i) {
    const auto [x, y] = RandomLand(rng, 5);
    Spawn(Kind::kEnemy, field_, p.enemy, x, y, kEnemyGroup);
  }
  player_ = actors_.size();
  Spawn(Kind::kPlayer, field_, p.player, x0 + 18, y0 + 18, kPlayerGroup);
  // Tree tops over the road near the start, so the player walks under them at once.
  Spawn(Kind::kTree, field_, p.tree, x0 + 2 * kTile + 8, y0 - 24, 0);
  Spawn(Kind::kTree, field_, p.tree, x0 + 5 * kTile - 10, y0 + 40, 0);
  for (int i = 0; i < 45; ++i) {
    const auto [x, y] = RandomLand(rng, 2);
    if (world_.AtPixel(x + 24, y + 56) == Terrain::kGrass) {
      Spawn(Kind::kTree, field_, p.tree, x, y, 0);
    }
  }
  for (int i = 0; i < kStartLives; ++i) AddHeart(i);
  if (player_ >= actors_.size() || actors_[player_].kind != Kind::kPlayer) actors_.clear();
}

void Game::AddHeart(int slot) {
  Actor* heart = Spawn(Kind::kHeart, inventory_, pictures_.heart, 10 + slot * 22, 8, 0);
  if (heart != nullptr) hearts_.push_back(index_[heart->ref]);
}

// Before the fields open: a whole number of tiles, so the tile buffer is built straight at the
// start position instead of being scrolled there.
void Game::InitialScroll() {
  const auto [px, py] = PlayerPosition();
  const int64_t maxX = world_.pixelWidth() - options_.width;
  const int64_t maxY = world_.pixelHeight() - options_.height;
  const int64_t sx =
      std::clamp<int64_t>(px + 14 - options_.width / 2, 0, std::max<int64_t>(0, maxX));
  const int64_t sy =
      std::clamp<int64_t>(py + 14 - options_.height / 2, 0, std::max<int64_t>(0, maxY));
  SetInt(field_, "ScrollX", static_cast<int32_t>(sx / kTile * kTile));
  SetInt(field_, "ScrollY", static_cast<int32_t>(sy / kTile * kTile));
}

void Game::Run() {
  host_.Call(field_, "Run");
}

// ---- Frames --------------------------------------------------------------------------------

void Game::NextFrame() {
  ++frame_;
  figures_.frames = frame_;
  if (beforeFrame) beforeFrame(frame_);
  TickPlayer();
  MovePlayer();
  const auto [px, py] = PlayerPosition();
  for (Actor& a : actors_) {
    if (a.place != Place::kField) continue;
    if (a.kind == Kind::kEnemy) MoveEnemy(a, px, py);
    if (a.kind == Kind::kFireball) MoveFireball(a);
  }
  Follow();
  const bool escape = host_.Call(field_, "KeyTest", {kKeyEscape}).boolean;
  if (escape || (options_.frames > 0 && frame_ >= options_.frames)) host_.Call(field_, "Stop");
  if (afterFrame) afterFrame(frame_);
}

std::pair<int32_t, int32_t> Game::PlayerPosition() {
  if (player_ >= actors_.size()) return {0, 0};
  const Ref p = actors_[player_].ref;
  return {GetInt(p, "X"), GetInt(p, "Y")};
}

void Game::MovePlayer() {
  auto key = [this](int32_t code) { return host_.Call(field_, "KeyTest", {code}).boolean; };
  const int32_t dx = (key(kKeyRight) ? kPlayerSpeed : 0) - (key(kKeyLeft) ? kPlayerSpeed : 0);
  const int32_t dy = (key(kKeyDown) ? kPlayerSpeed : 0) - (key(kKeyUp) ? kPlayerSpeed : 0);
  if (dx == 0 && dy == 0) return;
  const Ref p = actors_[player_].ref;
  int64_t x = GetInt(p, "X"), y = GetInt(p, "Y");
  const int64_t maxX = world_.pixelWidth() - 28, maxY = world_.pixelHeight() - 28;
  // Each axis on its own, so that the player slides along a shore.
  if (const int64_t nx = std::clamp<int64_t>(x + dx, 0, maxX); world_.Walkable(nx + 14, y + 22)) {
    x = nx;
  }
  if (const int64_t ny = std::clamp<int64_t>(y + dy, 0, maxY); world_.Walkable(x + 14, ny + 22)) {
    y = ny;
  }
  SetInt(p, "X", static_cast<int32_t>(x));
  SetInt(p, "Y", static_cast<int32_t>(y));
}

void Game::TickPlayer() {
  const Ref p = actors_[player_].ref;
  bool repicture = false;
  if (hurtTimer_ > 0 && --hurtTimer_ == 0) {
    SetInt(p, "Group", kPlayerGroup);  // back into collision testing
    repicture = true;
  }
  if (powerTimer_ > 0 && --powerTimer_ == 0) {
    SetInt(p, "Priority", NextPriority(kPlayerBand));  // under the tree tops again
    repicture = true;
  }
  if (repicture) {
    const Ref picture = hurtTimer_ > 0    ? pictures_.playerHurt
                        : powerTimer_ > 0 ? pictures_.playerPowered
                                          : pictures_.player;
    host_.Set(p, "Image", picture);
  }
}

// Enemies wander, turn at water and at the world's edge, and chase a player who comes close.
void Game::MoveEnemy(Actor& enemy, int64_t px, int64_t py) {
  int64_t x = GetInt(enemy.ref, "X"), y = GetInt(enemy.ref, "Y");
  const int64_t ddx = px - x, ddy = py - y;
  if (std::abs(ddx) < 170 && std::abs(ddy) < 170 && hurtTimer_ == 0) {
    enemy.vx = ddx > 2 ? 2 : ddx < -2 ? -2 : 0;
    enemy.vy = ddy > 2 ? 2 : ddy < -2 ? -2 : 0;
  } else if (--enemy.timer <= 0) {
    enemy.timer = rng_.In(30, 90);
    enemy.vx = rng_.In(-1, 1);
    enemy.vy = rng_.In(-1, 1);
  }
  const int64_t nx = x + enemy.vx, ny = y + enemy.vy;
  const bool inside =
      nx >= 0 && ny >= 0 && nx + 26 <= world_.pixelWidth() && ny + 22 <= world_.pixelHeight();
  if (!inside || !world_.Walkable(nx + 13, ny + 18)) {
    enemy.vx = -enemy.vx;
    enemy.vy = -enemy.vy;
    enemy.timer = rng_.In(10, 40);
    return;
  }
  if (nx != x) SetInt(enemy.ref, "X", static_cast<int32_t>(nx));
  if (ny != y) SetInt(enemy.ref, "Y", static_cast<int32_t>(ny));
}

void Game::MoveFireball(Actor& fireball) {
  if (--fireball.timer <= 0) {
    Close(fireball);
    return;
  }
  SetInt(fireball.ref, "X", GetInt(fireball.ref, "X") + fireball.vx);
  SetInt(fireball.ref, "Y", GetInt(fireball.ref, "Y") + fireball.vy);
}

// The view follows the player once it leaves the middle third of the view, and stops at the
// world's edge.
void Game::Follow() {
  const auto [px, py] = PlayerPosition();
  const int64_t w = options_.width, h = options_.height;
  const int64_t sx = GetInt(field_, "ScrollX"), sy = GetInt(field_, "ScrollY");
  auto want = [](int64_t p, int64_t s, int64_t view, int64_t world) {
    int64_t to = s;
    if (p < s + view / 3) to = p - view / 3;
    if (p + 28 > s + view * 2 / 3) to = p + 28 - view * 2 / 3;
    return std::clamp<int64_t>(to, 0, std::max<int64_t>(0, world - view));
  };
  const int64_t dx = want(px, sx, w, world_.pixelWidth()) - sx;
  const int64_t dy = want(py, sy, h, world_.pixelHeight()) - sy;
  if (dx == 0 && dy == 0) return;
  host_.Call(field_, "Scroll", {static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
  ++figures_.scrolls;
}

// ---- Collisions ----------------------------------------------------------------------------

void Game::OnCollision(Ref s1, Ref s2) {
  ++figures_.collisions;
  Actor* a = Find(s1);
  Actor* b = Find(s2);
  // A sprite that a handler moved to the inventory may still come up in this frame's pass.
  if (a == nullptr || b == nullptr || a->place != Place::kField || b->place != Place::kField) {
    return;
  }
  if (a->kind > b->kind) std::swap(a, b);  // kinds in declaration order: player first
  const Kind ka = a->kind, kb = b->kind;
  if (ka == Kind::kPlayer && kb == Kind::kEnemy) {
    if (powerTimer_ > 0) {
      Defeat(*b);
    } else if (hurtTimer_ == 0) {
      Hurt();
    }
  } else if (ka == Kind::kPlayer && kb == Kind::kCoin) {
    Collect(*b);
  } else if (ka == Kind::kPlayer && kb == Kind::kGem) {
    PowerUp(*b);
  } else if (ka == Kind::kEnemy && kb == Kind::kFireball) {
    Defeat(*a);
    Close(*b);
  }
  // Fireballs pass over the player, the pickups and each other; enemies ignore pickups.
}

void Game::Hurt() {
  ++figures_.hits;
  const Ref p = actors_[player_].ref;
  hurtTimer_ = kHurtFrames;
  host_.Set(p, "Image", pictures_.playerHurt);
  SetInt(p, "Group", 0);  // out of collision testing until the timer runs out
  if (!hearts_.empty()) {
    Close(actors_[hearts_.back()]);
    hearts_.pop_back();
  }
  if (--lives_ <= 0) {
    lives_ = kStartLives;
    for (int i = 0; i < kStartLives; ++i) AddHeart(i);
  }
  RefreshInventory();
}

void Game::Collect(Actor& coin) {
  ++figures_.coins;
  const int32_t rows = (options_.height - kHeartRowHeight - 4) / kSlot;
  if (inventorySlots_ >= rows * kSlotColumns) {
    Close(coin);
    return;
  }
  const int slot = inventorySlots_++;
  host_.Call(inventory_, "Attach", {coin.ref});
  coin.place = Place::kInventory;
  host_.Set(coin.ref, "Image", pictures_.coinIcon);
  SetInt(coin.ref, "Group", 0);
  SetInt(coin.ref, "Priority", NextPriority(kIconBand));
  SetInt(coin.ref, "X", 8 + (slot % kSlotColumns) * kSlot + 6);
  SetInt(coin.ref, "Y", kHeartRowHeight + (slot / kSlotColumns) * kSlot + 6);
  RefreshInventory();
}

void Game::PowerUp(Actor& gem) {
  ++figures_.gems;
  Close(gem);
  const Ref p = actors_[player_].ref;
  powerTimer_ = kPowerFrames;
  if (hurtTimer_ == 0) host_.Set(p, "Image", pictures_.playerPowered);
  SetInt(p, "Priority", NextPriority(kPoweredBand));
  const auto [px, py] = PlayerPosition();
  static constexpr int32_t kDirections[8][2] = {{6, 0},  {4, 4},   {0, 6},  {-4, 4},
                                                {-6, 0}, {-4, -4}, {0, -6}, {4, -4}};
  for (const auto& d : kDirections) {
    Actor* f = Spawn(Kind::kFireball, field_, pictures_.fireball, px + 7 + 3 * d[0],
                     py + 7 + 3 * d[1], kFireballGroup);
    if (f == nullptr) continue;
    f->vx = d[0];
    f->vy = d[1];
    f->timer = kFireballFrames;
  }
}

// The enemy goes, the ground where it stood is scorched and repainted, and it drops a coin.
void Game::Defeat(Actor& enemy) {
  ++figures_.defeated;
  const int64_t x = GetInt(enemy.ref, "X"), y = GetInt(enemy.ref, "Y");
  Close(enemy);
  const int64_t c = FloorDiv(x + 13, kTile), r = FloorDiv(y + 11, kTile);
  if (world_.Walkable(c * kTile + 32, r * kTile + 32) && !world_.Scorched(c, r)) {
    world_.Scorch(c, r);
    host_.Call(field_, "PaintTile", {static_cast<int32_t>(c), static_cast<int32_t>(r)});
    ++figures_.tilesRepainted;
  }
  Spawn(Kind::kCoin, field_, pictures_.coin, x + 5, y + 3, kPickupGroup);
}

void Game::Close(Actor& actor) {
  if (actor.place == Place::kNone) return;
  host_.Call(actor.ref, "Close");
  actor.place = Place::kNone;
}

void Game::RefreshInventory() {
  host_.Call(inventory_, "Update");
}

// ---- Helpers -------------------------------------------------------------------------------

Actor* Game::Find(Ref ref) {
  const auto it = index_.find(ref);
  return it == index_.end() ? nullptr : &actors_[it->second];
}

int32_t Game::GetInt(Ref object, const char* property) {
  return host_.Get(object, property).integer;
}

void Game::SetInt(Ref object, const char* property, int32_t value) {
  host_.Set(object, property, value);
}

}  // namespace demo
