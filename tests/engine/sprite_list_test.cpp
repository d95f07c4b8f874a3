// The sprite list and the image cache: priority order and its tie rules, NewSprite and Attach,
// moving between fields, and images shared by picture.
#include <climits>
#include <vector>

#include "engine_fixture.h"

namespace {

using zuno::Ref;
using zuno::Value;

class SpriteListTest : public EngineTest {
 protected:
  // The priority is set while the sprite is still free, so Attach alone picks the place. Setting
  // it on an attached sprite moves it by other tie rules.
  Ref WithPriority(Ref field, int32_t priority) {
    Ref s = host().NewInstance("Sprite");
    host().Set(s, "Priority", priority);
    host().Call(field, "Attach", {s});
    return s;
  }
};

// A changed sprite moves only as far as the order demands, so where it lands among equals depends
// on the side it comes from. Attaching instead puts it after its equals.
TEST_F(SpriteListTest, PriorityOrderKeepsItsTieRules) {
  Ref field = AddField(200, 100);
  Ref a = WithPriority(field, 1);
  Ref b = WithPriority(field, 2);
  Ref c = WithPriority(field, 2);
  Ref d = WithPriority(field, 3);
  Ref e = WithPriority(field, 2);
  using L = std::vector<Ref>;
  EXPECT_EQ(List(field), (L{a, b, c, e, d}));  // appended after its equals
  host().Set(d, "Priority", 2);
  EXPECT_EQ(List(field), (L{a, b, c, e, d}));  // lowered: after those that had it already
  host().Set(a, "Priority", 2);
  EXPECT_EQ(List(field), (L{a, b, c, e, d}));  // raised: before those that had it already
  // All five priorities are 2 by now, so 3 takes b past c, e and d to the end.
  host().Set(b, "Priority", 3);
  EXPECT_EQ(List(field), (L{a, c, e, d, b}));
  host().Set(d, "Priority", 0);
  EXPECT_EQ(List(field), (L{d, a, c, e, b}));
  host().Set(e, "Priority", 3);  // still between its neighbours: stays
  EXPECT_EQ(List(field), (L{d, a, c, e, b}));
  // 1 fits between d's 0 and a's 2, so c passes only a; the priorities then read 0, 1, 2, 3, 3.
  host().Set(c, "Priority", 1);
  EXPECT_EQ(List(field), (L{d, c, a, e, b}));
}

// NewSprite takes the highest priority in the list plus one, or 0 on an empty field, and stays at
// INT_MAX where one more would overflow.
TEST_F(SpriteListTest, NewSpriteGoesAboveAllOthers) {
  Ref field = AddField(200, 100);
  Ref first = NewSprite(field, nullptr, 5, 6);
  EXPECT_EQ(host().Get(first, "Priority"), Value(0));
  EXPECT_EQ(host().Get(first, "X"), Value(5));
  EXPECT_EQ(host().Get(first, "Y"), Value(6));
  host().Set(first, "Priority", 1);
  WithPriority(field, 5);
  WithPriority(field, 9);
  // The list holds 1, 5 and 9 here, hence the 10.
  Ref top = NewSprite(field, nullptr);
  EXPECT_EQ(host().Get(top, "Priority"), Value(10));
  EXPECT_EQ(List(field).back(), top);

  // At the highest priority there is nothing above: it ties and is drawn after.
  host().Set(top, "Priority", INT_MAX);
  Ref over = NewSprite(field, nullptr);
  EXPECT_EQ(host().Get(over, "Priority"), Value(INT_MAX));
  EXPECT_EQ(List(field).back(), over);
}

// A null picture must not create a cache entry; the image is made once a picture is set on the
// attached sprite.
TEST_F(SpriteListTest, NewSpriteWithoutPictureHasNoImageUntilOneIsSet) {
  Ref field = AddField(200, 100);
  Ref s = NewSprite(field, nullptr);
  EXPECT_EQ(Sprite(s)->owner, Field(field));
  EXPECT_EQ(Sprite(s)->image, nullptr);
  EXPECT_EQ(Field(field)->imageCache.count, 0u);
  host().Set(s, "Image", Picture(4, 4));
  EXPECT_NE(Sprite(s)->image, nullptr);
}

TEST_F(SpriteListTest, NewSpriteAndAttachTakeTheNullPaths) {
  Ref field = AddField(200, 100);
  host().Call(field, "Attach", {nullptr});
  EXPECT_TRUE(List(field).empty());
  // With no instance to be had, NewSprite must return null and leave neither a list entry nor a
  // cached image for the picture it was given.
  host().SetWithheld("PluginNewInstance", true);
  EXPECT_EQ(host().Call(field, "NewSprite", {Picture(4, 4), 0, 0}).ref, nullptr);
  EXPECT_TRUE(List(field).empty());
  EXPECT_EQ(Field(field)->imageCache.count, 0u);
}

// The two sprites tie on purpose: detaching a and attaching it again would put it after b. The
// unchanged use count shows that no extra hold was taken either.
TEST_F(SpriteListTest, AttachingToItsOwnFieldChangesNothing) {
  Ref field = AddField(200, 100);
  Ref a = WithPriority(field, 2);
  Ref b = WithPriority(field, 2);
  const int uses = host().Uses(a);
  host().Call(field, "Attach", {a});
  EXPECT_EQ(List(field), (std::vector<Ref>{a, b}));
  EXPECT_EQ(host().Uses(a), uses);
}

TEST_F(SpriteListTest, AttachMovesASpriteBetweenFields) {
  Ref g = AddField(200, 100);
  Ref f = AddField(200, 100);
  // The depths of f and g differ, so the image cannot simply travel with the sprite; f has to make
  // its own from the picture.
  host().Set(f, "Depth", 16);
  Ref pic = Picture(10, 10);
  Ref s = NewSprite(g, pic, 20, 20);
  Ref under = NewSprite(g, nullptr);
  // Both drawn on g, overlapping.
  for (Ref r : {s, under}) {
    blitfield::SpriteData* d = Sprite(r);
    // The drawn rectangle is written by hand, standing in for a frame that showed both sprites at
    // the same place.
    d->drawnX = 20, d->drawnY = 20, d->drawnWidth = 10, d->drawnHeight = 10;
    d->wasVisible = 1, d->changed = 0;
  }
  Ref other = WithPriority(f, 0);
  const int uses = host().Uses(s);

  host().Call(f, "Attach", {s});
  EXPECT_EQ(List(g), (std::vector<Ref>{under}));
  // The sprite left on g has no picture, so the entry of s was the only one and goes with it.
  EXPECT_EQ(Field(g)->imageCache.count, 0u);
  EXPECT_EQ(Sprite(under)->changed, 1);  // uncovered on g
  // As the first sprite on g, s got priority 0; it ties with the one already on f and goes after
  // it.
  EXPECT_EQ(List(f), (std::vector<Ref>{other, s}));
  EXPECT_EQ(Sprite(s)->owner, Field(f));
  ASSERT_NE(Sprite(s)->image, nullptr);
  EXPECT_EQ(Sprite(s)->image->depth, 16);
  EXPECT_EQ(CacheEntry(f, 0)->image, Sprite(s)->image);
  // The use given up by g's list is balanced by the one f's list takes.
  EXPECT_EQ(host().Uses(s), uses);
}

TEST_F(SpriteListTest, SpritesShowingOnePictureShareOneImage) {
  Ref field = AddField(200, 100);
  Ref pic = Picture(6, 6);
  const int picUses = host().Uses(pic);
  Ref a = NewSprite(field, pic);
  Ref b = NewSprite(field, pic);
  ASSERT_EQ(Field(field)->imageCache.count, 1u);
  // useCount counts the sprites showing the image, while the entry itself holds the picture just
  // once.
  EXPECT_EQ(CacheEntry(field, 0)->useCount, 2);
  EXPECT_EQ(CacheEntry(field, 0)->picture, pic);
  EXPECT_EQ(Sprite(a)->image, Sprite(b)->image);
  EXPECT_EQ(host().Uses(pic), picUses + 3);  // two sprites and the entry

  host().Call(a, "Close");
  ASSERT_EQ(Field(field)->imageCache.count, 1u);
  EXPECT_EQ(CacheEntry(field, 0)->useCount, 1);
  EXPECT_NE(Sprite(b)->image, nullptr);
  host().Call(b, "Close");
  // The last sprite to leave removes the entry, and with it the entry's own hold on the picture.
  EXPECT_EQ(Field(field)->imageCache.count, 0u);
  EXPECT_EQ(host().Uses(pic), picUses);
}

// The cache finds an entry by its picture alone, so a second sprite with the same picture gets the
// 8-bit image even after the field went to 16. Only a picture not yet cached is converted at the
// new depth.
TEST_F(SpriteListTest, ACachedImageKeepsItsDepthAfterADepthChange) {
  Ref field = AddField(200, 100);
  Ref old = Picture(6, 6);
  Ref a = NewSprite(field, old);
  ASSERT_NE(Sprite(a)->image, nullptr);
  EXPECT_EQ(Sprite(a)->image->depth, 8);
  host().Set(field, "Depth", 16);
  Ref b = NewSprite(field, old);
  EXPECT_EQ(Sprite(b)->image, Sprite(a)->image);
  EXPECT_EQ(Sprite(b)->image->depth, 8);
  Ref c = NewSprite(field, Picture(6, 6));
  ASSERT_NE(Sprite(c)->image, nullptr);
  EXPECT_EQ(Sprite(c)->image->depth, 16);
}

// A field that was never shown has no frame buffer to restore, so detaching must cope with the
// null pointer and flag no neighbour.
TEST_F(SpriteListTest, DetachingBeforeTheBuffersExistErasesNothing) {
  Ref field = AddField(200, 100, /*show=*/false);
  ASSERT_EQ(Field(field)->frameBuffer, nullptr);
  Ref a = NewSprite(field, nullptr);
  Ref b = NewSprite(field, nullptr);
  Sprite(b)->wasVisible = 1;
  // Cleared because a new sprite starts with changed at 1, which would hide whether Close set it.
  Sprite(b)->changed = 0;
  Sprite(b)->drawnWidth = Sprite(a)->drawnWidth = 10;
  Sprite(b)->drawnHeight = Sprite(a)->drawnHeight = 10;
  host().Call(a, "Close");
  EXPECT_EQ(Sprite(b)->changed, 0);
  EXPECT_EQ(List(field), (std::vector<Ref>{b}));
}

TEST_F(SpriteListTest, DetachingRestoresTheBackgroundAndFlagsWhatItUncovers) {
  Ref field = AddField(300, 200);
  blitfield::BlitfieldState* st = Field(field);
  ASSERT_NE(st->frameBuffer, nullptr);
  ASSERT_NE(st->tileBuffer, nullptr);
  ASSERT_EQ(st->gridColumns, 3);
  ASSERT_EQ(st->gridRows, 2);
  st->scrollX = 100;  // the view shows world x 100 onwards
  Ref s = NewSprite(field, nullptr);
  Ref touching = NewSprite(field, nullptr);
  Ref overlapped = NewSprite(field, nullptr);
  Ref erasing = NewSprite(field, nullptr);
  auto drawn = [&](Ref r, int32_t x, int32_t y, int32_t w, int32_t h) {
    blitfield::SpriteData* d = Sprite(r);
    d->drawnX = x, d->drawnY = y, d->drawnWidth = w, d->drawnHeight = h;
    d->wasVisible = 1, d->changed = 0;
  };
  drawn(s, 230, 120, 20, 20);  // view (130, 120): cells (1, 0) to (1, 1)
  // Starts at x 250, exactly where s ends (230 + 20), so they share an edge but no pixel.
  drawn(touching, 250, 120, 5, 5);
  // Shares the single pixel (249, 139) with s, the last one of its rectangle.
  drawn(overlapped, 249, 139, 5, 5);
  drawn(erasing, 240, 130, 5, 5);
  // Lies wholly inside s, yet the erase mark keeps it from being flagged.
  Sprite(erasing)->erase = 1;
  const pixels::Surface& frame = st->frameBuffer->Pixels();
  const pixels::Surface& tiles = st->tileBuffer->Pixels();
  // Two different fills tell restored pixels from untouched ones.
  pixels::Fill(frame, 0, 0, frame.width, frame.height, {255, 255, 0});
  pixels::Fill(tiles, 0, 0, tiles.width, tiles.height, {0, 0, 255});
  for (int i = 0; i < 6; ++i) st->gridCells[i] = 0;

  host().Call(s, "Close");
  const auto raw = [](const pixels::Surface& p, int32_t x, int32_t y) {
    return pixels::ReadRaw(p, x, y);
  };
  // Read back from the tile buffer, so the comparison holds whatever raw value the fill colour has
  // there.
  const uint32_t background = raw(tiles, 0, 0);
  // The restored area is x 130 to 149 and y 120 to 139 in view coordinates: its first and last
  // pixels are background, the neighbours at 150 and 129 still the fill.
  EXPECT_EQ(raw(frame, 130, 120), background);
  EXPECT_EQ(raw(frame, 149, 139), background);
  EXPECT_NE(raw(frame, 150, 139), background);
  EXPECT_NE(raw(frame, 129, 120), background);
  // Cells are stored row by row, 3 to a row: column 1 of row 0 is index 1, column 1 of row 1 is
  // index 3 + 1 = 4.
  EXPECT_EQ((std::vector<int>(st->gridCells, st->gridCells + 6)),
            (std::vector<int>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(Sprite(touching)->changed, 0);
  EXPECT_EQ(Sprite(overlapped)->changed, 1);
  EXPECT_EQ(Sprite(erasing)->changed, 0);
  st->scrollX = 0;
}

}  // namespace
