// Windows and controls: the host's order of hooks, bounds, redraws, closing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Rgb;
using zuno::Value;

// Drives the fake plug-in's Panel control through a window's life and reads the effects back from
// the hook log, from its counting properties Opens, Redraws and Closes, and from the window's
// pixels. A window owns the controls added to it: closing it runs their close hooks and drops its
// references, so a control survives only if the program holds it too. Hook builds the text of a
// log entry from a control's id, which can still be asked for once the control is gone.
class WindowsTest : public FakeTest {
 protected:
  std::string Hook(const char* what, Ref r) {
    return std::string(what) + "(#" + std::to_string(host().Id(r)) + ")";
  }
};

TEST_F(WindowsTest, ShowOpensEveryControlThenRedrawsEach) {
  zuno::Window& w = host().OpenWindow(100, 80);
  const Ref a = host().AddControl(w, "Panel", 10, 20, 30, 15);
  const Ref b = host().AddControl(w, "Panel", 50, 5, 10, 10);
  // Adding to a window not yet shown constructs the control but does not open it.
  EXPECT_EQ(host().Get(a, "Opens"), Value(0));
  host().Show(w);
  // The hooks run in passes, each in the order of adding: every control is open before the first
  // one redraws.
  EXPECT_EQ(host().HookLog(), (std::vector<std::string>{
                                  Hook("constructor", a), Hook("constructor", b), Hook("open", a),
                                  Hook("open", b), Hook("redraw", a), Hook("redraw", b)}));
  host().Show(w);  // open hooks run once per control
  EXPECT_EQ(host().Get(a, "Opens"), Value(1));
  // The second Show skips the open hooks but still redraws, hence two redraws against one open.
  EXPECT_EQ(host().Get(a, "Redraws"), Value(2));

  const Ref late = host().AddControl(w, "Panel", 0, 0, 5, 5);  // on a shown window: at once
  EXPECT_EQ(host().Get(late, "Opens"), Value(1));
  EXPECT_EQ(host().Get(late, "Redraws"), Value(1));
}

TEST_F(WindowsTest, TheRedrawHookDrawsOnTheWindowAtTheControlsBounds) {
  zuno::Window& w = host().OpenWindow(100, 80, Rgb{0, 0, 128});
  const Ref a = host().AddControl(w, "Panel", 10, 20, 30, 15);
  host().Redraw(a);
  const Rgb white{255, 255, 255}, back{0, 0, 128};
  // The far edges are exclusive: x runs from 10 to 10 + 30 - 1 = 39 and y from 20 to 20 + 15 - 1 =
  // 34, so column 40 and row 35 keep the background.
  EXPECT_EQ(host().WindowPixel(w, 10, 20), white);
  EXPECT_EQ(host().WindowPixel(w, 39, 34), white);
  EXPECT_EQ(host().WindowPixel(w, 9, 20), back);
  EXPECT_EQ(host().WindowPixel(w, 40, 34), back);
  EXPECT_EQ(host().WindowPixel(w, 39, 35), back);
  EXPECT_EQ(host().WindowSurface(w).depth, 32);
}

TEST_F(WindowsTest, BoundsGoThroughGetControlBoundsAndCtlPosSetter) {
  zuno::Window& w = host().OpenWindow(100, 80);
  const Ref a = host().AddControl(w, "Panel", 10, 20, 30, 15);
  EXPECT_EQ(host().Get(a, "Wide"), Value(30));
  EXPECT_EQ(host().Get(a, "Left"), Value(10));
  host().Set(a, "Wide", 44);
  host().Set(a, "Left", -20);
  // Each Set changes one value and leaves the others, and a negative left is kept as it is.
  EXPECT_EQ(host().ControlBounds(a), (zuno::Bounds{-20, 20, 44, 15}));
  EXPECT_EQ(host().CallCount("ctlPosSetter"), 2);
  // The rectangle is 16-bit: bounds beyond are clamped.
  host().SetControlBounds(a, zuno::Bounds{40000, -40000, 10, 10});
  // The left edge 40000 and the right edge 40010 both clamp to 32767, which leaves a width of 0.
  EXPECT_EQ(host().Get(a, "Left"), Value(32767));
  EXPECT_EQ(host().Get(a, "Wide"), Value(0));
}

TEST_F(WindowsTest, ClosingRunsTheCloseHooksAndDropsTheControls) {
  zuno::Window& w = host().OpenWindow(50, 50);
  const Ref a = host().AddControl(w, "Panel", 0, 0, 10, 10);
  host().Show(w);
  EXPECT_THROW(host().Release(a), std::invalid_argument);  // the window's, not the program's
  host().CloseWindow(w);
  EXPECT_EQ(host().HookLog().back(), Hook("close", a));
  EXPECT_FALSE(host().Alive(a));
  // The Window object outlives its closing, so w can still be asked and passed on below.
  EXPECT_FALSE(w.open());
  host().CloseWindow(w);  // again: nothing
  EXPECT_THROW(host().AddControl(w, "Panel", 0, 0, 1, 1), std::invalid_argument);
}

TEST_F(WindowsTest, AHeldControlOutlivesItsWindowClosedOnce) {
  zuno::Window& w = host().OpenWindow(50, 50);
  const Ref a = host().AddControl(w, "Panel", 0, 0, 10, 10);
  // This adds the program's own reference to the window's, so closing the window runs the close
  // hook but does not end the control.
  host().Hold(a);
  host().CloseWindow(w);
  // Closes has to be read before Release, which gives up the last reference.
  EXPECT_EQ(host().Get(a, "Closes"), Value(1));
  host().Release(a);
  EXPECT_FALSE(host().Alive(a));
}

TEST_F(WindowsTest, MessagesPaintAndClose) {
  zuno::Window& w = host().OpenWindow(50, 50);
  const Ref a = host().AddControl(w, "Panel", 0, 0, 10, 10);
  host().Show(w);
  // Invalidate and PostClose only queue a message, and nothing happens to the window until
  // DispatchPending.
  host().Invalidate(w);
  EXPECT_EQ(host().Get(a, "Redraws"), Value(1));  // not before the message is dispatched
  host().DispatchPending();
  EXPECT_EQ(host().Get(a, "Redraws"), Value(2));
  host().PostClose(w);
  host().DispatchPending();
  EXPECT_FALSE(w.open());
  EXPECT_FALSE(host().Alive(a));
}

TEST_F(WindowsTest, AControlWithoutAWindowIsClosedWhenItGoes) {
  const Ref p = host().NewInstance("Panel");
  // With no window there are no bounds to report, so the width reads as 0.
  EXPECT_EQ(host().Get(p, "Wide"), Value(0));
  host().Release(p);
  // No window will close this control, so its close hook runs as the last reference goes.
  EXPECT_EQ(host().HookLog().back(), "close(#" + std::to_string(host().Id(p)) + ")");
  EXPECT_FALSE(host().Alive(p));
}

TEST_F(WindowsTest, FinishClosesOpenWindows) {
  zuno::Window& w = host().OpenWindow(50, 50);
  const Ref a = host().AddControl(w, "Panel", 0, 0, 10, 10);
  host().Show(w);
  const int id = host().Id(a);
  // A window left open is not a fault: Finish closes it first, and the log stays readable
  // afterwards.
  EXPECT_TRUE(Finish().clean()) << Finish().text;
  EXPECT_EQ(host().HookLog().back(), "close(#" + std::to_string(id) + ")");
}

}  // namespace
