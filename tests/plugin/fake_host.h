// A minimal host for tests of the boundary itself: a resolver for every host entry name, whose
// entries record every lookup and call, in one log, in order. Names can be withheld (the
// resolver then answers null). One FakeHost at a time; it is the resolver's current host while
// it lives.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/host_interface.h"

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static HostProc ZUNO_CALL Resolve(const char* name);
  static FakeHost& Current();

  // "lookup NAME" for each resolver call, "NAME(args)" for each entry call.
  std::vector<std::string> log;
  std::set<std::string> withheld;

  int LookupCount(std::string_view name) const;
  int CallCount(std::string_view name) const;

  // What the entries answer.
  bool runtime = true;
  HostRect bounds{20, 10, 70, 110};
  int32_t pictureWidth = 33;
  int32_t pictureHeight = 44;
  RecordWord* classRecord = nullptr;  // the last records registered
  RecordWord* controlRecord = nullptr;
};

// A reference value for log texts and fake objects: 0x1000 + n.
HostRef FakeRef(uintptr_t n);
