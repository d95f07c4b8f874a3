// Properties and methods through the records, in the shapes their declarations give.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Value;

class CallsTest : public FakeTest {};

// Each call goes by the declared types, so a literal such as true or nullptr has to match the
// parameter it stands for. Mix gives every argument its own decimal place, so a swapped or lost
// one shows in the result.
TEST_F(CallsTest, MethodsGetTypedArgumentsAndResults) {
  const Ref t = host().NewInstance("Thing");
  EXPECT_EQ(host().Call(t, "Add", {2, 40}), Value(42));
  // The lower-case name finds Add all the same. The sum is formed in 64 bits and cut to 32, so
  // INT32_MIN - 1 comes out as 2147483647.
  EXPECT_EQ(host().Call(t, "add", {INT32_MIN, -1}).integer, INT32_MAX);  // the fake wraps
  // IsOdd answers with noise above the low byte: only the byte is the Boolean.
  EXPECT_EQ(host().Call(t, "IsOdd", {4}), Value(false));
  EXPECT_EQ(host().Call(t, "IsOdd", {7}), Value(true));
  EXPECT_EQ(host().Call(t, "Invert", {true}), Value(false));
  EXPECT_EQ(host().Call(t, "Invert", {false}), Value(true));
  const Ref p = host().NewPicture(2, 2, 32);
  // 3 * 100, plus 10 for true, plus 1 for a non-null picture, plus 5 * 1000 makes 5311.
  EXPECT_EQ(host().Call(t, "Mix", {3, true, p, 5}).integer, 5311);
  EXPECT_EQ(host().Call(t, "Mix", {3, false, nullptr, 0}).integer, 300);
  EXPECT_EQ(host().Call(t, "Spawn").kind, Value::Kind::kRef);
}

TEST_F(CallsTest, AReferenceResultBelongsToTheProgram) {
  const Ref t = host().NewInstance("Thing");
  const Ref p = host().NewPicture(2, 2, 32);
  EXPECT_EQ(host().Call(t, "Echo", {p}).ref, p);
  // One use came from NewPicture and one from the Lock in Echo; both are the program's to release.
  EXPECT_EQ(host().Uses(p), 2);
  EXPECT_EQ(host().ProgramUses(p), 2);
  const Ref spawned = host().Call(t, "Spawn").ref;
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(host().ClassOf(spawned), "Thing");
  EXPECT_EQ(host().Get(spawned, "Constructed"), Value(1));  // its constructor hook ran
  EXPECT_EQ(host().Uses(spawned), 1);
  // Spawn handed over a single use, so this release is the last and the instance goes.
  host().Release(spawned);
  EXPECT_FALSE(host().Alive(spawned));
}

TEST_F(CallsTest, DirectPropertiesAreTheRecordFieldsAtTheirOffsets) {
  const Ref t = host().NewInstance("Thing");
  uint8_t* record = host().RecordOf(t);
  ASSERT_NE(record, nullptr);
  const zuno::ClassInfo* thing = host().Declarations("Thing");
  // For a property without accessor functions the param word is the field's byte offset in the
  // record. The indexes rely on Count and Flag being the first two rows of the plug-in's property
  // table.
  const size_t count = thing->properties[0].param, flag = thing->properties[1].param;

  host().Set(t, "Count", -123456);
  int32_t n = 0;
  std::memcpy(&n, record + count, sizeof n);
  EXPECT_EQ(n, -123456);
  n = 77;
  std::memcpy(record + count, &n, sizeof n);
  EXPECT_EQ(host().Get(t, "Count"), Value(77));

  host().Set(t, "Flag", true);
  EXPECT_EQ(record[flag], 1);
  record[flag] = 0x80;  // any non-zero byte is true; the neighbours are not read
  EXPECT_EQ(host().Get(t, "Flag"), Value(true));
  record[flag] = 0;
  // The next byte is padding in ThingData, so writing 0xFF there disturbs no other field.
  record[flag + 1] = 0xFF;
  EXPECT_EQ(host().Get(t, "Flag"), Value(false));
}

TEST_F(CallsTest, FunctionAccessorsGetTheirParam) {
  const Ref t = host().NewInstance("Thing");
  host().Set(t, "Scaled", 14);
  EXPECT_EQ(host().Get(t, "Scaled"), Value(42));  // the getter multiplies by its param, 3
  host().Set(t, "Odd", true);
  EXPECT_EQ(host().Get(t, "Odd"), Value(true));  // 0x101: the byte is 1
  host().Set(t, "Odd", false);
  EXPECT_EQ(host().Get(t, "Odd"), Value(false));  // 0x100: the byte is 0
}

// Pic has no getter function, so Get reads the pointer straight from the record, while Set runs
// PicSetter, which moves the uses.
TEST_F(CallsTest, MixedPropertyReadsTheFieldAndWritesThroughTheSetter) {
  const Ref t = host().NewInstance("Thing");
  const Ref p = host().NewPicture(3, 3, 8);
  host().Set(t, "Pic", p);
  EXPECT_EQ(host().Get(t, "Pic"), Value(p));
  EXPECT_EQ(host().Uses(p), 2);  // the setter locked it
  // Setting null makes the setter drop its use of the old picture, which leaves the one from
  // NewPicture.
  host().Set(t, "Pic", nullptr);
  EXPECT_EQ(host().Uses(p), 1);
}

TEST_F(CallsTest, WhatTheDeclarationsDoNotAllowIsRefused) {
  const Ref t = host().NewInstance("Thing");
  const Ref p = host().NewPicture(1, 1, 32);
  EXPECT_THROW(host().Call(t, "Add", {1}), std::invalid_argument);
  // The count is right here, but a Boolean is not converted to an Integer. Setting Count to true
  // below is refused for the same reason.
  EXPECT_THROW(host().Call(t, "Add", {1, true}), std::invalid_argument);
  EXPECT_THROW(host().Call(t, "Echo", {t}), std::invalid_argument);  // a Thing is no Picture
  EXPECT_THROW(host().Call(t, "NoSuchMethod"), std::invalid_argument);
  EXPECT_THROW(host().Get(t, "NoSuchProperty"), std::invalid_argument);
  EXPECT_THROW(host().Set(t, "Count", true), std::invalid_argument);
  EXPECT_THROW(host().Get(p, "Count"), std::invalid_argument);  // not an instance
  EXPECT_THROW(host().Call(nullptr, "Add", {1, 2}), std::invalid_argument);
  EXPECT_THROW(host().NewInstance("Nothing"), std::invalid_argument);
}

TEST_F(CallsTest, ObjectsGoWhenTheirLastUseGoes) {
  const Ref t = host().NewInstance("Thing");
  const Ref p = host().NewPicture(4, 4, 16);
  host().Hold(p);
  EXPECT_EQ(host().Uses(p), 2);
  host().Release(p);
  host().Release(p);
  EXPECT_FALSE(host().Alive(p));
  // A dead reference reports -1, so it can be told from a count.
  EXPECT_EQ(host().Uses(p), -1);
  EXPECT_EQ(host().LiveCount(zuno::ObjectKind::kPicture), 0);
  EXPECT_EQ(host().LiveCount(zuno::ObjectKind::kInstance), 1);
  host().Release(t);
  EXPECT_EQ(host().LiveCount(zuno::ObjectKind::kInstance), 0);
}

}  // namespace
