/*
 * Checks how ParseDeclaration splits a declaration text into a name, parameters and a result type.
 * One test runs a table of accepted and refused texts through the parser and compares the parts;
 * the other looks at parameter names and types by position. The tests share no state.
 */
#include <gtest/gtest.h>

#include "host/zunohost.h"

namespace {

// One row of the table. When ok is false the fields after it are not looked at, and lastType
// counts just for rows with parameters. An empty result means the declaration names no result
// type.
struct Case {
  const char* text;
  bool ok;
  const char* name;
  int params;
  const char* lastType;
  const char* result;
};

TEST(Declaration, ParsesTheHostLanguageForms) {
  const Case cases[] = {
      {"Run", true, "Run", 0, "", ""},
      {"NextFrame()", true, "NextFrame", 0, "", ""},
      {"NewSprite(Image as Picture, X as Integer, Y as Integer) as Sprite", true, "NewSprite", 3,
       "Integer", "Sprite"},
      {"PaintTile(g As Graphics, xpos As Integer, ypos as Integer)", true, "PaintTile", 3,
       "Integer", ""},
      {"KeyTest(KeyCode as Integer) as Boolean", true, "KeyTest", 1, "Integer", "Boolean"},
      {"Spawn AS Thing", true, "Spawn", 0, "", "Thing"},
      {"  Attach ( s  as  Sprite )  ", true, "Attach", 1, "Sprite", ""},
      {"", false, "", 0, "", ""},
      {"Broken(", false, "", 0, "", ""},
      {"Broken(x as)", false, "", 0, "", ""},
      {"Broken(x Integer)", false, "", 0, "", ""},
      {"Broken(x as Integer,)", false, "", 0, "", ""},
      {"Broken as", false, "", 0, "", ""},
      {"Broken() as Integer extra", false, "", 0, "", ""},
      {"1Broken", false, "", 0, "", ""},
  };
  for (const Case& c : cases) {
    // A fresh Signature for each row, so parts of an earlier text cannot make a later row pass.
    zuno::Signature s;
    ASSERT_EQ(zuno::ParseDeclaration(c.text, &s), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(s.name, c.name) << c.text;
    ASSERT_EQ(static_cast<int>(s.params.size()), c.params) << c.text;
    // back() on an empty vector is undefined, so rows without parameters must skip this check.
    if (c.params > 0) {
      EXPECT_EQ(s.params.back().type, c.lastType) << c.text;
    }
    EXPECT_EQ(s.result, c.result) << c.text;
  }
}

TEST(Declaration, KeepsParameterNames) {
  zuno::Signature s;
  ASSERT_TRUE(
      zuno::ParseDeclaration("PaintTile(g As Graphics, xpos As Integer, ypos as Integer)", &s));
  ASSERT_EQ(s.params.size(), 3u);
  EXPECT_EQ(s.params[0].name, "g");
  EXPECT_EQ(s.params[0].type, "Graphics");
  EXPECT_EQ(s.params[2].name, "ypos");
}

}  // namespace
