// docs/reference.md and docs/keycodes.md describe what the plug-in registers and reads: every
// declaration text as it is handed over, character for character, every property with its type,
// and the key-code table row by row. A change to either side that the other does not follow
// fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/keymap.h"
#include "host_fixture.h"

namespace {

std::string ReadDoc(const std::string& name) {
  std::ifstream in(std::string(BLITFIELD_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReferenceDocTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    reference_ = ReadDoc("reference.md");
    ASSERT_FALSE(reference_.empty()) << "docs/reference.md not found";
  }

  // A table row that starts with the text in backticks.
  bool HasRow(const std::string& first) const {
    return reference_.find("\n| `" + first + "` |") != std::string::npos;
  }

  std::string reference_;
};

TEST_F(ReferenceDocTest, ListsEveryDeclarationAsRegistered) {
  for (const char* name : {"Sprite", "Blitfield"}) {
    const zuno::ClassInfo* info = host().Declarations(name);
    ASSERT_NE(info, nullptr) << name;
    for (const zuno::MethodInfo& m : info->methods) {
      EXPECT_TRUE(HasRow(m.declaration)) << name << " method " << m.declaration;
    }
    for (const zuno::EventInfo& e : info->events) {
      EXPECT_TRUE(HasRow(e.declaration)) << name << " event " << e.declaration;
    }
    for (const zuno::PropertyInfo& p : info->properties) {
      const std::string row = "\n| `" + p.name + "` | " + p.type + " |";
      EXPECT_NE(reference_.find(row), std::string::npos) << name << " property " << p.name;
    }
  }
}

TEST_F(ReferenceDocTest, KeyCodePageIsTheLibrarysTable) {
  const std::string page = ReadDoc("keycodes.md");
  ASSERT_FALSE(page.empty()) << "docs/keycodes.md not found";
  // | row | host code | vk (0xVK) | key |
  const std::regex row(R"(\n\| (\d+) \| (\d+) \| (\d+) \(0x[0-9A-F]{2}\) \| [^|\n]+ \|)");
  std::vector<blitfield::KeyCodeRow> documented;
  int expectedRow = 1;
  for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it) {
    EXPECT_EQ(std::stoi((*it)[1]), expectedRow++);
    documented.push_back(
        {static_cast<uint8_t>(std::stoi((*it)[2])), static_cast<uint8_t>(std::stoi((*it)[3]))});
  }
  ASSERT_EQ(documented.size(), static_cast<size_t>(blitfield::kKeyCodeRows));
  for (int i = 0; i < blitfield::kKeyCodeRows; ++i) {
    EXPECT_EQ(documented[i].hostCode, blitfield::KeyCodeTable[i].hostCode) << "row " << i + 1;
    EXPECT_EQ(documented[i].virtualKey, blitfield::KeyCodeTable[i].virtualKey) << "row " << i + 1;
  }
}

}  // namespace
