// The emulator against the real plug-in: loading, registration as the host sees it, a fresh
// plug-in for every host, and a control's life on a window ending clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class RealPluginTest : public HostTest {};

TEST_F(RealPluginTest, RegistersSpriteThenBlitfieldAtVersionSix) {
  const std::vector<std::string> first(host().Lookups().begin(), host().Lookups().begin() + 3);
  EXPECT_EQ(first, (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterClass",
                                             "PluginRegisterControl"}));
  EXPECT_EQ(host().Calls(),
            (std::vector<std::string>{"RegisterPluginVersion(6)", "PluginRegisterClass(\"Sprite\")",
                                      "PluginRegisterControl(\"Blitfield\")"}));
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
  ASSERT_EQ(field->events.size(), 3u);
  EXPECT_EQ(field->events[0].declaration,
            "PaintTile(g As Graphics, xpos As Integer, ypos as Integer)");
  EXPECT_EQ(field->methods[3].signature.result, "Sprite");
  EXPECT_EQ(field->controlWords4to7, (std::vector<RecordWord>{188, 189, 256, 192}));
}

TEST_F(RealPluginTest, EachHostLoadsThePluginAfresh) {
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
  EXPECT_FALSE(host().Alive(field));
}

}  // namespace
