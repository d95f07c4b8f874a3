// The emulator against the real plug-in: loading, registration as the host sees it, a fresh
// plug-in for every host, and a control's life on a window ending clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Checks the real library through HostTest, which loads it into a new host before a test body
// runs, so the first two tests only read what loading left behind. The others open windows, add
// controls and drive them through the host. TearDown ends the host and fails the test on an
// unclean report, unless the test took the report with Finish. Tests that need several hosts call
// ResetHost, which ends the current one under the same rule and starts the next.
class RealPluginTest : public HostTest {};

TEST_F(RealPluginTest, RegistersSpriteThenBlitfieldAtVersionSix) {
  // Only the first three lookups are pinned, and the list must hold at least that many for this
  // copy. The calls below are compared as a whole, so one extra call fails.
  const std::vector<std::string> first(host().Lookups().begin(), host().Lookups().begin() + 3);
  EXPECT_EQ(first, (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterClass",
                                             "PluginRegisterControl"}));
  EXPECT_EQ(host().Calls(),
            (std::vector<std::string>{"RegisterPluginVersion(6)", "PluginRegisterClass(\"Sprite\")",
                                      "PluginRegisterControl(\"Blitfield\")"}));
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(host().Faults().empty()) << host().Faults().front().text;
}

TEST_F(RealPluginTest, TheHostTakesEveryDeclaration) {
  const zuno::ClassInfo* sprite = host().Declarations("Sprite");
  const zuno::ClassInfo* field = host().Declarations("Blitfield");
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(sprite->properties.size(), 7u);
  EXPECT_EQ(sprite->methods.size(), 1u);
  EXPECT_EQ(field->properties.size(), 11u);
  EXPECT_EQ(field->methods.size(), 9u);
  // Asserted rather than expected, because events[0] is read next.
  ASSERT_EQ(field->events.size(), 3u);
  EXPECT_EQ(field->events[0].declaration,
            "PaintTile(g As Graphics, xpos As Integer, ypos as Integer)");
  EXPECT_EQ(field->methods[3].signature.result, "Sprite");
  EXPECT_EQ(field->controlWords4to7, (std::vector<RecordWord>{188, 189, 256, 192}));
}

TEST_F(RealPluginTest, EachHostLoadsThePluginAfresh) {
  // Taking the report here marks it as the test's own, so the first ResetHost does not check it
  // again. Each new host clears that mark: the second ResetHost checks the first replacement, and
  // TearDown checks the last.
  const zuno::Report& first = Finish();
  EXPECT_TRUE(first.clean()) << first.text;
  for (int i = 0; i < 2; ++i) {
    ResetHost();
    EXPECT_EQ(host().LookupCount("RegisterPluginVersion"), 1) << "host " << i;
    EXPECT_EQ(host().CallCount("PluginRegisterControl"), 1) << "host " << i;
    EXPECT_NE(host().Declarations("Blitfield"), nullptr);
  }
}

TEST_F(RealPluginTest, AFieldOnAWindowLivesAndGoesClean) {
  zuno::Window& w = host().OpenWindow(200, 150);
  const zuno::Ref field = host().AddControl(w, "Blitfield", 10, 10, 128, 96);
  ASSERT_NE(field, nullptr);
  host().Show(w);
  host().CloseWindow(w);
  // The test holds no reference of its own, so closing the window ends the field.
  EXPECT_FALSE(host().Alive(field));
}

// The field sets up its collision test as its control opens: a handler set later is noted.
TEST_F(RealPluginTest, ACollisionHandlerSetAfterTheFieldOpenedIsNoted) {
  enum When { kBeforeShow, kAfterShow, kBeforeAndAgainAfter };
  for (const When when : {kBeforeShow, kAfterShow, kBeforeAndAgainAfter}) {
    zuno::Window& w = host().OpenWindow(200, 150);
    const zuno::Ref field = host().AddControl(w, "Blitfield", 0, 0, 128, 96);
    const auto handler = [](zuno::Ref, zuno::Ref, zuno::Ref) {};
    if (when != kAfterShow) host().OnEvent(field, "Collision", handler);
    host().Show(w);
    // In the third case a handler was already there when the field opened, so replacing it
    // afterwards brings no warning.
    if (when != kBeforeShow) host().OnEvent(field, "Collision", handler);
    const std::string id = std::to_string(host().Id(field));
    const zuno::Report& report = Finish();
    // A warning is not a fault: the report stays clean even in the round that expects one.
    EXPECT_TRUE(report.clean()) << report.text;
    const std::vector<std::string> late{
        "Collision handler of #" + id +
        " set after the field opened: never raised (the field sets up its collision test as it "
        "opens: set the handler before Show)"};
    EXPECT_EQ(report.warnings, when == kAfterShow ? late : std::vector<std::string>{}) << when;
    ResetHost();
  }
}

// Fields whose NextFrame handlers each update the next one, round and round: the field lets
// each nest 64 deep, and enough of them nest past the host's limit, which stops the program there.
TEST_F(RealPluginTest, UpdatesNestedAcrossFieldsStopAtTheHostsLimit) {
  zuno::Window& w = host().OpenWindow(64, 64);
  std::vector<zuno::Ref> fields;
  // The <= adds one field beyond the quotient, so the nesting the fields allow exceeds the limit
  // whatever the remainder. Were the limit 1000, 1000 / 64 = 15 would give 16 fields and room for
  // 1024.
  for (int i = 0; i <= zuno::kDefaultHandlerDepthLimit / 64; ++i) {
    fields.push_back(host().AddControl(w, "Blitfield", 0, 0, 16, 16));
  }
  int frames = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const zuno::Ref next = fields[(i + 1) % fields.size()];
    // next is captured by value because it ends with each loop round, frames by reference because
    // it outlives the calls. Counting before the nested Update counts each handler entered,
    // including those that never get past it.
    host().OnEvent(fields[i], "NextFrame", [this, next, &frames](zuno::Ref) {
      ++frames;
      host().Call(next, "Update");
    });
  }
  host().Show(w);
  host().Call(fields[0], "Update");
  // Equality shows that the handler one past the limit is not entered.
  EXPECT_EQ(frames, zuno::kDefaultHandlerDepthLimit);
  const zuno::Report& report = Finish();
  // The stop is reported once, however many nested calls it ends, and it must leave no other fault
  // behind.
  EXPECT_EQ(report.Count(zuno::FaultKind::kStackLimit), 1) << report.text;
  EXPECT_TRUE(report.CleanExcept({zuno::FaultKind::kStackLimit})) << report.text;
}

}  // namespace
