// Event handlers: real C functions of the declared shape, reaching the C++ callables.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Value;

class EventsTest : public FakeTest {
 protected:
  void SetUp() override {
    FakeTest::SetUp();
    panel_ = host().AddControl(host().OpenWindow(40, 40), "Panel", 0, 0, 10, 10);
  }
  Ref panel_ = nullptr;
};

// Fire asks the host for a handler and calls nothing when it gets null. The lookup is therefore
// counted while the event is not.
TEST_F(EventsTest, NoHandlerNoFunction) {
  host().Call(panel_, "Fire", {5});
  EXPECT_EQ(host().CallCount("GetEventInstance"), 1);
  EXPECT_EQ(host().EventCount("Ping"), 0);
}

TEST_F(EventsTest, HandlersGetTheInstanceAndTheArguments) {
  std::vector<int32_t> seen;
  // The first argument is the instance that raised the event; it is not part of the declared text,
  // "Ping(n as Integer)".
  host().OnEvent(panel_, "Ping", [&](Ref self, int32_t n) {
    EXPECT_EQ(self, panel_);
    seen.push_back(n);
  });
  host().Call(panel_, "Fire", {5});
  host().Call(panel_, "Fire", {-7});
  EXPECT_EQ(seen, (std::vector<int32_t>{5, -7}));
  EXPECT_EQ(host().EventCount("Ping"), 2);
  EXPECT_EQ(host().EventLog().back(), "Ping(#" + std::to_string(host().Id(panel_)) + ", -7)");

  // The lower-case name clears the same handler, so the third Fire adds nothing to seen.
  host().ClearEvent(panel_, "ping");
  host().Call(panel_, "Fire", {9});
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EventsTest, ReferenceAndBooleanArgumentsArrive) {
  const Ref a = host().NewInstance("Thing");
  const Ref b = host().NewInstance("Thing");
  // Both start as null, so a handler that never ran fails the checks below.
  Ref gotA = nullptr, gotB = nullptr;
  host().OnEvent(panel_, "Pair", [&](Ref, Ref x, Ref y) {
    gotA = x;
    gotB = y;
  });
  host().Call(panel_, "FirePair", {a, b});
  EXPECT_EQ(gotA, a);
  EXPECT_EQ(gotB, b);

  // The graphics of a picture: the handler draws on it while it lives.
  bool flag = false;
  int32_t x = 0;
  host().OnEvent(panel_, "Paint", [&](Ref, Ref g, int32_t px, bool f) {
    x = px;
    flag = f;
    // FirePaint unlocks the graphics and its picture as soon as the handler returns, so both the
    // drawing and the pixel check have to happen in here.
    host().FillRect(g, 0, 0, 8, 8, {255, 0, 0});
    EXPECT_EQ(pixels::ReadColour(host().TargetSurface(g), 3, 3), (zuno::Rgb{255, 0, 0}));
  });
  host().Call(panel_, "FirePaint", {12});
  EXPECT_EQ(x, 12);
  EXPECT_TRUE(flag);
}

TEST_F(EventsTest, GenericHandlersSeeValues) {
  std::vector<Value> args;
  // The generic form receives the instance apart from the arguments, so the vector holds just the
  // 3.
  host().OnEvent(panel_, "Ping",
                 zuno::EventHandler([&](Ref, const std::vector<Value>& a) { args = a; }));
  host().Call(panel_, "Fire", {3});
  EXPECT_EQ(args, (std::vector<Value>{Value(3)}));
}

TEST_F(EventsTest, HandlersMustMatchTheDeclaration) {
  // Ping declares an Integer where this handler takes a reference. Pair, below, declares two
  // references after the instance and its handler takes one.
  EXPECT_THROW(host().OnEvent(panel_, "Ping", [](Ref, Ref) {}), std::invalid_argument);
  EXPECT_THROW(host().OnEvent(panel_, "Pair", [](Ref, Ref) {}), std::invalid_argument);
  EXPECT_THROW(host().OnEvent(panel_, "NoSuchEvent", [](Ref) {}), std::invalid_argument);
}

// Fire is noexcept, so an exception that got through to it would end the process. The host has to
// catch it and record a fault instead.
TEST_F(EventsTest, AThrowingHandlerIsAFaultNotACrash) {
  host().OnEvent(panel_, "Ping", [](Ref, int32_t) { throw std::runtime_error("boom"); });
  host().Call(panel_, "Fire", {1});
  const zuno::Report& r = Finish();
  EXPECT_EQ(r.Count(zuno::FaultKind::kHandlerThrew), 1) << r.text;
  EXPECT_TRUE(r.CleanExcept({zuno::FaultKind::kHandlerThrew})) << r.text;
}

TEST_F(EventsTest, TheThrownFaultNamesTheEventAsRaised) {
  const Ref a = host().NewInstance("Thing");
  host().OnEvent(panel_, "Pair", [](Ref, Ref, Ref) { throw std::runtime_error("boom"); });
  // The null second argument checks that the fault text spells it as "null", while live references
  // appear as # and their id.
  host().Call(panel_, "FirePair", {a, nullptr});
  const zuno::Report& r = Finish();
  const std::string raised = "Pair(#" + std::to_string(host().Id(panel_)) + ", #" +
                             std::to_string(host().Id(a)) + ", null)";
  EXPECT_NE(r.text.find("event " + raised + ": the handler threw: boom"), std::string::npos)
      << r.text;
}

// A handler may clear or replace itself, or replace another, while it runs; the one running
// finishes (under the address sanitizer, a handler freed under its own feet would show).
TEST_F(EventsTest, HandlersMayClearOrReplaceThemselvesWhileRunning) {
  std::vector<std::string> seen;
  // The captured text is read after the handler has been replaced, so it must still be alive then.
  // The inner handler uses seen, which outlives both, and leaves text alone because that goes with
  // the first handler.
  host().OnEvent(panel_, "Ping", [&, text = std::string("first handler")](Ref, int32_t n) {
    host().OnEvent(panel_, "Ping", [&](Ref, int32_t m) {
      seen.push_back("second " + std::to_string(m));
      host().ClearEvent(panel_, "Ping");
      seen.push_back("second still here");
    });
    seen.push_back(text + " " + std::to_string(n));
  });
  host().Call(panel_, "Fire", {1});
  host().Call(panel_, "Fire", {2});
  host().Call(panel_, "Fire", {3});
  // The first event runs the old handler, the second runs the new one, which clears itself, and
  // the third finds none. That is why two events are counted from three calls.
  EXPECT_EQ(seen, (std::vector<std::string>{"first handler 1", "second 2", "second still here"}));
  EXPECT_EQ(host().EventCount("Ping"), 2);
}

// The handler set is the one called: its own state carries from one event to the next.
TEST_F(EventsTest, AHandlerKeepsItsStateBetweenEvents) {
  std::vector<int> seen;
  // The counter lives inside the callable. If the host ran a new copy for each event, the result
  // would be 1, 1, 1.
  host().OnEvent(panel_, "Ping",
                 [&seen, calls = 0](Ref, int32_t) mutable { seen.push_back(++calls); });
  for (int i = 0; i < 3; ++i) host().Call(panel_, "Fire", {i});
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(EventsTest, HandlersGoWithTheirInstance) {
  // The second panel gets its own window, so closing that window removes it and leaves panel_
  // alive to raise the same event.
  zuno::Window& w = host().OpenWindow(20, 20);
  const Ref other = host().AddControl(w, "Panel", 0, 0, 5, 5);
  int calls = 0;
  host().OnEvent(other, "Ping", [&](Ref, int32_t) { ++calls; });
  host().CloseWindow(w);
  EXPECT_FALSE(host().Alive(other));
  host().Call(panel_, "Fire", {1});
  EXPECT_EQ(calls, 0);
}

}  // namespace
