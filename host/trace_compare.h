// Comparing two traces (trace.h) entry by entry, and the report of the first difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/trace.h"

namespace zuno {

inline constexpr size_t kNoDifference = ~size_t{0};

// The index of the first entry in which `a` and `b` differ (one ending before the other counts),
// or kNoDifference.
size_t FirstDifference(const Trace& a, const Trace& b);

struct DifferenceReportOptions {
  const char* nameA = "A";
  const char* nameB = "B";
  size_t context = 6;  // equal entries shown before the difference
  // What the program did under a tag (the fuzz harness: the action); empty: the tag alone.
  std::function<std::string(int32_t tag)> describeTag;
};

// The index, the entries of both sides there (or where one has none), the tag's description and
// the equal entries before it.
std::string DifferenceReport(const Trace& a, const Trace& b, size_t index,
                             const DifferenceReportOptions& options = {});

}  // namespace zuno
