// The collision pass through the host emulator: which pairs raise Collision, in what order,
// membership of the set as groups change, the pixel test, positions beyond 16 bits, and
// handlers that change sprites or close the field in the middle of a pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/collisions.h"
#include "host_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;
using Pair = std::pair<Ref, Ref>;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

class CollisionTest : public HostTest {
 protected:
  // A 64 x 64 field whose Collision handler records each pair and then runs `onPair`. The
  // handler is set before the window is shown: the open hook makes the set only then.
  void OpenWithHandler(std::function<void(Ref self, Ref s1, Ref s2)> onPair = {}) {
    window_ = &host().OpenWindow(200, 200);
    field_ = host().AddControl(*window_, "Blitfield", 10, 20, 64, 64);
    host().OnEvent(field_, "Collision", [this, onPair](Ref self, Ref s1, Ref s2) {
      pairs_.emplace_back(s1, s2);
      if (onPair) onPair(self, s1, s2);
    });
    host().Show(*window_);
  }

  Ref Square(int32_t side, Rgb colour) {
    return host().MakePicture(side, side, 32, [colour](int32_t, int32_t) { return colour; });
  }

  Ref AddSprite(Ref picture, int32_t x, int32_t y, int32_t group) {
    const Ref s = host().Call(field_, "NewSprite", {picture, x, y}).ref;
    host().Set(s, "Group", group);
    return s;
  }

  void Frame() { host().Call(field_, "Update"); }

  blitfield::CollisionSet* Set() {
    return reinterpret_cast<blitfield::BlitfieldState*>(host().RecordOf(field_))->collisions;
  }
  const void* Data(Ref sprite) { return host().RecordOf(sprite); }

  zuno::Window* window_ = nullptr;
  Ref field_ = nullptr;
  std::vector<Pair> pairs_;
};

// ---- Groups ----------------------------------------------------------------------------------

struct GroupCase {
  int32_t a, b;
  bool collide;
};

void PrintTo(const GroupCase& k, std::ostream* out) {
  *out << "groups " << k.a << ", " << k.b;
}

class GroupTest : public CollisionTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, OnePairPerFrameUnlessTheGroupsAreTheSame) {
  OpenWithHandler();
  const Ref red = Square(10, kRed);
  const Ref a = AddSprite(red, 0, 0, GetParam().a);
  const Ref b = AddSprite(red, 5, 5, GetParam().b);
  Frame();
  Frame();
  if (GetParam().collide) {
    EXPECT_EQ(pairs_, (std::vector<Pair>{{b, a}, {b, a}}));
  } else {
    EXPECT_TRUE(pairs_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupTest,
                         ::testing::Values(GroupCase{1, 1, false}, GroupCase{1, 2, true},
                                           GroupCase{-1, -1, true}, GroupCase{-1, 3, true},
                                           GroupCase{3, -1, true}, GroupCase{0, 1, false},
                                           GroupCase{2, 0, false}, GroupCase{0, 0, false}));

TEST_F(CollisionTest, GroupZeroLeavesTheSetAndComesBackAtTheEnd) {
  OpenWithHandler();
  const Ref red = Square(10, kRed);
  const Ref a = AddSprite(red, 0, 0, 1);
  const Ref b = AddSprite(red, 5, 5, 2);
  const Ref c = AddSprite(red, 50, 50, 3);
  ASSERT_NE(Set(), nullptr);
  ASSERT_EQ(Set()->members.count, 3u);
  const int uses = host().Uses(a);
  host().Set(a, "Group", 0);
  EXPECT_EQ(host().Uses(a), uses - 1);
  EXPECT_EQ(Set()->members.count, 2u);
  Frame();
  EXPECT_TRUE(pairs_.empty());
  host().Set(a, "Group", 5);
  EXPECT_EQ(host().Uses(a), uses);
  ASSERT_EQ(Set()->members.count, 3u);
  EXPECT_EQ(Set()->members.items[2], Data(a));
  // From one non-zero group to another it keeps its place.
  host().Set(b, "Group", 7);
  EXPECT_EQ(Set()->members.items[0], Data(b));
  Frame();
  // a entered last now: it is s1.
  EXPECT_EQ(pairs_, (std::vector<Pair>{{a, b}}));
  (void)c;
}

// ---- The pixel test --------------------------------------------------------------------------

TEST_F(CollisionTest, OverlapOnlyWhereOneIsTransparentIsNoCollision) {
  OpenWithHandler();
  // Left half white (transparent), right half red.
  const Ref half =
      host().MakePicture(20, 20, 32, [](int32_t x, int32_t) { return x < 10 ? kWhite : kRed; });
  const Ref red = Square(20, kRed);
  const Ref a = AddSprite(half, 0, 0, 1);
  const Ref b = AddSprite(red, -10, 5, 2);  // covers a's columns 0..9 only
  Frame();
  EXPECT_TRUE(pairs_.empty());
  host().Set(b, "X", -9);  // now one opaque column of a is under b
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{b, a}}));
}

struct EdgeCase {
  int32_t ax, ay, bx, by;
  bool collide;
};

void PrintTo(const EdgeCase& k, std::ostream* out) {
  *out << "(" << k.ax << ", " << k.ay << ") and (" << k.bx << ", " << k.by << ")";
}

class EdgeTest : public CollisionTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, TouchingIsNotOverlapping) {
  OpenWithHandler();
  const EdgeCase& k = GetParam();
  const Ref red = Square(10, kRed);
  AddSprite(red, k.ax, k.ay, 1);
  AddSprite(red, k.bx, k.by, 2);
  Frame();
  EXPECT_EQ(pairs_.size(), k.collide ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeTest,
    ::testing::Values(
        EdgeCase{0, 0, 10, 0, false}, EdgeCase{0, 0, 9, 0, true}, EdgeCase{10, 0, 0, 0, false},
        EdgeCase{0, 0, 0, 10, false}, EdgeCase{0, 0, 9, 9, true}, EdgeCase{0, 0, -9, -9, true},
        EdgeCase{0, 0, -10, -9, false},
        // Across world x or y = 32768, and far beyond 16 bits.
        EdgeCase{32760, 0, 32765, 0, true}, EdgeCase{0, 32764, 0, 32767, true},
        EdgeCase{32767, 32767, 32776, 32776, true}, EdgeCase{-32770, 0, -32763, 5, true},
        EdgeCase{2000000000, -2000000000, 2000000009, -1999999991, true},
        EdgeCase{2147483637, 0, 2147483637, 9, true},
        // Positions that agree in their low 16 bits but lie far apart.
        EdgeCase{0, 0, 65536, 0, false}, EdgeCase{5, 5, 5, 5 - 65536, false},
        // One side of x or y = +-2^28 or both, touching or not.
        EdgeCase{268435450, 0, 268435455, 0, true}, EdgeCase{268435446, 0, 268435456, 0, false},
        EdgeCase{268435447, 0, 268435456, 0, true}, EdgeCase{0, -268435460, 0, -268435451, true},
        EdgeCase{0, -268435466, 0, -268435456, false},
        // At the ends of int32: a right edge past INT32_MAX does not wrap round
        // to INT32_MIN.
        EdgeCase{INT32_MIN, INT32_MIN, INT32_MIN + 9, INT32_MIN + 9, true},
        EdgeCase{INT32_MAX - 9, INT32_MAX - 9, INT32_MAX - 9, INT32_MAX - 9, true},
        EdgeCase{INT32_MAX - 5, 0, INT32_MIN, 0, false},
        EdgeCase{0, INT32_MIN, 0, INT32_MAX - 5, false}));

// A masked image whose mask is a multiple of 64 pixels wide: the bit rows end on a word.
TEST_F(CollisionTest, PixelTestOnWholeWordMasks) {
  OpenWithHandler();
  // Opaque only in its last column and last row.
  const Ref frame = host().MakePicture(
      64, 64, 32, [](int32_t x, int32_t y) { return x == 63 || y == 63 ? kRed : kWhite; });
  const Ref dot = Square(1, kRed);
  const Ref a = AddSprite(frame, 0, 0, 1);
  const Ref b = AddSprite(dot, 62, 62, 2);  // transparent there
  Frame();
  EXPECT_TRUE(pairs_.empty());
  host().Set(b, "X", 63);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{b, a}}));
  (void)a;
}

// ---- Order and handlers ----------------------------------------------------------------------

TEST_F(CollisionTest, PairsComeFromTheLastMemberDown) {
  OpenWithHandler();
  const Ref red = Square(10, kRed);
  const Ref p = AddSprite(red, 0, 0, 1);
  const Ref q = AddSprite(red, 2, 2, 2);
  const Ref r = AddSprite(red, 4, 4, 3);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{r, q}, {r, p}, {q, p}}));
}

TEST_F(CollisionTest, HandlerThatDetachesS1EndsItsTurn) {
  OpenWithHandler([this](Ref, Ref s1, Ref) {
    if (pairs_.size() == 1) host().Call(s1, "Close");
  });
  const Ref red = Square(10, kRed);
  const Ref p = AddSprite(red, 0, 0, 1);
  const Ref q = AddSprite(red, 2, 2, 2);
  const Ref r = AddSprite(red, 4, 4, 3);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{r, q}, {q, p}}));
}

TEST_F(CollisionTest, HandlerChangesCountFromTheNextPair) {
  // The first pair moves q away and puts p into r's group: q's pairs and (r, p) are skipped.
  Ref p = nullptr, q = nullptr, r = nullptr;
  OpenWithHandler([&](Ref, Ref, Ref) {
    if (pairs_.size() != 1) return;
    host().Set(q, "X", 40);
    host().Set(p, "Group", 3);
  });
  const Ref red = Square(10, kRed);
  p = AddSprite(red, 0, 0, 1);
  q = AddSprite(red, 2, 2, 2);
  r = AddSprite(red, 4, 4, 3);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{r, q}}));
}

// What the first handler call, for (r, q), does to s1 = r: its group counts as read when its
// turn began, its place as it is now.
TEST_F(CollisionTest, S1KeepsItsGroupForTheTurnButMovesAtOnce) {
  struct Case {
    int32_t qx, rx;  // p lies at x = 0; all three 10 x 10 at y = 0
    const char* property;
    int32_t value;
    std::vector<int> pairs;  // indices into {p, q, r}, s1 then s2
  };
  const Case cases[] = {
      {2, 4, "Group", 1, {2, 1, 2, 0, 1, 0}},  // into p's group: (r, p) is still tested
      {2, 4, "X", 40, {2, 1, 1, 0}},           // away from p
      {30, 34, "X", 2, {2, 1, 2, 0}},          // onto p, which it did not touch before
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.property << " " << k.value);
    ResetHost();
    pairs_.clear();
    OpenWithHandler([&](Ref, Ref s1, Ref) {
      if (pairs_.size() == 1) host().Set(s1, k.property, k.value);
    });
    const Ref red = Square(10, kRed);
    const Ref sprites[] = {AddSprite(red, 0, 0, 1), AddSprite(red, k.qx, 0, 2),
                           AddSprite(red, k.rx, 0, 3)};
    Frame();
    std::vector<Pair> want;
    for (size_t i = 0; i < k.pairs.size(); i += 2) {
      want.emplace_back(sprites[k.pairs[i]], sprites[k.pairs[i + 1]]);
    }
    EXPECT_EQ(pairs_, want);
  }
}

TEST_F(CollisionTest, SpriteThatDropsToGroupZeroMidPassIsNotTestedAgain) {
  Ref p = nullptr, q = nullptr, r = nullptr, s = nullptr;
  OpenWithHandler([&](Ref, Ref, Ref) {
    if (pairs_.size() == 1) host().Set(q, "Group", 0);
  });
  const Ref red = Square(10, kRed);
  p = AddSprite(red, 0, 0, 1);
  q = AddSprite(red, 1, 1, 2);
  r = AddSprite(red, 2, 2, 3);
  s = AddSprite(red, 3, 3, 4);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{s, r}, {s, p}, {r, p}}));
}

TEST_F(CollisionTest, SpriteMovedToAnotherFieldMidPassTakesNoFurtherPart) {
  Ref p = nullptr, q = nullptr, r = nullptr;
  Ref other = nullptr;
  OpenWithHandler([&](Ref, Ref, Ref) {
    // r leaves in the middle of its turn and has an image again on the other field.
    if (pairs_.size() == 1) host().Call(other, "Attach", {r});
  });
  other = host().AddControl(*window_, "Blitfield", 100, 100, 64, 64);
  host().Show(*window_);
  const Ref red = Square(10, kRed);
  p = AddSprite(red, 0, 0, 1);
  q = AddSprite(red, 2, 2, 2);
  r = AddSprite(red, 4, 4, 3);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{r, q}, {q, p}}));
}

// ---- Handlers that change who takes part, seen in later frames -------------------------------

TEST_F(CollisionTest, BallMadeAfterTheBrickItBrokeStillMeetsThePaddle) {
  Ref brick = nullptr;
  OpenWithHandler([&](Ref, Ref s1, Ref s2) {
    if (s1 == brick || s2 == brick) host().Call(brick, "Close");
  });
  const Ref red = Square(16, kRed);
  brick = AddSprite(red, 20, 20, 3);
  const Ref paddle = AddSprite(red, 100, 200, 1);
  const Ref ball = AddSprite(red, 20, 20, 2);
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{ball, brick}}));
  host().Set(ball, "X", 104);
  host().Set(ball, "Y", 196);
  pairs_.clear();
  Frame();
  EXPECT_EQ(pairs_, (std::vector<Pair>{{ball, paddle}}));
}

// Members S, P, B, Q, R entered in that order, all on one spot in groups of their own, so that
// every pair collides. At the first (R, B) the handler changes the set; every later frame must
// test every pair of the members left, in order.
TEST_F(CollisionTest, ChangeOfMembershipInAHandlerCountsInEveryLaterFrame) {
  enum Sprite { kS, kP, kB, kQ, kR };
  struct Case {
    const char* what;
    Sprite gone;
    std::function<void(const std::vector<Ref>& s, Ref other)> act;
  };
  const Case cases[] = {
      {"close B", kB, [this](auto& s, Ref) { host().Call(s[kB], "Close"); }},
      {"attach B elsewhere", kB,
       [this](auto& s, Ref other) { host().Call(other, "Attach", {s[kB]}); }},
      {"close P", kP, [this](auto& s, Ref) { host().Call(s[kP], "Close"); }},
      {"P to group 0", kP, [this](auto& s, Ref) { host().Set(s[kP], "Group", 0); }},
      {"close S, outside the pair", kS, [this](auto& s, Ref) { host().Call(s[kS], "Close"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ResetHost();
    pairs_.clear();
    std::vector<Ref> s;
    Ref other = nullptr;
    bool acted = false;
    OpenWithHandler([&](Ref, Ref s1, Ref s2) {
      if (acted || s1 != s[kR] || s2 != s[kB]) return;
      acted = true;
      k.act(s, other);
    });
    other = host().AddControl(*window_, "Blitfield", 100, 100, 64, 64);
    host().Show(*window_);
    const Ref red = Square(10, kRed);
    for (int32_t i = 0; i < 5; ++i) s.push_back(AddSprite(red, 5, 5, i + 1));
    Frame();
    ASSERT_TRUE(acted);
    std::vector<Ref> left;
    for (int i = 0; i < 5; ++i) {
      if (i != k.gone) left.push_back(s[static_cast<size_t>(i)]);
    }
    std::vector<Pair> want;
    for (size_t i = left.size(); i-- > 1;) {
      for (size_t j = i; j-- > 0;) want.emplace_back(left[i], left[j]);
    }
    for (int frame = 2; frame <= 3; ++frame) {
      SCOPED_TRACE(frame);
      pairs_.clear();
      Frame();
      EXPECT_EQ(pairs_, want);
    }
  }
}

TEST_F(CollisionTest, SetOfOneNeverCallsTheHandler) {
  OpenWithHandler();
  AddSprite(Square(10, kRed), 0, 0, -1);
  Frame();
  EXPECT_TRUE(pairs_.empty());
}

TEST_F(CollisionTest, HandlerThatClosesTheFieldEndsThePass) {
  OpenWithHandler([this](Ref, Ref, Ref) { host().CloseWindow(*window_); });
  const Ref red = Square(10, kRed);
  for (int i = 0; i < 4; ++i) AddSprite(red, i, i, i + 1);
  Frame();
  EXPECT_EQ(pairs_.size(), 1u);
  EXPECT_FALSE(window_->open());
}

TEST_F(CollisionTest, HandlerThatRunsAFrameInsideThePass) {
  int depth = 0;
  OpenWithHandler([&](Ref self, Ref, Ref) {
    if (depth++ == 0) host().Call(self, "Update");  // its pass tests nothing
  });
  const Ref red = Square(10, kRed);
  for (int i = 0; i < 3; ++i) AddSprite(red, i, i, i + 1);
  Frame();
  EXPECT_EQ(pairs_.size(), 3u);
  Frame();
  EXPECT_EQ(pairs_.size(), 6u);
}

TEST_F(CollisionTest, SnapshotStorageIsKeptBetweenPasses) {
  OpenWithHandler();
  const Ref red = Square(10, kRed);
  std::vector<Ref> sprites;
  for (int i = 0; i < 5; ++i) sprites.push_back(AddSprite(red, 20 * i, 0, 1));
  Frame();
  void** storage = Set()->snapshot.items;
  EXPECT_EQ(Set()->snapshot.capacity, 5u);
  host().Call(sprites[4], "Close");
  host().Call(sprites[3], "Close");
  Frame();
  EXPECT_EQ(Set()->snapshot.items, storage);
  EXPECT_EQ(Set()->snapshot.count, 5u);
  for (int i = 0; i < 3; ++i) AddSprite(red, 20 * i, 30, 1);
  Frame();
  EXPECT_EQ(Set()->snapshot.capacity, 6u);
  EXPECT_EQ(Set()->snapshot.count, 6u);
}

}  // namespace
