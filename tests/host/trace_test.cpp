// The trace of what a program sees: two hosts playing one program against the plug-in record the
// same entries, and the comparison names the first entry where a different program parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/trace.h"
#include "host/trace_compare.h"
#include "host/zunohost.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif

namespace {

using zuno::Ref;
using zuno::Trace;

// A field with a painted backdrop, two sprites that collide and a scroll; `nudge` moves one
// sprite by that many pixels before the second frame.
void Play(Trace* trace, int32_t nudge) {
  zuno::Options options;
  options.trace = trace;
  zuno::Host host(BLITFIELD_PLUGIN_PATH, options);
  zuno::Window& w = host.OpenWindow(200, 150);
  const Ref field = host.AddControl(w, "Blitfield", 5, 5, 160, 128);
  const Ref ball = host.MakePicture(16, 16, 32, [](int32_t, int32_t) {
    return zuno::Rgb{200, 0, 0};
  });
  int collisions = 0;
  host.OnEvent(field, "Collision", [&](Ref, Ref, Ref) { ++collisions; });
  host.OnEvent(field, "PaintTile", [&](Ref, Ref g, int32_t x, int32_t y) {
    host.FillRect(g, 0, 0, 64, 64, zuno::Rgb{static_cast<uint8_t>(x & 255), 90, 40});
    (void)y;
  });
  host.Show(w);
  const Ref a = host.Call(field, "NewSprite", {ball, 10, 10}).ref;
  const Ref b = host.Call(field, "NewSprite", {ball, 20, 18}).ref;
  host.Set(a, "Group", 1);
  host.Set(b, "Group", 2);
  trace->SetTag(1);
  host.Call(field, "Update");
  host.Set(b, "X", 60 + nudge);
  trace->SetTag(2);
  host.Call(field, "Update");
  host.Call(field, "Scroll", {70, 0});
  host.Get(b, "ScreenX");
  EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
}

int CountKind(const Trace& t, Trace::Kind kind) {
  int n = 0;
  for (size_t i = 0; i < t.size(); ++i) n += t[i].kind == kind ? 1 : 0;
  return n;
}

TEST(TraceTest, TwoHostsPlayingOneProgramRecordTheSameEntries) {
  Trace first;
  Trace second;
  Play(&first, 0);
  Play(&second, 0);
  EXPECT_EQ(zuno::FirstDifference(first, second), zuno::kNoDifference);
  for (const Trace::Kind kind : {Trace::Kind::kEvent, Trace::Kind::kCopy, Trace::Kind::kPixels,
                                 Trace::Kind::kUses, Trace::Kind::kResult}) {
    EXPECT_GT(CountKind(first, kind), 0) << "kind " << static_cast<int>(kind);
  }
  std::string all;
  for (size_t i = 0; i < first.size(); ++i) all += first.DescribeContent(i) + "\n";
  // The program's objects by the order it made them, the plug-in's sprite instances by theirs,
  // the tile picture's graphics by the picture.
  EXPECT_NE(all.find("event Collision(p1, i2, i1)"), std::string::npos) << all;
  EXPECT_NE(all.find("event PaintTile(p1, g(n1).1, -1, -1)"), std::string::npos) << all;
  EXPECT_NE(all.find("copy to w1: 160 x 128 at (5, 5) from (0, 0), SRCCOPY"), std::string::npos)
      << all;
  EXPECT_NE(all.find("result i2.ScreenX = -10"), std::string::npos) << all;
}

TEST(TraceTest, TheFirstDifferenceIsNamedWithTheEntriesBeforeIt) {
  Trace first;
  Trace moved;
  Play(&first, 0);
  Play(&moved, 1);
  const size_t at = zuno::FirstDifference(first, moved);
  ASSERT_NE(at, zuno::kNoDifference);
  EXPECT_EQ(first[at].tag, 2);  // the second frame parts
  zuno::DifferenceReportOptions options;
  options.describeTag = [](int32_t tag) { return "step " + std::to_string(tag); };
  const std::string report = zuno::DifferenceReport(first, moved, at, options);
  EXPECT_NE(report.find("differ at entry " + std::to_string(at)), std::string::npos) << report;
  EXPECT_NE(report.find("in step 2"), std::string::npos) << report;
  EXPECT_NE(report.find("A: " + first.Describe(at)), std::string::npos) << report;
  EXPECT_NE(report.find("B: " + moved.Describe(at)), std::string::npos) << report;
  EXPECT_NE(report.find(std::to_string(at - 1) + ": " + first.Describe(at - 1)), std::string::npos)
      << report;

  // Compared while recording, the same entry is found.
  Trace live;
  size_t found = zuno::kNoDifference;
  live.Expect(&first, [&found](size_t i) { found = i; });
  Play(&live, 1);
  EXPECT_EQ(found, at);
}

TEST(TraceTest, ATraceThatEndsEarlierDiffersWhereItEnds) {
  Trace full;
  Play(&full, 0);
  Trace shorter;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    const Trace::Entry& e = full[i];
    shorter.SetTag(e.tag);
    while (shorter.boundaries() < e.boundary) shorter.Boundary();
    shorter.Add(e.kind, shorter.Intern(full.Name(e)), full.WordsOf(e), e.count);
  }
  EXPECT_EQ(zuno::FirstDifference(full, shorter), full.size() - 1);
  EXPECT_NE(zuno::DifferenceReport(full, shorter, full.size() - 1).find("the trace ends here"),
            std::string::npos);
}

TEST(TraceTest, WordsNameObjectsByMakerAndOrder) {
  using zuno::trace::Make;
  using zuno::trace::Space;
  using zuno::trace::WordText;
  EXPECT_EQ(WordText(Make(Space::kProgram, 3)), "p3");
  EXPECT_EQ(WordText(Make(Space::kPluginInstance, 2)), "i2");
  EXPECT_EQ(WordText(zuno::trace::GraphicsOf(Make(Space::kPluginPicture, 1), 4)), "g(n1).4");
  EXPECT_EQ(WordText(zuno::trace::GraphicsOf(Make(Space::kWindow, 2), 1)), "g(w2).1");
  EXPECT_EQ(WordText(zuno::trace::BooleanWord(true)), "true");
  EXPECT_EQ(WordText(zuno::trace::kNilWord), "nil");
  EXPECT_EQ(WordText(INT32_MIN), "-2147483648");
}

// A program keeps the references of objects that died and asks whether they live: under a
// trace, no new object may come to stand behind such a reference, or two hosts could differ.
TEST(TraceTest, NoNewObjectTakesADeadOnesReference) {
  Trace trace;
  zuno::Options options;
  options.trace = &trace;
  zuno::Host host(BLITFIELD_PLUGIN_PATH, options);
  std::vector<Ref> dead;
  for (int i = 0; i < 200; ++i) {
    const Ref p = host.MakePicture(4, 4, 32, [](int32_t, int32_t) { return zuno::Rgb{}; });
    for (const Ref d : dead) ASSERT_NE(p, d) << "picture " << i;
    host.Release(p);
    EXPECT_FALSE(host.Alive(p));
    dead.push_back(p);
  }
  EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
}

}  // namespace
