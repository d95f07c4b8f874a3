// The declaration records, word by word, as the host reads them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "hostapi/event_records.h"
#include "plugin/published.h"
#include "plugin/records.h"

namespace bf = blitfield;
using zuno::kNoFunction;

namespace {

std::string Text(RecordWord word) {
  return word == 0 ? std::string("<zero>") : std::string(reinterpret_cast<const char*>(word));
}

template <typename F>
RecordWord Fn(F* f) {
  return reinterpret_cast<RecordWord>(f);
}

const RecordWord* At(RecordWord word) {
  return reinterpret_cast<const RecordWord*>(word);
}

struct PropertyRow {
  const char* group;  // null: zero word
  const char* name;
  const char* type;
  RecordWord flags;
  RecordWord getter;
  RecordWord setter;
  RecordWord param;
};

void ExpectProperties(const RecordWord* list, const std::vector<PropertyRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const RecordWord* p = list + i * zuno::property::kWords;
    const PropertyRow& r = rows[i];
    SCOPED_TRACE(r.name);
    if (r.group == nullptr) {
      EXPECT_EQ(p[zuno::property::kGroupName], 0u);
    } else {
      EXPECT_EQ(Text(p[zuno::property::kGroupName]), r.group);
    }
    EXPECT_EQ(Text(p[zuno::property::kName]), r.name);
    EXPECT_EQ(Text(p[zuno::property::kType]), r.type);
    EXPECT_EQ(p[zuno::property::kFlags], r.flags);
    EXPECT_EQ(p[zuno::property::kGetter], r.getter);
    EXPECT_EQ(p[zuno::property::kSetter], r.setter);
    EXPECT_EQ(p[zuno::property::kParam], r.param);
    for (int w = 7; w < zuno::property::kWords; ++w) EXPECT_EQ(p[w], 0u) << "word " << w;
  }
}

TEST(Records, SpriteClassRecord) {
  const RecordWord* c = bf::records::SpriteClass();
  EXPECT_EQ(c[zuno::class_record::kVersion], 6u);
  EXPECT_EQ(Text(c[zuno::class_record::kName]), "Sprite");
  EXPECT_EQ(c[2], 0u);
  EXPECT_EQ(c[zuno::class_record::kDataSize], sizeof(bf::SpriteData));
  EXPECT_EQ(c[zuno::class_record::kConstructor], Fn(SpriteConstructor));
  EXPECT_EQ(c[6], 0u);
  EXPECT_EQ(c[zuno::class_record::kPropertyCount], 7u);
  EXPECT_EQ(c[zuno::class_record::kMethodCount], 1u);
  for (int w = 11; w < zuno::class_record::kWords; ++w) EXPECT_EQ(c[w], 0u) << "word " << w;

  ExpectProperties(
      At(c[zuno::class_record::kProperties]),
      {
          {nullptr, "Group", "Integer", 0, kNoFunction, Fn(SpriteGroupSetter),
           offsetof(bf::SpriteData, group)},
          {nullptr, "Priority", "Integer", 0, kNoFunction, Fn(SpritePrioritySetter),
           offsetof(bf::SpriteData, priority)},
          {nullptr, "Image", "Picture", 0, kNoFunction, Fn(SpriteImageSetter),
           offsetof(bf::SpriteData, picture)},
          {nullptr, "Y", "Integer", 0, kNoFunction, kNoFunction, offsetof(bf::SpriteData, y)},
          {nullptr, "X", "Integer", 0, kNoFunction, kNoFunction, offsetof(bf::SpriteData, x)},
          {nullptr, "ScreenY", "Integer", 0, Fn(SpriteScreenYGetter), Fn(SpriteScreenYSetter), 0},
          {nullptr, "ScreenX", "Integer", 0, Fn(SpriteScreenXGetter), Fn(SpriteScreenXSetter), 0},
      });

  const RecordWord* m = At(c[zuno::class_record::kMethods]);
  EXPECT_EQ(m[zuno::method::kFunction], Fn(SpriteCloseMethod));
  EXPECT_EQ(m[1], 0u);
  EXPECT_EQ(Text(m[zuno::method::kDeclaration]), "Close");
}

TEST(Records, BlitfieldControlRecord) {
  const RecordWord* c = bf::records::BlitfieldControl();
  EXPECT_EQ(c[zuno::control_record::kVersion], 6u);
  EXPECT_EQ(Text(c[zuno::control_record::kName]), "Blitfield");
  EXPECT_EQ(c[zuno::control_record::kDataSize], sizeof(bf::BlitfieldState));
  EXPECT_EQ(c[3], 0u);
  EXPECT_EQ(c[4], 188u);
  EXPECT_EQ(c[5], 189u);
  EXPECT_EQ(c[6], 256u);
  EXPECT_EQ(c[7], 192u);
  EXPECT_EQ(c[zuno::control_record::kPropertyCount], 11u);
  EXPECT_EQ(c[zuno::control_record::kMethodCount], 9u);
  EXPECT_EQ(c[zuno::control_record::kEventCount], 3u);
  for (int w = 16; w < zuno::control_record::kWords; ++w) EXPECT_EQ(c[w], 0u) << "word " << w;

  const RecordWord get = Fn(BlitfieldSurfaceGetter);
  const RecordWord set = Fn(BlitfieldSurfaceSetter);
  const RecordWord clickToStop = offsetof(bf::BlitfieldState, clickToStop);
  ExpectProperties(
      At(c[zuno::control_record::kProperties]),
      {
          {"Behavior", "FrameSpeed", "Integer", 0, kNoFunction, kNoFunction,
           offsetof(bf::BlitfieldState, frameSpeed)},
          {"Behavior", "ClickToStop", "Boolean", 0, kNoFunction, kNoFunction, clickToStop},
          {"Behavior", "ClickToClose", "Boolean", 2, kNoFunction, kNoFunction, clickToStop},
          {"Appearance", "Backdrop", "Picture", 0, kNoFunction, Fn(BlitfieldBackdropSetter),
           offsetof(bf::BlitfieldState, backdrop)},
          {"Appearance", "Depth", "Integer", 0, kNoFunction, Fn(BlitfieldDepthSetter),
           offsetof(bf::BlitfieldState, depth)},
          {"Appearance", "SurfaceWidth", "Integer", 0, get, set, 2},
          {"Appearance", "SurfaceHeight", "Integer", 0, get, set, 3},
          {"Appearance", "SurfaceLeft", "Integer", 0, get, set, 0},
          {"Appearance", "SurfaceTop", "Integer", 0, get, set, 1},
          {nullptr, "ScrollY", "Integer", 2, kNoFunction, kNoFunction,
           offsetof(bf::BlitfieldState, scrollY)},
          {nullptr, "ScrollX", "Integer", 2, kNoFunction, kNoFunction,
           offsetof(bf::BlitfieldState, scrollX)},
      });

  const struct {
    RecordWord function;
    const char* declaration;
  } methods[] = {
      {Fn(BlitfieldRunMethod), "Run"},
      {Fn(BlitfieldStopMethod), "Close"},
      {Fn(BlitfieldStopMethod), "Stop"},
      {Fn(BlitfieldNewSpriteMethod),
       "NewSprite(Image as Picture, X as Integer, Y as Integer) as Sprite"},
      {Fn(BlitfieldAttachMethod), "Attach(s as Sprite)"},
      {Fn(BlitfieldKeyTestMethod), "KeyTest(KeyCode as Integer) as Boolean"},
      {Fn(BlitfieldScrollMethod), "Scroll(dx as Integer, dy as Integer)"},
      {Fn(BlitfieldUpdateMethod), "Update"},
      {Fn(BlitfieldPaintTileMethod), "PaintTile(XPos as Integer, YPos as Integer)"},
  };
  const RecordWord* m = At(c[zuno::control_record::kMethods]);
  for (const auto& expected : methods) {
    EXPECT_EQ(m[zuno::method::kFunction], expected.function) << expected.declaration;
    EXPECT_EQ(m[1], 0u);
    EXPECT_EQ(Text(m[zuno::method::kDeclaration]), expected.declaration);
    m += zuno::method::kWords;
  }

  // The events, in order, are the records the engine names events by.
  const RecordWord* e = At(c[zuno::control_record::kEvents]);
  EXPECT_EQ(e, bf::events::PaintTile());
  EXPECT_EQ(e + zuno::event::kWords, bf::events::NextFrame());
  EXPECT_EQ(e + 2 * zuno::event::kWords, bf::events::Collision());
  EXPECT_EQ(Text(e[0]), "PaintTile(g As Graphics, xpos As Integer, ypos as Integer)");
  EXPECT_EQ(Text(e[2]), "NextFrame()");
  EXPECT_EQ(Text(e[4]), "Collision(s1 as Sprite, s2 as Sprite)");

  const RecordWord* hooks = At(c[zuno::control_record::kHooks]);
  for (int w = 0; w < zuno::hook::kWords; ++w) {
    RecordWord expected = 0;
    if (w == 0) expected = Fn(BlitfieldConstructor);
    if (w == 2) expected = Fn(BlitfieldRedraw);
    if (w == 9) expected = Fn(BlitfieldOpen);
    if (w == 10) expected = Fn(BlitfieldClose);
    EXPECT_EQ(hooks[w], expected) << "hook word " << w;
  }
}

// Before registration the host has written nothing.
TEST(Records, HostWrittenWordsStartAtZero) {
  EXPECT_EQ(bf::records::SpriteClass()[zuno::class_record::kDataOffset], 0u);
  EXPECT_EQ(bf::records::BlitfieldControl()[zuno::control_record::kDataOffset], 0u);
  EXPECT_EQ(bf::events::PaintTile()[zuno::event::kToken], 0u);
  EXPECT_EQ(bf::events::NextFrame()[zuno::event::kToken], 0u);
  EXPECT_EQ(bf::events::Collision()[zuno::event::kToken], 0u);
}

}  // namespace
