// Every misbehaviour of a plug-in that the host must catch shows up in the final report.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_host.h"

namespace {

using zuno::FaultKind;
using zuno::Host;
using zuno::Ref;

// One row of the table below: act provokes the misbehaviour on a fresh host, and kind is the fault
// that the final report must then hold. The string in what only labels a failed expectation.
struct Case {
  const char* what;
  std::function<void(Host&)> act;
  FaultKind kind;
};

// Makes a new instance on each call. A test that needs several calls on one object must hold the
// Ref, as the allowance test does with t.
Ref Thing(Host& h) {
  return h.NewInstance("Thing");
}

// Each row runs on its own host, which is then finished, and its report is checked in two ways:
// the expected kind is there, and no unexpected kind came with it.
TEST(Faults, EachMisbehaviourIsReported) {
  const Case cases[] = {
      {"a use dropped twice",
       [](Host& h) { h.Call(Thing(h), "UnlockTwice", {h.NewPicture(2, 2, 32)}); },
       FaultKind::kUnlockBelowZero},
      {"an unlock of a picture already gone", [](Host& h) { h.Call(Thing(h), "UnlockDead"); },
       FaultKind::kUnlockBelowZero},
      {"a result returned without its use", [](Host& h) { h.Call(Thing(h), "Borrow"); },
       FaultKind::kUnlockBelowZero},
      {"a lock of a dead picture", [](Host& h) { h.Call(Thing(h), "LockDead"); },
       FaultKind::kDeadRef},
      {"a description never unlocked",
       [](Host& h) { h.Call(Thing(h), "ForgetUnlock", {h.NewPicture(2, 2, 32)}); },
       FaultKind::kDescriptionImbalance},
      {"a description unlocked without a lock",
       [](Host& h) { h.Call(Thing(h), "ExtraUnlock", {h.NewPicture(2, 2, 32)}); },
       FaultKind::kDescriptionImbalance},
      {"a byte written before the record", [](Host& h) { h.Call(Thing(h), "Scribble", {true}); },
       FaultKind::kCanary},
      {"a byte written after the record", [](Host& h) { h.Call(Thing(h), "Scribble", {false}); },
       FaultKind::kCanary},
      {"a picture drawn into the wrong rectangle with a wrong selector",
       [](Host& h) { h.Call(Thing(h), "DrawWrong", {h.NewPicture(4, 4, 32)}); },
       FaultKind::kContract},
      {"a device context never deleted", [](Host& h) { h.Call(Thing(h), "LeakDC"); },
       FaultKind::kGdiLeak},
      {"a bitmap selected into the host's context",
       [](Host& h) { h.Call(Thing(h), "StealSelection", {h.NewPicture(4, 4, 32)}); },
       FaultKind::kContract},
      {"a control index outside 0 to 3",
       [](Host& h) { h.Call(h.AddControl(h.OpenWindow(20, 20), "Panel", 0, 0, 5, 5), "BadIndex"); },
       FaultKind::kContract},
      {"an event token that is no token",
       [](Host& h) { h.Call(h.AddControl(h.OpenWindow(20, 20), "Panel", 0, 0, 5, 5), "BadToken"); },
       FaultKind::kContract},
  };
  for (const Case& c : cases) {
    // The host lives inside the loop body, so it is destroyed before the next row makes its own.
    // Two hosts at once are refused.
    auto host = LoadFake();
    ASSERT_TRUE(host->Loaded());
    c.act(*host);
    const zuno::Report& r = host->Finish();
    EXPECT_TRUE(r.Has(c.kind)) << c.what << ":\n" << r.text;
    // Has alone would pass if a misbehaviour were also reported under a wrong kind. A GDI leak is
    // tolerated beside the expected kind in every row.
    EXPECT_TRUE(r.CleanExcept({c.kind, FaultKind::kGdiLeak})) << c.what << ":\n" << r.text;
  }
}

// The blocks keep the hosts from overlapping. With the default options one kept picture is only
// mentioned in the text, while two give 2 - 1 = 1 leak.
TEST(Faults, APictureThePluginKeepsIsAResidentUpToTheAllowance) {
  {
    auto host = LoadFake();
    host->Call(Thing(*host), "LeakPicture");
    const zuno::Report& r = host->Finish();
    EXPECT_TRUE(r.clean()) << r.text;
    EXPECT_NE(r.text.find("kept by the plug-in"), std::string::npos) << r.text;
  }
  {
    auto host = LoadFake();
    const Ref t = Thing(*host);
    host->Call(t, "LeakPicture");
    host->Call(t, "LeakPicture");
    EXPECT_EQ(host->Finish().Count(FaultKind::kLeak), 1) << host->Finish().text;
  }
  {
    zuno::Options strict;
    // With no allowance the first kept picture already counts: 1 - 0 = 1 leak, named by its size,
    // depth and maker.
    strict.residentPictures = 0;
    auto host = LoadFake("", strict);
    host->Call(Thing(*host), "LeakPicture");
    const zuno::Report& r = host->Finish();
    EXPECT_EQ(r.Count(FaultKind::kLeak), 1) << r.text;
    EXPECT_NE(r.text.find("picture 4 x 4 x 32 made by the plug-in"), std::string::npos) << r.text;
  }
}

// The leak counted here is the picture: the use taken by the property is still held at the end,
// and the report gives the number of uses left.
TEST(Faults, AnInstanceKeptAliveIsALeak) {
  auto host = LoadFake();
  const Ref t = Thing(*host);
  const Ref p = host->NewPicture(2, 2, 32);
  host->Set(t, "Pic", p);  // Thing has no way to give it back: the picture stays locked
  const zuno::Report& r = host->Finish();
  EXPECT_EQ(r.Count(FaultKind::kLeak), 1) << r.text;
  EXPECT_NE(r.text.find("picture 2 x 2 x 32 still alive with 1 use"), std::string::npos) << r.text;
}

// A second Finish hands back the same report object and adds no faults to it. Both references
// belong to the host, so they must not be read after the reset.
TEST(Faults, FinishReportsOnceAndTheDestructorFinishesToo) {
  auto host = LoadFake();
  host->Call(Thing(*host), "LockDead");
  const zuno::Report& first = host->Finish();
  const zuno::Report& second = host->Finish();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.faults.size(), 1u) << first.text;
  host.reset();  // must not report or crash again
  // A new host can be made only once the old one is gone, and it starts with an empty fault list.
  auto later = LoadFake();
  EXPECT_TRUE(later->Faults().empty());
}

}  // namespace
