/*
 * Finds the index where two traces part and turns an index into a readable report. The report
 * trusts the index it is given, so a caller gets it first from FirstDifference and passes the same
 * two traces in the same order.
 */
#include "host/trace_compare.h"

#include <algorithm>

namespace zuno {
namespace {

std::string EntryLine(const Trace& t, size_t i, const char* name) {
  if (i >= t.size()) return std::string(name) + ": (no entry; the trace ends here)";
  return std::string(name) + ": " + t.Describe(i);
}

}  // namespace

size_t FirstDifference(const Trace& a, const Trace& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (!a.Same(i, b, i)) return i;
  }
  // If one trace is a prefix of the other, its end is the difference: sizes 5 and 7, equal so far,
  // give 5.
  return a.size() == b.size() ? kNoDifference : n;
}

std::string DifferenceReport(const Trace& a, const Trace& b, size_t index,
                             const DifferenceReportOptions& options) {
  std::string text = "the traces differ at entry " + std::to_string(index) + " (" + options.nameA +
                     " has " + std::to_string(a.size()) + " entries so far, " + options.nameB +
                     " " + std::to_string(b.size()) + ")\n";
  // Past the end of a, b may still have the entry and so its tag; the size check below covers both
  // having ended.
  const Trace& where = index < a.size() ? a : b;
  if (index < where.size() && options.describeTag) {
    text += "  in " + options.describeTag(where[index].tag) + "\n";
  }
  text += "  " + EntryLine(a, index, options.nameA) + "\n";
  text += "  " + EntryLine(b, index, options.nameB) + "\n";
  // Stops at 0 instead of wrapping the unsigned value: with context 6, index 4 starts at 0 and
  // index 10 at 4.
  const size_t from = index > options.context ? index - options.context : 0;
  if (from < index) text += "  before it, on both sides:\n";
  for (size_t i = from; i < index && i < a.size(); ++i) {
    text += "    " + std::to_string(i) + ": " + a.Describe(i) + "\n";
  }
  return text;
}

}  // namespace zuno
