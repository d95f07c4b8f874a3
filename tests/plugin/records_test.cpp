// The declaration records, word by word, as the host reads them, against the published numbers:
// the offsets the host reads and writes itself, the record sizes, the flags, counts and words.
#include <gtest/gtest.h>

#include <string>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "hostapi/event_records.h"
#include "plugin/published.h"
#include "plugin/records.h"

namespace bf = blitfield;
using zuno::kNoFunction;

namespace {

// Reads the word as the address of a zero-terminated string. A zero word becomes "<zero>", so a
// missing name fails as a readable mismatch instead of a read through null.
std::string Text(RecordWord word) {
  return word == 0 ? std::string("<zero>") : std::string(reinterpret_cast<const char*>(word));
}

// Takes a function of any signature and gives its address as a word, so the tests compare which
// function a record holds without calling it.
template <typename F>
RecordWord Fn(F* f) {
  return reinterpret_cast<RecordWord>(f);
}

// The callers index the result at once, so the word must hold a real address; zero is not caught
// here.
const RecordWord* At(RecordWord word) {
  return reinterpret_cast<const RecordWord*>(word);
}

// The published layout is the 32-bit target's, where a reference takes 4 bytes: Sprite records
// of 56 bytes, Blitfield records of 140. A 64-bit build widens the references, so the Blitfield
// fields after Backdrop lie 4 bytes further on and the records are as large as the engine's.
constexpr bool kPublishedWidths = sizeof(HostRef) == 4;
// Added to the offset of each listed field that lies after the Backdrop reference: 0 with 4-byte
// references, 4 with 8-byte ones, so FrameSpeed is expected at 8 or at 12.
constexpr RecordWord kWider = sizeof(HostRef) - 4;
// With 4-byte references the expected size is a fixed number that does not move when the struct
// changes; with wider ones it follows sizeof.
constexpr RecordWord kSpriteSize = kPublishedWidths ? 56 : sizeof(bf::SpriteData);
constexpr RecordWord kFieldSize = kPublishedWidths ? 140 : sizeof(bf::BlitfieldState);

// The expected words of one property record. With no getter and setter, param is the field's byte
// offset in the instance data; with shared accessors it tells them which value is meant.
struct PropertyRow {
  const char* group;  // null: zero word
  const char* name;
  const char* type;
  RecordWord flags;
  RecordWord getter;
  RecordWord setter;
  RecordWord param;
};

// Compares as many records as there are rows, in the same order, so rows must follow the
// declaration order. The number of rows does not come from the record: the callers check its count
// word separately.
void ExpectProperties(const RecordWord* list, const std::vector<PropertyRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const RecordWord* p = list + i * zuno::property::kWords;
    const PropertyRow& r = rows[i];
    SCOPED_TRACE(r.name);
    // A null group needs its own branch, because comparing a std::string with a null pointer is
    // undefined.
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
    // The words from 7 to the end of the record must be zero, so a value that slipped into a later
    // slot is noticed.
    for (int w = 7; w < zuno::property::kWords; ++w) EXPECT_EQ(p[w], 0u) << "word " << w;
  }
}

TEST(Records, SpriteClassRecord) {
  const RecordWord* c = bf::records::SpriteClass();
  EXPECT_EQ(c[zuno::class_record::kVersion], 6u);
  EXPECT_EQ(Text(c[zuno::class_record::kName]), "Sprite");
  EXPECT_EQ(c[2], 0u);
  EXPECT_EQ(c[zuno::class_record::kDataSize], kSpriteSize);
  EXPECT_EQ(c[zuno::class_record::kConstructor], Fn(SpriteConstructor));
  EXPECT_EQ(c[6], 0u);
  EXPECT_EQ(c[zuno::class_record::kPropertyCount], 7u);
  EXPECT_EQ(c[zuno::class_record::kMethodCount], 1u);
  for (int w = 11; w < zuno::class_record::kWords; ++w) EXPECT_EQ(c[w], 0u) << "word " << w;

  // No offset here needs kWider: Image, the reference, lies at 16, after the other listed fields
  // (X 0, Y 4, Priority 8, Group 12). ScreenX and ScreenY both have param 0 because each has its
  // own getter and setter.
  ExpectProperties(
      At(c[zuno::class_record::kProperties]),
      {
          {nullptr, "Group", "Integer", 0, kNoFunction, Fn(SpriteGroupSetter), 12},
          {nullptr, "Priority", "Integer", 0, kNoFunction, Fn(SpritePrioritySetter), 8},
          {nullptr, "Image", "Picture", 0, kNoFunction, Fn(SpriteImageSetter), 16},
          {nullptr, "Y", "Integer", 0, kNoFunction, kNoFunction, 4},
          {nullptr, "X", "Integer", 0, kNoFunction, kNoFunction, 0},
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
  EXPECT_EQ(c[zuno::control_record::kDataSize], kFieldSize);
  EXPECT_EQ(c[3], 0u);
  EXPECT_EQ(c[4], 188u);
  EXPECT_EQ(c[5], 189u);
  EXPECT_EQ(c[6], 256u);
  EXPECT_EQ(c[7], 192u);
  EXPECT_EQ(c[zuno::control_record::kPropertyCount], 11u);
  EXPECT_EQ(c[zuno::control_record::kMethodCount], 9u);
  EXPECT_EQ(c[zuno::control_record::kEventCount], 3u);
  for (int w = 16; w < zuno::control_record::kWords; ++w) EXPECT_EQ(c[w], 0u) << "word " << w;

  // One getter and one setter serve the four Surface properties and tell them apart by param: 0
  // left, 1 top, 2 width, 3 height. The list order differs from this numbering.
  const RecordWord get = Fn(BlitfieldSurfaceGetter);
  const RecordWord set = Fn(BlitfieldSurfaceSetter);
  // ClickToStop and ClickToClose are two names for one field, so both rows must carry the same
  // offset; only the name and the flags differ.
  const RecordWord clickToStop = 4 + kWider;
  ExpectProperties(
      At(c[zuno::control_record::kProperties]),
      {
          {"Behavior", "FrameSpeed", "Integer", 0, kNoFunction, kNoFunction, 8 + kWider},
          {"Behavior", "ClickToStop", "Boolean", 0, kNoFunction, kNoFunction, clickToStop},
          {"Behavior", "ClickToClose", "Boolean", 2, kNoFunction, kNoFunction, clickToStop},
          {"Appearance", "Backdrop", "Picture", 0, kNoFunction, Fn(BlitfieldBackdropSetter), 0},
          {"Appearance", "Depth", "Integer", 0, kNoFunction, Fn(BlitfieldDepthSetter), 12 + kWider},
          {"Appearance", "SurfaceWidth", "Integer", 0, get, set, 2},
          {"Appearance", "SurfaceHeight", "Integer", 0, get, set, 3},
          {"Appearance", "SurfaceLeft", "Integer", 0, get, set, 0},
          {"Appearance", "SurfaceTop", "Integer", 0, get, set, 1},
          {nullptr, "ScrollY", "Integer", 2, kNoFunction, kNoFunction, 20 + kWider},
          {nullptr, "ScrollX", "Integer", 2, kNoFunction, kNoFunction, 16 + kWider},
      });

  // The rows are in declaration order. Close and Stop lead to the same function, so a change to
  // BlitfieldStopMethod affects both names.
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
  // The table decides how many records are read, and m moves on one record per row. The
  // declaration is added to the function check because two rows share a function.
  for (const auto& expected : methods) {
    EXPECT_EQ(m[zuno::method::kFunction], expected.function) << expected.declaration;
    EXPECT_EQ(m[1], 0u);
    EXPECT_EQ(Text(m[zuno::method::kDeclaration]), expected.declaration);
    m += zuno::method::kWords;
  }

  // The events, in order, are the records the engine names events by.
  const RecordWord* e = At(c[zuno::control_record::kEvents]);
  // Addresses are compared, not contents: the host writes a token into each event record, so the
  // engine must use the very records that the control lists, not equal copies.
  EXPECT_EQ(e, bf::events::PaintTile());
  EXPECT_EQ(e + zuno::event::kWords, bf::events::NextFrame());
  EXPECT_EQ(e + 2 * zuno::event::kWords, bf::events::Collision());
  // The indexes 0, 2 and 4 also pin an event record at two words, with the declaration first.
  EXPECT_EQ(Text(e[0]), "PaintTile(g As Graphics, xpos As Integer, ypos as Integer)");
  EXPECT_EQ(Text(e[2]), "NextFrame()");
  EXPECT_EQ(Text(e[4]), "Collision(s1 as Sprite, s2 as Sprite)");

  const RecordWord* hooks = At(c[zuno::control_record::kHooks]);
  // Each hook word is checked, the empty ones too, so a function in the wrong slot fails twice:
  // where it is missing and where it turned up.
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
  // This test makes no fresh records and resets nothing, so it relies on no host having registered
  // them earlier in the same process.
  EXPECT_EQ(bf::records::SpriteClass()[zuno::class_record::kDataOffset], 0u);
  EXPECT_EQ(bf::records::BlitfieldControl()[zuno::control_record::kDataOffset], 0u);
  EXPECT_EQ(bf::events::PaintTile()[zuno::event::kToken], 0u);
  EXPECT_EQ(bf::events::NextFrame()[zuno::event::kToken], 0u);
  EXPECT_EQ(bf::events::Collision()[zuno::event::kToken], 0u);
}

}  // namespace
