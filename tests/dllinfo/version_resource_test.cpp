// blitfield.dll carries its version: read back through the system's version API, as Explorer
// and installers read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class VersionResourceTest : public ::testing::Test {
 protected:
  // Loads the whole version block before each test. A failed assertion here is fatal, so the test
  // body does not run on an empty block.
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(BLITFIELD_PLUGIN_PATH, &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << BLITFIELD_PLUGIN_PATH;
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(BLITFIELD_PLUGIN_PATH, 0, size, block_.data()));
  }

  // A value of the U.S. English, Unicode string table; empty when missing.
  std::string Text(const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    // A missing string and an empty one both come back as empty, so a comparison with the expected
    // text fails instead of reading a null pointer.
    if (!VerQueryValueA(block_.data(), path.c_str(), &value, &length) || length == 0) return {};
    return std::string(static_cast<const char*>(value));
  }

  // VerQueryValueA hands out pointers into this buffer, so it must stay unchanged while a test
  // uses them.
  std::vector<char> block_;
};

TEST_F(VersionResourceTest, NamesTheProductAndItsVersion) {
  EXPECT_EQ(Text("ProductName"), "blitfield");
  EXPECT_EQ(Text("FileVersion"), BLITFIELD_VERSION);
  EXPECT_EQ(Text("ProductVersion"), BLITFIELD_VERSION);
  EXPECT_EQ(Text("OriginalFilename"), "blitfield.dll");
  EXPECT_NE(Text("FileDescription").find("ZUNO"), std::string::npos) << Text("FileDescription");
}

TEST_F(VersionResourceTest, FixedInfoCarriesTheSameNumbers) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", &value, &length));
  // The size is checked before the cast below, so that no field is read past the end of the value.
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The version's numbers, missing ones as 0.
  std::string expected = BLITFIELD_VERSION;
  for (size_t dots = std::count(expected.begin(), expected.end(), '.'); dots < 3; ++dots) {
    expected += ".0";
  }
  // Each 32-bit half packs two 16-bit numbers, high word first: 0x00010002 in dwFileVersionMS
  // gives "1.2".
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

}  // namespace
