// The demo game, as a program for the ZUNO host: everything it does to the plug-in goes through
// the published properties, methods and events, by name, on the host emulator.
//
// A player walks a tiled world much larger than the view (grass backdrop, water, sand, roads and
// bridges drawn by the PaintTile handler) with the arrow keys, read through KeyTest; the view
// follows with Scroll. Enemies (group 2) hurt the player (group 1), who then turns red and
// leaves collision testing for a while (Group 0). Coins (group 3) are picked up: moved with
// Attach into the small inventory field beside the view and given a smaller picture. A gem
// (group 3) powers the player up: another picture, a Priority above the tree tops, and a ring of
// fireballs made with NewSprite in the negative group -1, which collides with everything.
// Enemies that meet a fireball or a powered player are closed, leave a scorched tile (changed,
// then repainted with the PaintTile method) and drop a new coin. Run drives the frames at a
// FrameSpeed; the game stops itself after a number of frames (Stop), on Escape, or on a click
// (ClickToStop).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "art.h"
#include "host/zunohost.h"
#include "world.h"

namespace demo {

// Host key codes, as KeyTest takes them.
inline constexpr int32_t kKeyLeft = 123;
inline constexpr int32_t kKeyRight = 124;
inline constexpr int32_t kKeyDown = 125;
inline constexpr int32_t kKeyUp = 126;
inline constexpr int32_t kKeyEscape = 53;

struct GameOptions {
  int32_t width = 512;  // the view
  int32_t height = 384;
  int32_t depth = 32;
  uint64_t seed = 1;
  int frames = 300;  // the game calls Stop after this many frames; 0: no limit
  int32_t frameSpeed = 2;
};

enum class Kind : uint8_t { kPlayer, kEnemy, kCoin, kGem, kFireball, kTree, kHeart };
enum class Place : uint8_t { kNone, kField, kInventory };

struct Actor {
  zuno::Ref ref = nullptr;  // the program holds one use until Release
  Kind kind = Kind::kTree;
  Place place = Place::kNone;
  int32_t vx = 0;
  int32_t vy = 0;
  int timer = 0;
};

struct Figures {
  int frames = 0;
  int collisions = 0;  // Collision events
  int coins = 0;
  int gems = 0;
  int defeated = 0;
  int hits = 0;
  int tilesPainted = 0;    // PaintTile events
  int tilesRepainted = 0;  // PaintTile method calls
  int scrolls = 0;         // Scroll method calls
};

class Game {
 public:
  Game(zuno::Host& host, const GameOptions& options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Opens the window with both fields, draws the pictures, sets the handlers and places the
  // sprites. False when the plug-in gave no field or no sprites.
  bool Build();
  void Run();
  // Gives back every use the program holds; call before Host::Finish.
  void Release();

  // Called at the start of each NextFrame, before the game moves anything (frame from 1), and at
  // its end.
  std::function<void(int frame)> beforeFrame;
  std::function<void(int frame)> afterFrame;

  zuno::Window& window() const { return *window_; }
  zuno::Ref field() const { return field_; }
  zuno::Ref inventory() const { return inventory_; }
  const World& world() const { return world_; }
  const Pictures& pictures() const { return pictures_; }
  const std::deque<Actor>& actors() const { return actors_; }
  const Figures& figures() const { return figures_; }
  const GameOptions& options() const { return options_; }
  std::pair<int32_t, int32_t> PlayerPosition();

 private:
  // Building.
  void PlaceSprites();
  Actor* Spawn(Kind kind, zuno::Ref field, zuno::Ref picture, int64_t x, int64_t y, int32_t group);
  std::pair<int64_t, int64_t> RandomLand(Random& rng, int32_t awayFromStart);
  std::pair<int64_t, int64_t> NearLand(int64_t x, int64_t y) const;
  void InitialScroll();

  // Frames.
  void NextFrame();
  void MovePlayer();
  void TickPlayer();
  void MoveEnemy(Actor& enemy, int64_t px, int64_t py);
  void MoveFireball(Actor& fireball);
  void Follow();

  // Collisions.
  void OnCollision(zuno::Ref s1, zuno::Ref s2);
  void Hurt();
  void Collect(Actor& coin);
  void PowerUp(Actor& gem);
  void Defeat(Actor& enemy);
  void Close(Actor& actor);
  void RefreshInventory();
  void AddHeart(int slot);

  int32_t NextPriority(int32_t base) { return base + serial_++; }
  Actor* Find(zuno::Ref ref);
  int32_t GetInt(zuno::Ref object, const char* property);
  void SetInt(zuno::Ref object, const char* property, int32_t value);

  zuno::Host& host_;
  GameOptions options_;
  World world_;
  Pictures pictures_;
  zuno::Window* window_ = nullptr;
  zuno::Ref field_ = nullptr;
  zuno::Ref inventory_ = nullptr;
  std::deque<Actor> actors_;  // stable addresses: handlers hold actors while sprites are made
  std::unordered_map<zuno::Ref, size_t> index_;
  size_t player_ = 0;
  std::vector<size_t> hearts_;
  int frame_ = 0;
  int lives_ = 3;
  int hurtTimer_ = 0;
  int powerTimer_ = 0;
  int inventorySlots_ = 0;
  int32_t serial_ = 0;
  bool released_ = false;
  Random rng_;
  Figures figures_;
};

}  // namespace demo
