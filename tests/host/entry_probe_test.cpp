// The entry probe sees every host entry the plug-in calls, by index, and changes nothing the
// host records of them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

struct Seen {
  std::array<int, zuno::host_entry::kCount> counts{};
  static void Probe(void* self, int entry) {
    auto* seen = static_cast<Seen*>(self);
    if (entry >= 0 && entry < zuno::host_entry::kCount) ++seen->counts[static_cast<size_t>(entry)];
  }
};

// The calls log and counts of a short session, with the probe or without.
std::vector<std::string> Session(Seen* seen, std::array<int, zuno::host_entry::kCount>* counts) {
  zuno::Options options;
  if (seen != nullptr) {
    options.entryProbe = &Seen::Probe;
    options.entryProbeContext = seen;
  }
  auto host = LoadFake("", options);
  EXPECT_TRUE(host->Loaded()) << host->LoadError();
  const zuno::Ref t = host->NewInstance("Thing");
  host->Call(t, "LeakPicture");
  host->Finish();
  for (int i = 0; i < zuno::host_entry::kCount; ++i)
    (*counts)[static_cast<size_t>(i)] = host->CallCount(zuno::host_entry::kNames[i]);
  return host->Calls();
}

TEST(EntryProbe, SeesEveryEntryAndChangesNoLog) {
  Seen seen;
  std::array<int, zuno::host_entry::kCount> probed{}, plain{};
  const std::vector<std::string> withProbe = Session(&seen, &probed);
  const std::vector<std::string> without = Session(nullptr, &plain);
  EXPECT_EQ(withProbe, without);
  EXPECT_EQ(probed, plain);
  EXPECT_EQ(seen.counts, probed);
  EXPECT_GT(seen.counts[zuno::host_entry::newPicture], 0);
}

}  // namespace
