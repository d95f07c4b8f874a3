// The host-entry wrappers of the library's core: lookup on first use, caching, the fallbacks
// of a host without the entry, and the record lookups inside instances.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "fake_host.h"
#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "hostapi/host_entry_cache.h"
#include "plugin/record_lookup.h"
#include "plugin/records.h"

namespace bf = blitfield;
namespace host = blitfield::host;

namespace {

// The resolver and the cached addresses are shared by the whole process, so they are cleared
// before and after each test. Otherwise an address found in one test would hide a missing lookup
// in the next.
class HostEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bf::ForgetHostEntries();
    // Has to follow ForgetHostEntries, which drops the resolver along with the cached addresses.
    bf::SetResolver(&FakeHost::Resolve);
  }
  void TearDown() override { bf::ForgetHostEntries(); }

  FakeHost fake_;
};

// One row per wrapper. The std::function hides the differing signatures and discards the result,
// so that the tests can loop over all of them.
struct WrapperCase {
  const char* name;
  std::function<void()> call;
  std::string expectedCall;  // the entry call the wrapper makes, as the fake logs it
};

// The token is word 1, hence 0x1234 in the expected call. At namespace scope the lambdas can use
// the record without capturing it.
RecordWord gEventRecord[2] = {0, 0x1234};

std::vector<WrapperCase> AllWrappers() {
  // These are static because the lambdas run after this function has returned. It also lets them
  // use the variables without a capture.
  static HostRect rect{};
  static int32_t description[zuno::kDescriptionWords] = {};
  static RecordWord record[4] = {0, reinterpret_cast<RecordWord>("Thing")};
  return {
      {"ZUNOinRuntime", [] { host::ZUNOinRuntime(); }, "ZUNOinRuntime()"},
      {"PluginRegisterClass", [] { host::PluginRegisterClass(record); },
       "PluginRegisterClass(Thing)"},
      {"PluginRegisterControl", [] { host::PluginRegisterControl(record); },
       "PluginRegisterControl(Thing)"},
      {"ZUNOLockObject", [] { host::ZUNOLockObject(FakeRef(7)); }, "ZUNOLockObject(0x1007)"},
      {"ZUNOUnlockObject", [] { host::ZUNOUnlockObject(FakeRef(7)); }, "ZUNOUnlockObject(0x1007)"},
      {"PluginNewInstance", [] { host::PluginNewInstance("Sprite"); }, "PluginNewInstance(Sprite)"},
      {"GetEventInstance", [] { host::GetEventInstance(FakeRef(8), gEventRecord); },
       "GetEventInstance(0x1008, 0x1234)"},
      {"GetControlBounds", [] { host::GetControlBounds(FakeRef(8), &rect); },
       "GetControlBounds(0x1008)"},
      {"ctlPosSetter", [] { host::ctlPosSetter(FakeRef(8), 3, -5); },
       "ctlPosSetter(0x1008, 3, -5)"},
      {"ZUNOGetControlGraphics", [] { host::ZUNOGetControlGraphics(FakeRef(8)); },
       "ZUNOGetControlGraphics(0x1008)"},
      {"ZUNOGraphicsDC", [] { host::ZUNOGraphicsDC(FakeRef(9)); }, "ZUNOGraphicsDC(0x1009)"},
      {"lockPictureDescription", [] { host::lockPictureDescription(FakeRef(9), description); },
       "lockPictureDescription(0x1009)"},
      {"unlockPictureDescription", [] { host::unlockPictureDescription(FakeRef(9)); },
       "unlockPictureDescription(0x1009)"},
      {"drawPicturePrimitive",
       [] {
         // The fields are in the order top, left, bottom, right, which is also the order the fake
         // prints.
         HostRect r{1, 2, 3, 4};
         host::drawPicturePrimitive(FakeRef(3), FakeRef(9), &r, 0);
       },
       "drawPicturePrimitive(0x1003, 0x1009, {1, 2, 3, 4}, 0)"},
      {"newPicture", [] { host::newPicture(64, 64, 16); }, "newPicture(64, 64, 16)"},
      {"pluginPictureGraphicsGetter", [] { host::pluginPictureGraphicsGetter(FakeRef(9)); },
       "pluginPictureGraphicsGetter(0x1009)"},
  };
}

TEST_F(HostEntriesTest, EachNameReachesTheResolverOnceAtItsWrappersFirstCall) {
  const std::vector<WrapperCase> wrappers = AllWrappers();
  // RegisterPluginVersion has no row here. An entry added to the list fails this check until it
  // gets a row of its own.
  ASSERT_EQ(wrappers.size(), zuno::host_entry::kCount - 1u) << "every entry but the version";
  for (const WrapperCase& w : wrappers) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(fake_.LookupCount(w.name), 0) << "looked up before its first call";
    // Cleared so that the comparison below sees this wrapper's lines alone. Lookups made too early
    // by a previous wrapper would already have failed its own comparison.
    fake_.log.clear();
    w.call();
    w.call();
    // Two calls must log one lookup and two entry calls. A wrapper that did not keep the address
    // would log a second lookup between them.
    EXPECT_EQ(fake_.log, (std::vector<std::string>{std::string("lookup ") + w.name, w.expectedCall,
                                                   w.expectedCall}));
  }
}

TEST_F(HostEntriesTest, MissingEntriesGiveTheirFallbackAndAreAskedForAgain) {
  // Each wrapper's entry is refused from here on, so the results below come from the wrappers
  // themselves.
  for (const WrapperCase& w : AllWrappers()) fake_.withheld.insert(w.name);

  EXPECT_FALSE(host::ZUNOinRuntime());
  EXPECT_EQ(host::PluginNewInstance("Sprite"), nullptr);
  EXPECT_EQ(host::GetEventInstance(FakeRef(8), gEventRecord), nullptr);
  EXPECT_EQ(host::ZUNOGetControlGraphics(FakeRef(8)), nullptr);
  EXPECT_EQ(host::ZUNOGraphicsDC(FakeRef(8)), nullptr);
  EXPECT_EQ(host::newPicture(64, 64, 8), nullptr);
  EXPECT_EQ(host::pluginPictureGraphicsGetter(FakeRef(8)), nullptr);

  // Starts nonzero so that leaving it untouched would be noticed. The OR is 0 only if all four
  // sides are.
  HostRect rect{5, 6, 7, 8};
  host::GetControlBounds(FakeRef(8), &rect);
  EXPECT_EQ(rect.top | rect.left | rect.bottom | rect.right, 0);

  // Distinct values show which words were written: width and height become 0, while words 0 and 4
  // keep 1 and 5.
  int32_t description[zuno::kDescriptionWords] = {1, 2, 3, 4, 5, 6, 7, 8};
  host::lockPictureDescription(FakeRef(9), description);
  EXPECT_EQ(description[zuno::kDescriptionWidth], 0);
  EXPECT_EQ(description[zuno::kDescriptionHeight], 0);
  EXPECT_EQ(description[0], 1) << "only width and height are set";
  EXPECT_EQ(description[4], 5);

  // Nothing was called, and every call asked again.
  for (const WrapperCase& w : AllWrappers()) {
    w.call();
    EXPECT_EQ(fake_.CallCount(w.name), 0) << w.name;
  }
  // ZUNOinRuntime and GetControlBounds were called once directly and once in the loop,
  // drawPicturePrimitive only in the loop. A failed lookup is therefore not remembered.
  EXPECT_EQ(fake_.LookupCount("ZUNOinRuntime"), 2);
  EXPECT_EQ(fake_.LookupCount("GetControlBounds"), 2);
  EXPECT_EQ(fake_.LookupCount("drawPicturePrimitive"), 1);
}

TEST_F(HostEntriesTest, AWithheldGetEventInstanceIsLookedUpAtEveryQuery) {
  fake_.withheld.insert("GetEventInstance");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(host::GetEventInstance(FakeRef(8), bf::events::NextFrame()), nullptr);
  }
  // Three queries cost three lookups, since a null answer is not cached.
  EXPECT_EQ(fake_.LookupCount("GetEventInstance"), 3);

  // Once the host answers, the address is kept.
  fake_.withheld.clear();
  EXPECT_NE(host::GetEventInstance(FakeRef(8), bf::events::NextFrame()), nullptr);
  EXPECT_NE(host::GetEventInstance(FakeRef(8), bf::events::NextFrame()), nullptr);
  // The first successful query makes the fourth lookup and the second uses the kept address. Only
  // these two reached the entry, so the call count is 2.
  EXPECT_EQ(fake_.LookupCount("GetEventInstance"), 4);
  EXPECT_EQ(fake_.CallCount("GetEventInstance"), 2);
}

TEST_F(HostEntriesTest, AWithheldZUNOinRuntimeMeansDesignTime) {
  fake_.withheld.insert("ZUNOinRuntime");
  EXPECT_FALSE(host::ZUNOinRuntime());
  // The same test can go on with the entry present because the earlier refusal was not cached.
  fake_.withheld.clear();
  fake_.runtime = true;
  EXPECT_TRUE(host::ZUNOinRuntime());
  // What is cached is the entry's address, not its answer, so a change of the host's state shows
  // at the next call.
  fake_.runtime = false;
  EXPECT_FALSE(host::ZUNOinRuntime());
}

TEST_F(HostEntriesTest, GetEventInstancePassesTheRecordsTokenWord) {
  RecordWord* record = const_cast<RecordWord*>(bf::events::Collision());
  // The record is shared by every test in the process, so its token is put back after the call.
  const RecordWord saved = record[zuno::event::kToken];
  // A value set just before the call shows that the wrapper reads the token from the record each
  // time and passes the word itself, not the record's address.
  record[zuno::event::kToken] = 0xBEEF;
  host::GetEventInstance(FakeRef(8), bf::events::Collision());
  record[zuno::event::kToken] = saved;
  EXPECT_EQ(fake_.log.back(), "GetEventInstance(0x1008, 0xbeef)");
}

TEST_F(HostEntriesTest, WithoutAResolverEverythingFallsBack) {
  // Removes the resolver installed by SetUp. The empty log at the end confirms that the fake was
  // not reached.
  bf::ForgetHostEntries();
  EXPECT_FALSE(host::ZUNOinRuntime());
  EXPECT_EQ(host::newPicture(1, 1, 8), nullptr);
  HostRect rect{5, 6, 7, 8};
  host::GetControlBounds(FakeRef(8), &rect);
  EXPECT_EQ(rect.right, 0);
  EXPECT_TRUE(fake_.log.empty());
}

// The record lookups add the dataOffset the host wrote into each class's record.
TEST(RecordLookups, EachInstanceGetsTheRecordInsideItself) {
  RecordWord* spriteClass = bf::records::SpriteClass();
  RecordWord* control = bf::records::BlitfieldControl();
  // The test plays the host's part by writing the offsets into the shared class records, so the
  // old values are saved and restored at the end.
  const RecordWord savedSprite = spriteClass[zuno::class_record::kDataOffset];
  const RecordWord savedControl = control[zuno::control_record::kDataOffset];
  // The two offsets differ, so a lookup that used the other class's record would give the wrong
  // address.
  spriteClass[zuno::class_record::kDataOffset] = 24;
  control[zuno::control_record::kDataOffset] = 40;

  // With the buffers aligned to 16, offsets 24 and 40 both land on multiples of 8, which suits
  // pointer-sized fields. The zero fill is what makes x of b read 0 after x of a is set to 7.
  alignas(16) unsigned char a[512] = {};
  alignas(16) unsigned char b[512] = {};
  HostRef ra = reinterpret_cast<HostRef>(a);
  HostRef rb = reinterpret_cast<HostRef>(b);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(bf::SpriteDataOf(ra)), a + 24);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(bf::SpriteDataOf(rb)), b + 24);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(bf::BlitfieldStateOf(ra)), a + 40);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(bf::BlitfieldStateOf(rb)), b + 40);
  bf::SpriteDataOf(ra)->x = 7;
  EXPECT_EQ(bf::SpriteDataOf(rb)->x, 0);

  spriteClass[zuno::class_record::kDataOffset] = savedSprite;
  control[zuno::control_record::kDataOffset] = savedControl;
}

}  // namespace
