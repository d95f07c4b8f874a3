// The collision pass on sets large enough for its spatial index, against the pair loop written
// out plainly here: seeded fields of up to 120 sprites, dense and sparse, whose Collision
// handler moves sprites (the one it was called for and others), changes groups, takes images
// away and gives them back, and closes sprites. Every frame the handler calls must be exactly
// the reference's, pair by pair, with the handler's changes counting from the next pair on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "host_fixture.h"

namespace {

using zuno::Ref;

// What a handler call does to the field.
struct Action {
  enum Kind { kNothing, kMoveFirst, kMoveOther, kRegroup, kDropImage, kGiveImage, kClose };
  Kind kind = kNothing;
  int sprite = 0;  // the sprite acted on (kMoveOther and later)
  int32_t x = 0, y = 0, group = 0, picture = 0;
};

// The sprites as the reference sees them.
struct Model {
  struct Sprite {
    Ref ref = nullptr;
    int32_t x = 0, y = 0, side = 0, group = 0;
    bool image = true, attached = true;
  };
  std::vector<Sprite> sprites;
  std::vector<int> members;  // the collision set, in the order sprites entered it

  bool TakesPart(int s) const { return sprites[s].image && sprites[s].attached; }
  void Regroup(int s, int32_t group) {
    sprites[s].group = group;
    if (!sprites[s].attached) return;
    const auto at = std::find(members.begin(), members.end(), s);
    if (group == 0 && at != members.end()) members.erase(at);
    if (group != 0 && at == members.end()) members.push_back(s);
  }
  void Close(int s) {
    sprites[s].attached = false;
    sprites[s].image = false;
    const auto at = std::find(members.begin(), members.end(), s);
    if (at != members.end()) members.erase(at);
  }
  bool Overlap(int a, int b) const {
    const Sprite &p = sprites[a], &q = sprites[b];
    return p.x < q.x + q.side && q.x < p.x + p.side && p.y < q.y + q.side && q.y < p.y + p.side;
  }
};

constexpr int32_t kSides[] = {4, 9, 16, 25};

class CollisionOrderTest : public HostTest {
 protected:
  zuno::Options HostOptions() override {
    zuno::Options o;
    o.logCalls = false;
    return o;
  }

  void Open(int count, int32_t spread, uint32_t seed) {
    zuno::Window& w = host().OpenWindow(420, 320);
    field_ = host().AddControl(w, "Blitfield", 0, 0, 400, 300);
    host().OnEvent(field_, "Collision", [this](Ref, Ref s1, Ref s2) { OnPair(s1, s2); });
    host().Show(w);
    for (int32_t side : kSides) {
      pictures_.push_back(host().MakePicture(side, side, 32, [](int32_t, int32_t) {
        return zuno::Rgb{200, 40, 40};
      }));
    }
    std::mt19937 rng(seed);
    spread_ = spread;
    for (int i = 0; i < count; ++i) {
      Model::Sprite s;
      const int k = static_cast<int>(rng() % 4);
      s.side = kSides[k];
      s.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread));
      s.y = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread));
      s.ref = host().Call(field_, "NewSprite", {pictures_[k], s.x, s.y}).ref;
      model_.sprites.push_back(s);
      const int32_t g = groups_[rng() % groups_.size()];
      host().Set(s.ref, "Group", g);
      model_.Regroup(i, g);
    }
  }

  Action RandomAction(std::mt19937& rng, int chaos) const {
    Action a;
    const int roll = static_cast<int>(rng() % 100);
    a.sprite = static_cast<int>(rng() % model_.sprites.size());
    a.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread_));
    a.y = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread_));
    a.group = groups_[rng() % groups_.size()];
    a.picture = static_cast<int>(rng() % 4);
    if (roll >= chaos) return a;
    const Action::Kind kinds[] = {Action::kMoveFirst, Action::kMoveFirst, Action::kMoveOther,
                                  Action::kMoveOther, Action::kRegroup,   Action::kDropImage,
                                  Action::kGiveImage, Action::kClose};
    a.kind = kinds[rng() % 8];
    return a;
  }

  // Applies an action to the model and, when `host` is set, to the field.
  void Apply(const Action& a, int first, bool onHost) {
    Model::Sprite& s = model_.sprites[a.kind == Action::kMoveFirst ? first : a.sprite];
    switch (a.kind) {
      case Action::kNothing:
        return;
      case Action::kMoveFirst:
      case Action::kMoveOther:
        s.x = a.x;
        s.y = a.y;
        if (onHost) {
          host().Set(s.ref, "X", a.x);
          host().Set(s.ref, "Y", a.y);
        }
        return;
      case Action::kRegroup:
        if (onHost) host().Set(s.ref, "Group", a.group);
        model_.Regroup(a.sprite, a.group);
        return;
      case Action::kDropImage:
        if (onHost) host().Set(s.ref, "Image", nullptr);
        if (s.attached) s.image = false;
        return;
      case Action::kGiveImage:
        if (onHost) host().Set(s.ref, "Image", pictures_[a.picture]);
        if (s.attached) {
          s.image = true;
          s.side = kSides[a.picture];
        }
        return;
      case Action::kClose:
        if (onHost) host().Call(s.ref, "Close");
        model_.Close(a.sprite);
        return;
    }
  }

  int IndexOf(Ref ref) const {
    for (size_t i = 0; i < model_.sprites.size(); ++i) {
      if (model_.sprites[i].ref == ref) return static_cast<int>(i);
    }
    return -1;
  }

  void OnPair(Ref s1, Ref s2) {
    seen_.emplace_back(IndexOf(s1), IndexOf(s2));
    if (next_ < actions_.size()) Apply(actions_[next_++], seen_.back().first, true);
  }

  // The pass as a plain pair loop, on the model, with the same actions.
  std::vector<std::pair<int, int>> Reference() {
    std::vector<std::pair<int, int>> pairs;
    const std::vector<int> snapshot = model_.members;
    size_t next = 0;
    for (size_t i = snapshot.size(); i-- > 1;) {
      const int a = snapshot[i];
      const int32_t groupA = model_.sprites[a].group;
      if (groupA == 0 || !model_.TakesPart(a)) continue;
      for (size_t j = i; j-- > 0;) {
        const int b = snapshot[j];
        const int32_t groupB = model_.sprites[b].group;
        if (!model_.TakesPart(b) || groupB == 0) continue;
        if (groupA >= 0 && groupB >= 0 && groupA == groupB) continue;
        if (!model_.Overlap(a, b)) continue;
        pairs.emplace_back(a, b);
        if (next < actions_.size()) Apply(actions_[next++], a, false);
        if (!model_.TakesPart(a)) break;
      }
    }
    return pairs;
  }

  void RunFrames(int frames, int chaos, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE(testing::Message() << "frame " << f);
      // Some sprites move between frames.
      for (size_t i = 0; i < model_.sprites.size(); ++i) {
        if (rng() % 4 != 0) continue;
        Action move;
        move.kind = Action::kMoveOther;
        move.sprite = static_cast<int>(i);
        move.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread_));
        move.y = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread_));
        Apply(move, 0, true);
      }
      actions_.clear();
      for (int k = 0; k < 4000; ++k) actions_.push_back(RandomAction(rng, chaos));
      const Model before = model_;
      seen_.clear();
      next_ = 0;
      host().Call(field_, "Update");
      const Model after = model_;
      model_ = before;
      const std::vector<std::pair<int, int>> want = Reference();
      ASSERT_EQ(seen_, want);
      ASSERT_EQ(model_.members, after.members);
      total_ += seen_.size();
    }
    // A closed sprite that was given an Image holds that picture until it is closed again.
    for (const Model::Sprite& sprite : model_.sprites) host().Call(sprite.ref, "Close");
  }

  Ref field_ = nullptr;
  std::vector<int32_t> groups_ = {1, 2, 3, -1, 0};  // what sprites are given
  std::vector<Ref> pictures_;
  Model model_;
  int32_t spread_ = 1;
  std::vector<Action> actions_;
  size_t next_ = 0;
  std::vector<std::pair<int, int>> seen_;
  size_t total_ = 0;
};

// Crowded: nearly every sprite meets others, handlers run all the time.
TEST_F(CollisionOrderTest, CrowdedFieldWithBusyHandlers) {
  Open(120, 90, 1);
  RunFrames(12, 30, 11);
  EXPECT_GT(total_, 1000u);
}

// Sparse: long stretches without a handler call between the few that change things.
TEST_F(CollisionOrderTest, SparseFieldWithRareHandlers) {
  Open(120, 600, 2);
  RunFrames(25, 60, 12);
  EXPECT_GT(total_, 10u);
}

// More groups than the pass keeps partner lists for, several negative ones among them.
TEST_F(CollisionOrderTest, ManyGroups) {
  groups_ = {1, 2, 3, 4, 5, 6, 7, -1, -2, 0};
  Open(120, 150, 4);
  RunFrames(12, 40, 14);
  EXPECT_GT(total_, 200u);
}

// Every handler call changes something.
TEST_F(CollisionOrderTest, EveryHandlerChangesTheField) {
  Open(90, 200, 3);
  RunFrames(15, 100, 13);
  EXPECT_GT(total_, 100u);
}

}  // namespace
