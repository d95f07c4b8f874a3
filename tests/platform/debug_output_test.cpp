// OutputDebugStringA: the sink gets exactly the texts; the default is silent unless
// BLITFIELD_DEBUG_OUTPUT is set.
#include <cstdlib>
#include <string>
#include <vector>

#include "standin_fixture.h"

namespace standin_test {
namespace {

using DebugOutput = StandinTest;

// The switch in the environment; an empty value on Windows removes the variable.
void SetDebugOutputVariable(bool set) {
#ifdef _WIN32
  _putenv_s("BLITFIELD_DEBUG_OUTPUT", set ? "1" : "");
#else
  if (set) {
    setenv("BLITFIELD_DEBUG_OUTPUT", "1", 1);
  } else {
    unsetenv("BLITFIELD_DEBUG_OUTPUT");
  }
#endif
}

void Collect(const char* text, void* context) {
  // Builds a std::string from the text, so the list keeps its own copy.
  static_cast<std::vector<std::string>*>(context)->push_back(text);
}

TEST_F(DebugOutput, SinkReceivesExactTexts) {
  std::vector<std::string> texts;
  StandinSetDebugSink(Collect, &texts);
  OutputDebugStringA("srcDC is nil");
  OutputDebugStringA("selfDC is nil\n");
  // A null text must not reach the sink, while the empty one below must: five calls, four entries.
  OutputDebugStringA(nullptr);
  OutputDebugStringA("");
  OutputDebugStringA("new sTilePic is nil\n");
  EXPECT_EQ(texts, (std::vector<std::string>{"srcDC is nil", "selfDC is nil\n", "",
                                             "new sTilePic is nil\n"}));
  StandinReset();
  OutputDebugStringA("after reset");
  EXPECT_EQ(texts.size(), 4u);
}

TEST_F(DebugOutput, DefaultIsSilentUnlessTheEnvironmentAsks) {
  // Cleared first, because the test may be started with the variable already set.
  SetDebugOutputVariable(false);
  testing::internal::CaptureStderr();
  OutputDebugStringA("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Set after an earlier call was silent, so the default output must notice the change within one
  // process.
  SetDebugOutputVariable(true);
  testing::internal::CaptureStderr();
  OutputDebugStringA("destDC is nil");
  OutputDebugStringA("g is nil\n");
  // The two texts run together: no newline or prefix is added.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "destDC is nil"
            "g is nil\n");

  std::vector<std::string> texts;
  StandinSetDebugSink(Collect, &texts);
  testing::internal::CaptureStderr();
  OutputDebugStringA("to the sink");
  // A sink takes the place of stderr even while the variable is set.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(texts, std::vector<std::string>{"to the sink"});
  // The environment belongs to the whole process, so later tests would otherwise inherit the
  // setting.
  SetDebugOutputVariable(false);
}

}  // namespace
}  // namespace standin_test
