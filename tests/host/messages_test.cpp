// What the emulator says about a program's own mistakes: values that fit no declaration, dead
// references named with how they went, pictures the host refused, and program code nested past
// the host's limit.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Value;

class MessagesTest : public FakeTest {};

// The text of the std::invalid_argument that `call` throws; empty when it throws none.
std::string Refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return {};
}

std::string Id(zuno::Host& host, Ref ref) {
  return std::to_string(host.Id(ref));
}

// How the last use went is kept beside the use count: the plug-in's unlock of a program's
// picture is named in the text of the dead reference.
TEST_F(MessagesTest, APictureThePlugInUnlockedToDeathIsNamedSo) {
  zuno::Host& h = host();
  const Ref thing = h.NewInstance("Thing");
  const Ref pic = h.NewPicture(2, 2, 32);
  const std::string id = Id(h, pic);
  h.Call(thing, "UnlockTwice", {pic});
  EXPECT_EQ(h.Uses(pic), -1);
  EXPECT_EQ(Refusal([&] { h.Set(thing, "Pic", pic); }),
            "Set Thing.Pic (Picture): the value dead#" + id +
                " (a picture whose last use the plug-in gave back) is not a live Picture");
  EXPECT_EQ(Finish().Count(zuno::FaultKind::kUnlockBelowZero), 1);  // the program's use went too
}

TEST_F(MessagesTest, ValuesThatFitNoDeclarationAreNamedWithTheTypes) {
  zuno::Host& h = host();
  const Ref thing = h.NewInstance("Thing");
  const Ref other = h.NewInstance("Thing");
  const Ref released = h.NewPicture(2, 2, 32);
  zuno::Window& w = h.OpenWindow(20, 20);
  const Ref panel = h.AddControl(w, "Panel", 0, 0, 10, 10);
  const Ref gone = h.NewInstance("Thing");
  h.Show(w);
  // Everything is made before anything goes, so that no new object takes a dead one's address.
  h.Release(released);
  h.CloseWindow(w);
  h.Release(gone);

  const std::string kString = " (a string converts to neither Boolean nor Integer)";
  struct Case {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { h.Set(thing, "Flag", "false"); },
       "Set Thing.Flag (Boolean): the value is the string \"false\", not Boolean" + kString},
      {[&] { h.Set(thing, "Count", "12"); },
       "Set Thing.Count (Integer): the value is the string \"12\", not Integer" + kString},
      {[&] {
         h.Call(thing, "Add", {1, "2"});
       },
       "Add(a as Integer, b As Integer) as Integer: argument 2 (b as Integer): the value is the "
       "string \"2\", not Integer" +
           kString},
      {[&] { h.Set(thing, "Count", true); },
       "Set Thing.Count (Integer): the value is a Boolean, not Integer"},
      {[&] { h.Set(thing, "Pic", released); },
       "Set Thing.Pic (Picture): the value dead#" + Id(h, released) +
           " (a picture released by the program) is not a live Picture"},
      {[&] { h.Set(thing, "Pic", other); },
       "Set Thing.Pic (Picture): the value #" + Id(h, other) + " is a Thing, not Picture"},
      {[&] { h.Call(panel, "Fire", {1}); }, "Call Fire: dead#" + Id(h, panel) +
                                                " (a Panel closed with its window) is not a live "
                                                "instance"},
      {[&] { h.Get(gone, "Count"); }, "Get Count: dead#" + Id(h, gone) +
                                          " (a Thing released by the program) is not a live "
                                          "instance"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.call), c.message);
  EXPECT_EQ(h.Get(thing, "Flag"), Value(false));  // nothing was stored
}

TEST_F(MessagesTest, APictureTheHostRefusesIsNilWithAWarning) {
  EXPECT_EQ(host().MakePicture(0, 5, 32, [](int32_t, int32_t) { return zuno::Rgb{}; }), nullptr);
  EXPECT_EQ(host().NewPicture(8, 8, 15), nullptr);
  EXPECT_EQ(host().NewPicture(8, 8, 15), nullptr);
  EXPECT_EQ(host().NewPicture(32767, 32767, 32), nullptr);
  const zuno::Report& report = Finish();
  EXPECT_TRUE(report.clean()) << report.text;
  const std::string kNil = " (a sprite of nil is never drawn)";
  EXPECT_EQ(
      report.warnings,
      (std::vector<std::string>{
          "MakePicture(0 x 5, depth 32) gave nil: a side is outside 1 to 32767" + kNil,
          "NewPicture(8 x 8, depth 15) gave nil: the depth is not 8, 16, 24 or 32" + kNil +
              " (2 times)",
          "NewPicture(32767 x 32767, depth 32) gave nil: its pixels need 2 GB or more" + kNil}));
  EXPECT_NE(report.text.find("warning: NewPicture(8 x 8, depth 15)"), std::string::npos);
}

// A Ping handler that fires Ping twice more: without the limit it would nest until the stack
// ran out, and then branch for ever.
TEST_F(MessagesTest, HandlersNestedPastTheLimitStopTheProgramUntilTheOutermostReturns) {
  const Ref panel = host().AddControl(host().OpenWindow(20, 20), "Panel", 0, 0, 10, 10);
  int calls = 0;
  bool recurse = true;
  host().OnEvent(panel, "Ping", [&](Ref self, int32_t n) {
    ++calls;
    if (!recurse) return;
    host().Call(self, "Fire", {n + 1});
    host().Call(self, "Fire", {n + 1});
  });
  host().Call(panel, "Fire", {1});
  EXPECT_EQ(calls, zuno::kDefaultHandlerDepthLimit);
  recurse = false;
  host().Call(panel, "Fire", {1});  // the program runs again
  EXPECT_EQ(calls, zuno::kDefaultHandlerDepthLimit + 1);

  const zuno::Report& report = Finish();
  EXPECT_TRUE(report.CleanExcept({zuno::FaultKind::kStackLimit})) << report.text;
  ASSERT_EQ(report.Count(zuno::FaultKind::kStackLimit), 1) << report.text;
  const std::string limit = std::to_string(zuno::kDefaultHandlerDepthLimit);
  const std::string start = "stack limit: event Ping(#" + Id(host(), panel) + ", " +
                            std::to_string(zuno::kDefaultHandlerDepthLimit + 1) +
                            "): program code nested " + limit + " deep";
  EXPECT_EQ(report.faults[0].text.rfind(start, 0), 0u) << report.faults[0].text;
}

}  // namespace
