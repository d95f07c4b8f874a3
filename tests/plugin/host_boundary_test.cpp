// The boundary as the host emulator sees it: what loading looks up and calls, and the
// properties the host reads and writes itself through the records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class BoundaryTest : public HostTest {
 protected:
  // The offset of a directly accessed property inside the library's record.
  size_t Param(const char* className, const char* property) {
    // className must be a class the library has registered, since the result is dereferenced
    // directly.
    const zuno::ClassInfo* info = host().Declarations(className);
    for (const zuno::PropertyInfo& p : info->properties) {
      if (p.name == property) return p.param;
    }
    // ADD_FAILURE records the failure without stopping the test, so the caller goes on with offset
    // 0.
    ADD_FAILURE() << "no property " << property;
    return 0;
  }
};

TEST_F(BoundaryTest, LoadingLooksUpOnlyTheVersionAndRegistrationEntries) {
  // Equality of the whole list shows that loading asks for nothing else. The other entries are
  // left to be looked up when they are first needed.
  EXPECT_EQ(host().Lookups(),
            (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterClass",
                                      "PluginRegisterControl"}));
  // Fatal, because the next line indexes the list. The same holds for the size checks on events
  // and parameters below.
  ASSERT_GE(host().Calls().size(), 3u);
  EXPECT_EQ(host().Calls()[0], "RegisterPluginVersion(6)");
  EXPECT_EQ(host().CallCount("PluginRegisterClass"), 1);
  EXPECT_EQ(host().CallCount("PluginRegisterControl"), 1);
  const zuno::ClassInfo* sprite = host().Declarations("Sprite");
  const zuno::ClassInfo* field = host().Declarations("Blitfield");
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(sprite->control);
  EXPECT_TRUE(field->control);
  EXPECT_NE(sprite->dataOffset, 0u);
  EXPECT_NE(field->dataOffset, 0u);
  ASSERT_EQ(field->events.size(), 3u);
  // The PaintTile event's parameters, as the host parsed them.
  const zuno::Signature& paint = field->events[0].signature;
  EXPECT_EQ(paint.name, "PaintTile");
  ASSERT_EQ(paint.params.size(), 3u);
  EXPECT_EQ(paint.params[0].name, "g");
  EXPECT_EQ(paint.params[0].type, "Graphics");
  EXPECT_EQ(paint.params[2].name, "ypos");
  EXPECT_EQ(paint.params[2].type, "Integer");
  for (const zuno::EventInfo& e : field->events) EXPECT_NE(e.token, 0u) << e.declaration;
}

TEST_F(BoundaryTest, EachInstanceHasItsOwnRecord) {
  zuno::Ref a = host().NewInstance("Sprite");
  zuno::Ref b = host().NewInstance("Sprite");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  const zuno::ClassInfo* sprite = host().Declarations("Sprite");
  // The offset belongs to the class and is the same for both objects, so the two records differ
  // only through the instance address.
  EXPECT_EQ(host().RecordOf(a), reinterpret_cast<uint8_t*>(a) + sprite->dataOffset);
  EXPECT_EQ(host().RecordOf(b), reinterpret_cast<uint8_t*>(b) + sprite->dataOffset);
  host().Set(a, "X", 11);
  host().Set(a, "Y", -12);
  host().Set(b, "X", 21);
  EXPECT_EQ(host().Get(a, "X"), zuno::Value(11));
  EXPECT_EQ(host().Get(a, "Y"), zuno::Value(-12));
  EXPECT_EQ(host().Get(b, "X"), zuno::Value(21));
  // Y of b was never set. It reads 0 although a holds -12, so neither the write to a nor the one
  // to b's X reached it.
  EXPECT_EQ(host().Get(b, "Y"), zuno::Value(0));
  int32_t x = 0;
  // Reads the bytes themselves, so the test does not depend on Get and Set merely agreeing with
  // each other. memcpy avoids assuming the alignment of the field.
  std::memcpy(&x, host().RecordOf(b) + Param("Sprite", "X"), sizeof x);
  EXPECT_EQ(x, 21);
}

TEST_F(BoundaryTest, ClickToStopAndClickToCloseAreOneByte) {
  zuno::Window& window = host().OpenWindow(100, 100);
  zuno::Ref field = host().AddControl(window, "Blitfield", 0, 0, 64, 64);
  uint8_t* record = host().RecordOf(field);
  const size_t offset = Param("Blitfield", "ClickToStop");
  // Both names are declared with the same offset, so they are two views of one flag: a value set
  // through one is read back through the other.
  EXPECT_EQ(Param("Blitfield", "ClickToClose"), offset);
  uint8_t around[8];
  // A snapshot of the eight bytes behind the flag, compared at the end. A wider store that changed
  // any of them would show up there.
  std::memcpy(around, record + offset + 1, sizeof around);

  host().Set(field, "ClickToClose", true);
  // True has to be stored as exactly 1, not just as some nonzero value.
  EXPECT_EQ(record[offset], 1);
  EXPECT_EQ(host().Get(field, "ClickToStop"), zuno::Value(true));
  host().Set(field, "ClickToStop", false);
  EXPECT_EQ(host().Get(field, "ClickToClose"), zuno::Value(false));
  EXPECT_EQ(std::memcmp(around, record + offset + 1, sizeof around), 0)
      << "only one byte is written";
}

// These are read straight from the field, whatever their setters do.
TEST_F(BoundaryTest, MixedPropertiesAreReadFromTheirFields) {
  zuno::Ref sprite = host().NewInstance("Sprite");
  uint8_t* data = host().RecordOf(sprite);
  const int32_t group = -3, priority = 77;
  // The values go straight into the record without a setter. Get can return them only if it reads
  // the same field.
  std::memcpy(data + Param("Sprite", "Group"), &group, sizeof group);
  std::memcpy(data + Param("Sprite", "Priority"), &priority, sizeof priority);
  EXPECT_EQ(host().Get(sprite, "Group"), zuno::Value(group));
  EXPECT_EQ(host().Get(sprite, "Priority"), zuno::Value(priority));
  EXPECT_EQ(host().Get(sprite, "Image"), zuno::Value(nullptr));

  zuno::Window& window = host().OpenWindow(100, 100);
  zuno::Ref field = host().AddControl(window, "Blitfield", 0, 0, 64, 64);
  uint8_t* state = host().RecordOf(field);
  const int32_t depth = 16;
  std::memcpy(state + Param("Blitfield", "Depth"), &depth, sizeof depth);
  EXPECT_EQ(host().Get(field, "Depth"), zuno::Value(depth));
  EXPECT_EQ(host().Get(field, "Backdrop"), zuno::Value(nullptr));
  // The count covers the whole test, including the creation of the sprite and the control, so none
  // of these steps may lock an object.
  EXPECT_EQ(host().CallCount("ZUNOLockObject"), 0) << "reading takes no use";
}

// The host passes each accessor the param of its record; the functions themselves select by it
// (Surface) or do not look at it (ScreenX, ScreenY).
TEST_F(BoundaryTest, AccessorFunctionsTakeTheirParamAsDeclared) {
  zuno::Window& window = host().OpenWindow(100, 100);
  zuno::Ref field = host().AddControl(window, "Blitfield", 7, -9, 64, 48);
  // Finds the address of a property's getter or setter as the library declared it. The lambda's
  // return type is deduced, so the failure path has to return a RecordWord as well.
  const auto function = [&](const char* className, const char* property, bool getter) {
    for (const zuno::PropertyInfo& p : host().Declarations(className)->properties) {
      if (p.name == property) return getter ? p.getter : p.setter;
    }
    ADD_FAILURE() << "no property " << property;
    return RecordWord{0};
  };
  // One getter is enough for the whole table, because the param and not the property name selects
  // the value.
  const auto surface = reinterpret_cast<IntegerGetterFn>(function("Blitfield", "SurfaceTop", true));
  const struct {
    int32_t param, value;
  } reads[] = {{0, 7}, {1, -9}, {2, 64}, {3, 48}, {4, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (const auto& r : reads) EXPECT_EQ(surface(field, r.param), r.value) << r.param;

  zuno::Ref sprite = host().NewInstance("Sprite");
  const auto screenX = reinterpret_cast<IntegerGetterFn>(function("Sprite", "ScreenX", true));
  const auto setScreenY = reinterpret_cast<IntegerSetterFn>(function("Sprite", "ScreenY", false));
  host().Set(sprite, "X", 41);
  for (int32_t param : {0, 1, 3, -7, INT32_MAX}) {
    EXPECT_EQ(screenX(sprite, param), 41) << param;
    // The stored value differs from the param for all but 0, so a setter that stored its param
    // would be caught. Division truncates toward zero: 3 stores 1 and -7 stores -3.
    setScreenY(sprite, param, param / 2);
    EXPECT_EQ(host().Get(sprite, "Y"), zuno::Value(param / 2)) << param;
  }
}

class WithoutEventsTest : public HostTest {
 protected:
  zuno::Options HostOptions() override {
    zuno::Options options;
    // The resolver answers null for this name, so the library has no way to ask for an event's
    // handler.
    options.withheld = {"GetEventInstance"};
    return options;
  }
};

TEST_F(WithoutEventsTest, NoHandlerIsEverCalled) {
  zuno::Window& window = host().OpenWindow(100, 100);
  zuno::Ref field = host().AddControl(window, "Blitfield", 0, 0, 64, 64);
  // The handler is registered with the host all the same. It fails the test itself if it runs,
  // independently of the event count checked below.
  host().OnEvent(field, "NextFrame", [](zuno::Ref) { ADD_FAILURE() << "NextFrame ran"; });
  host().Show(window);
  for (int i = 0; i < 3; ++i) host().Call(field, "Update");
  EXPECT_EQ(host().EventCount("NextFrame"), 0);
  EXPECT_EQ(host().CallCount("GetEventInstance"), 0);
}

class WithoutRuntimeEntryTest : public HostTest {
 protected:
  zuno::Options HostOptions() override {
    zuno::Options options;
    options.withheld = {"ZUNOinRuntime"};
    // The host does report a running program, so design-time behaviour in this test can come only
    // from the missing entry.
    options.runtime = true;
    return options;
  }
};

// The control behaves as at design time: no buffers, nothing drawn.
TEST_F(WithoutRuntimeEntryTest, TheControlBehavesAsAtDesignTime) {
  // An uncommon background colour makes drawing by the control stand out in the samples.
  zuno::Window& window = host().OpenWindow(100, 100, {1, 2, 3});
  zuno::Ref field = host().AddControl(window, "Blitfield", 10, 10, 64, 64);
  host().Show(window);
  host().Call(field, "Update");
  host().Redraw(field);
  // Steps of 9 from 0 to 99 give 12 by 12 samples. Seven positions per axis, 18 to 72, lie inside
  // the control, which covers 10 to 73. ASSERT stops at the first wrong pixel and so avoids a
  // flood of failures.
  for (int32_t y = 0; y < 100; y += 9) {
    for (int32_t x = 0; x < 100; x += 9) {
      ASSERT_EQ(host().WindowPixel(window, x, y), (pixels::Rgb{1, 2, 3})) << x << "," << y;
    }
  }
  EXPECT_EQ(host().CallCount("newPicture"), 0);
}

}  // namespace
