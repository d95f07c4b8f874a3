// Registration: what the host writes into the records and keeps, and the records it refuses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_host.h"

namespace {

using zuno::FaultKind;

// Loads a fake plug-in with LoadFake, whose argument picks a variant that registers wrongly, and
// compares what the host kept with what it reported. Declarations gives the accepted classes and
// controls, and Finish gives the faults for the rest. HasFault looks for one fault of the given
// kind whose text contains the words, so the remaining wording is free to change. These tests have
// no fixture to check the report for them, so a test that cares about it calls Finish itself.
bool HasFault(const zuno::Report& r, FaultKind kind, const std::string& words) {
  for (const zuno::Fault& f : r.faults) {
    if (f.kind == kind && f.text.find(words) != std::string::npos) return true;
  }
  return false;
}

TEST(Registry, WritesOffsetsAndTokensIntoTheRecords) {
  auto host = LoadFake();
  const zuno::ClassInfo* thing = host->Declarations("thing");  // names are case-insensitive
  const zuno::ClassInfo* panel = host->Declarations("Panel");
  ASSERT_NE(thing, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(thing->control);
  EXPECT_TRUE(panel->control);
  for (const zuno::ClassInfo* c : {thing, panel}) {
    EXPECT_NE(c->dataOffset, 0u);
    EXPECT_EQ(c->dataOffset % 16, 0u);
  }
  EXPECT_NE(thing->dataOffset, panel->dataOffset);
  // A class record and a control record each have their own index for the offset word, so each is
  // read with its own constant.
  EXPECT_EQ(thing->record[zuno::class_record::kDataOffset], thing->dataOffset);
  EXPECT_EQ(panel->record[zuno::control_record::kDataOffset], panel->dataOffset);

  ASSERT_EQ(panel->events.size(), 3u);
  // The control record holds the address of its event array as a word. Event i starts at word i *
  // kWords, so the token the host wrote is read from the array itself and compared with the host's
  // copy.
  const auto* events =
      reinterpret_cast<const RecordWord*>(panel->record[zuno::control_record::kEvents]);
  std::set<RecordWord> tokens;
  for (size_t i = 0; i < panel->events.size(); ++i) {
    EXPECT_NE(panel->events[i].token, 0u);
    EXPECT_EQ(events[i * zuno::event::kWords + zuno::event::kToken], panel->events[i].token);
    tokens.insert(panel->events[i].token);
  }
  // A set drops duplicates, so three events leave three entries only if their tokens all differ.
  EXPECT_EQ(tokens.size(), 3u);
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

TEST(Registry, KeepsTheDeclarations) {
  auto host = LoadFake();
  const zuno::ClassInfo* thing = host->Declarations("Thing");
  ASSERT_NE(thing, nullptr);
  ASSERT_EQ(thing->properties.size(), 6u);
  const zuno::PropertyInfo& pic = thing->properties[2];
  EXPECT_EQ(pic.name, "Pic");
  EXPECT_EQ(pic.group, "Appearance");
  EXPECT_EQ(pic.type, "Picture");
  // The two accessors are recorded separately: Pic has a setter function but no getter function.
  EXPECT_FALSE(pic.getterIsFunction);
  EXPECT_TRUE(pic.setterIsFunction);
  EXPECT_EQ(thing->properties[1].flags, 2u);
  EXPECT_EQ(thing->properties[0].group, "");
  EXPECT_EQ(thing->properties[3].param, 3u);
  // The text keeps its mixed "as" and "AS" exactly as declared, while the parsed signature still
  // finds the result type.
  EXPECT_EQ(thing->methods[2].declaration, "Invert(b as Boolean) AS Boolean");
  EXPECT_EQ(thing->methods[2].signature.result, "Boolean");

  const zuno::ClassInfo* panel = host->Declarations("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->controlWords4to7, (std::vector<RecordWord>{188, 189, 256, 192}));
  EXPECT_EQ(panel->hooks.size(), 25u);
  EXPECT_EQ(panel->events[1].declaration, "Pair(a as Thing, b As Thing)");
  EXPECT_EQ(panel->events[1].signature.params[1].type, "Thing");
  // An unknown name yields null, which callers must check before use.
  EXPECT_EQ(host->Declarations("Nothing"), nullptr);
}

TEST(Registry, BadRecordsAreRefusedOrTrimmed) {
  auto host = LoadFake("bad");
  const zuno::ClassInfo* thing = host->Declarations("Thing");
  ASSERT_NE(thing, nullptr);
  // Flag (type "Text", flags 5), Scaled (getter word 0) and Constructed (field beyond the
  // record) are left out, as are the two methods whose declarations do not hold.
  std::set<std::string> properties;
  for (const auto& p : thing->properties) properties.insert(p.name);
  // One bad member costs only itself: six properties less the three refused leaves these, and the
  // class stays registered.
  EXPECT_EQ(properties, (std::set<std::string>{"Count", "Pic", "Odd"}));
  for (const auto& m : thing->methods) {
    EXPECT_NE(m.signature.name, "LeakPicture");
    EXPECT_NE(m.signature.name, "LockDead");
  }
  // A wrong version word refuses the control whole, whereas bad members are only trimmed from
  // Thing.
  EXPECT_EQ(host->Declarations("Panel"), nullptr);  // version 5: refused

  const zuno::Report& r = host->Finish();
  // Flag is wrong in two ways and both are reported, so checking a property goes on after its
  // first fault.
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "type \"Text\"")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "flags 5")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "getter word is zero")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "lies outside")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "does not parse")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "unknown type \"Strange\"")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "word 15 is not zero")) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "Panel: version word is 5")) << r.text;
}

TEST(Registry, AWrongInterfaceVersionIsAFault) {
  auto host = LoadFake("v7");
  const zuno::Report& r = host->Finish();
  // Exactly one fault, and of kind kContract: the call is at fault here, not a record.
  EXPECT_EQ(r.faults.size(), 1u) << r.text;
  EXPECT_TRUE(HasFault(r, FaultKind::kContract, "RegisterPluginVersion(7)")) << r.text;
}

TEST(Registry, AControlThatNamesAClassNotYetRegisteredLosesThoseMembers) {
  auto host = LoadFake("order");
  const zuno::ClassInfo* panel = host->Declarations("Panel");
  ASSERT_NE(panel, nullptr);
  // Types are resolved when the control registers. Of the usual three events Pair is dropped, and
  // it stays dropped although Thing is registered by the time the test looks.
  EXPECT_EQ(panel->events.size(), 2u);  // Pair(a as Thing, ...) is not known yet
  const zuno::Report& r = host->Finish();
  EXPECT_TRUE(HasFault(r, FaultKind::kBadRecord, "unknown type \"Thing\"")) << r.text;
  EXPECT_NE(host->Declarations("Thing"), nullptr);
}

}  // namespace
