// The Sprite class: start values, screen positions through the owner's scroll, the picture's
// use, and Close.
#include <climits>

#include "engine_fixture.h"

namespace {

using zuno::Ref;
using zuno::Value;

class SpriteTest : public EngineTest {};

TEST_F(SpriteTest, StartsAtZeroWithoutPicture) {
  Ref s = host().NewInstance("Sprite");
  for (const char* p : {"X", "Y", "Priority", "Group", "ScreenX", "ScreenY"}) {
    EXPECT_EQ(host().Get(s, p), Value(0)) << p;
  }
  EXPECT_EQ(host().Get(s, "Image").ref, nullptr);
  const blitfield::SpriteData* d = Sprite(s);
  EXPECT_EQ(d->instance, s);
  EXPECT_EQ(d->owner, nullptr);
  // A new sprite counts as changed and visible but not as shown yet, so wasVisible is still 0.
  EXPECT_EQ(d->changed, 1);
  EXPECT_EQ(d->visible, 1);
  EXPECT_EQ(d->wasVisible, 0);
}

// A screen position is the world position minus the owner's scroll, and setting one adds the
// scroll back: 130 - 100 = 30 when read, 10 + 100 = 110 when written.
TEST_F(SpriteTest, ScreenPositionsFollowTheOwnersScroll) {
  Ref field = AddField(200, 100);
  host().Set(field, "ScrollX", 100);
  host().Set(field, "ScrollY", 50);
  Ref s = NewSprite(field, nullptr, 130, 60);
  EXPECT_EQ(host().Get(s, "ScreenX"), Value(30));
  EXPECT_EQ(host().Get(s, "ScreenY"), Value(10));
  host().Set(s, "ScreenX", 10);
  host().Set(s, "ScreenY", -10);
  EXPECT_EQ(host().Get(s, "X"), Value(110));
  EXPECT_EQ(host().Get(s, "Y"), Value(40));

  // Far positions wrap like the host's Integer instead of overflowing.
  host().Set(field, "ScrollX", INT_MIN);
  // X is 110, and 110 - INT_MIN is 2^31 + 110, which wraps to INT_MIN + 110.
  EXPECT_EQ(host().Get(s, "ScreenX"), Value(INT_MIN + 110));
  host().Set(s, "X", 0);
  EXPECT_EQ(host().Get(s, "ScreenX"), Value(INT_MIN));
  host().Set(s, "ScreenX", INT_MAX);
  // INT_MAX + INT_MIN is -1, so this sum needs no wrapping.
  EXPECT_EQ(host().Get(s, "X"), Value(-1));

  // Without an owner there is no scroll to apply, so screen and world positions are the same.
  Ref free = host().NewInstance("Sprite");
  host().Set(free, "X", 77);
  EXPECT_EQ(host().Get(free, "ScreenX"), Value(77));
  host().Set(free, "ScreenY", -5);
  EXPECT_EQ(host().Get(free, "Y"), Value(-5));
}

// Images belong to a field's cache, so a free sprite can only hold the picture; Attach then makes
// the image and adds the entry's use.
TEST_F(SpriteTest, AFreeSpriteHoldsItsPictureAndGetsTheImageWhenAttached) {
  Ref field = AddField(200, 100);
  Ref pic = Picture(8, 8);
  const int before = host().Uses(pic);
  Ref s = host().NewInstance("Sprite");
  host().Set(s, "Image", pic);
  EXPECT_EQ(host().Uses(pic), before + 1);
  EXPECT_EQ(Sprite(s)->image, nullptr);
  host().Call(field, "Attach", {s});
  ASSERT_NE(Sprite(s)->image, nullptr);
  EXPECT_EQ(Sprite(s)->image->width, 8);
  EXPECT_EQ(host().Uses(pic), before + 2);  // the sprite's and the cache entry's
}

// Both uses of the picture must go, the sprite's and that of the cache entry it leaves empty.
TEST_F(SpriteTest, ImageNilReturnsTheImageToTheCache) {
  Ref field = AddField(200, 100);
  Ref pic = Picture(8, 8);
  const int before = host().Uses(pic);
  Ref s = NewSprite(field, pic);
  ASSERT_EQ(Field(field)->imageCache.count, 1u);
  host().Set(s, "Image", nullptr);
  EXPECT_EQ(Sprite(s)->image, nullptr);
  EXPECT_EQ(Sprite(s)->picture, nullptr);
  EXPECT_EQ(Field(field)->imageCache.count, 0u);
  EXPECT_EQ(host().Uses(pic), before);
}

TEST_F(SpriteTest, SettingThePictureItShowsKeepsIt) {
  Ref field = AddField(200, 100);
  Ref pic = Picture(8, 8);
  Ref s = NewSprite(field, pic);
  // From here a Set that let go of the old picture before taking the new one would destroy the
  // very picture it was handed.
  host().Release(pic);  // only the sprite and its cache entry hold it now
  Sprite(s)->changed = 0;
  host().Set(s, "Image", pic);
  ASSERT_TRUE(host().Alive(pic));
  EXPECT_EQ(host().Get(s, "Image").ref, pic);
  EXPECT_NE(Sprite(s)->image, nullptr);
  // Setting the same picture still marks the sprite for redrawing.
  EXPECT_EQ(Sprite(s)->changed, 1);
  EXPECT_EQ(host().Uses(pic), 2);
}

TEST_F(SpriteTest, GroupAndPriorityOnAFreeSpriteOnlyStore) {
  Ref s = host().NewInstance("Sprite");
  host().ClearLogs();
  host().Set(s, "Group", 3);
  host().Set(s, "Priority", -7);
  EXPECT_EQ(host().Get(s, "Group"), Value(3));
  EXPECT_EQ(host().Get(s, "Priority"), Value(-7));
  // A free sprite is in no list or collision set, so nothing has to take a use of it.
  EXPECT_EQ(host().CallCount("ZUNOLockObject"), 0);
  EXPECT_EQ(Sprite(s)->changed, 1);
}

// The second round closes a sprite that is closed already and must behave just the same, with the
// lock and unlock balanced.
TEST_F(SpriteTest, CloseOnAFreeSpriteLocksAndUnlocksOnlyTheInstance) {
  Ref s = host().NewInstance("Sprite");
  for (int round = 0; round < 2; ++round) {
    host().ClearLogs();
    host().Call(s, "Close");
    EXPECT_EQ(host().CallCount("ZUNOLockObject"), 1) << round;
    EXPECT_EQ(host().CallCount("ZUNOUnlockObject"), 1) << round;
    EXPECT_EQ(host().Calls().size(), 2u) << round;
    EXPECT_EQ(host().Uses(s), 1);
  }
}

TEST_F(SpriteTest, CloseDetachesAndDropsThePictureOnce) {
  Ref field = AddField(200, 100, /*show=*/false);
  // The handler is added before the window is shown, and the collision set is there afterwards.
  host().OnEvent(field, "Collision", [](Ref, Ref, Ref) {});
  host().Show(LastWindow());
  ASSERT_NE(Field(field)->collisions, nullptr);
  Ref pic = Picture(8, 8);
  const int picUses = host().Uses(pic);
  Ref s = NewSprite(field, pic);
  host().Set(s, "Group", 2);
  // A nonzero group puts an attached sprite into the collision set, which takes a use of its own.
  ASSERT_EQ(Field(field)->collisions->members.count, 1u);
  EXPECT_EQ(host().Uses(s), 3);  // the program's, the list's, the collision set's

  host().Call(s, "Close");
  const blitfield::SpriteData* d = Sprite(s);
  EXPECT_EQ(d->owner, nullptr);
  EXPECT_EQ(d->image, nullptr);
  EXPECT_EQ(d->picture, nullptr);
  EXPECT_TRUE(List(field).empty());
  EXPECT_EQ(Field(field)->collisions->members.count, 0u);
  EXPECT_EQ(Field(field)->imageCache.count, 0u);
  EXPECT_EQ(host().Uses(pic), picUses);
  EXPECT_EQ(host().Uses(s), 1);
  // Close keeps the group, so the later Attach puts the sprite back into the collision set without
  // Group being set again.
  EXPECT_EQ(host().Get(s, "Group"), Value(2));

  // It can be attached again and given a new picture.
  host().Call(field, "Attach", {s});
  // The picture was dropped by Close and has to be given anew, unlike the group.
  host().Set(s, "Image", pic);
  EXPECT_NE(Sprite(s)->image, nullptr);
  EXPECT_EQ(Field(field)->collisions->members.count, 1u);
}

}  // namespace
