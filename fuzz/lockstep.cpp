/*
 * Plays one input on two plug-ins in turn and reports the first place where their traces part.
 * Side A plays first and fills the facts, the action notes and its trace; side B then replays
 * those facts while its trace is held against side A's. RunInput wraps this for a single input and
 * adds side A's counts to process-wide totals.
 */
#include "fuzz/lockstep.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

#include "host/trace.h"
#include "host/trace_compare.h"

namespace fuzz {
namespace {

// Both traces' tags are described from side A's notes, since side B records none.
std::string Report(const zuno::Trace& a, const zuno::Trace& b, size_t index,
                   const std::vector<ActionNote>& notes, const LockstepOptions& options) {
  zuno::DifferenceReportOptions report;
  report.describeTag = [&notes](int32_t tag) { return DescribeAction(notes, tag); };
  return "side A: " + options.pluginA + "\nside B: " + options.pluginB + "\n" +
         zuno::DifferenceReport(a, b, index, report);
}

// Stops at the first failed write and ends the process through Fail, as it does when the file
// cannot be opened; the folder must already exist.
void WriteTrace(const zuno::Trace& trace, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t i = 0; i < trace.size() && out; ++i) out << trace.Describe(i) << '\n';
  if (!out) Fail("cannot write the trace " + path);
}

std::string& TraceName() {
  static std::string name;
  return name;
}

// An empty result means no trace is written. Folder "out" and name "seed1" give "out/seed1.trace".
std::string TraceFile() {
  const char* folder = std::getenv("FUZZ_TRACE_OUT");
  if (folder == nullptr || *folder == '\0' || TraceName().empty()) return {};
  return std::string(folder) + "/" + TraceName() + ".trace";
}

}  // namespace

LockstepResult PlayLockstep(const uint8_t* data, size_t size, const LockstepOptions& options) {
  std::vector<uint8_t> facts;
  std::vector<ActionNote> notes;
  zuno::Trace traceA;
  Side a;
  a.name = "A";
  a.plugin = options.pluginA;
  a.trace = &traceA;
  a.facts = &facts;
  a.notes = &notes;
  PlaySide(data, size, &a);
  // Written before side B starts, so the file is there even if side B ends the process.
  if (!options.traceFile.empty()) WriteTrace(traceA, options.traceFile);

  zuno::Trace traceB;
  LockstepResult result;
  // The callback holds references to locals of this function, so traceB must not record after it
  // returns.
  traceB.Expect(&traceA, [&](size_t index) {
    result.same = false;
    result.report = Report(traceA, traceB, index, notes, options);
    if (options.failFast) Fail("the two plug-ins part:\n" + result.report);
  });
  Side b;
  b.name = "B";
  b.plugin = options.pluginB;
  b.trace = &traceB;
  b.oracles = false;  // its records are its own
  b.replayFacts = true;
  b.facts = &facts;
  PlaySide(data, size, &b);

  // Catches a difference that the callback did not report; result.same keeps an earlier report
  // from being replaced.
  const size_t at = zuno::FirstDifference(traceA, traceB);
  if (result.same && at != zuno::kNoDifference) {
    result.same = false;
    result.report = Report(traceA, traceB, at, notes, options);
    if (options.failFast) Fail("the two plug-ins part:\n" + result.report);
  }
  // Comes last because its message claims equal traces.
  if (result.same && b.factsRanOut) {
    result.same = false;
    result.report = "side B asked the library's state more often than side A, with equal traces";
    if (options.failFast) Fail(result.report);
  }
  result.entries = traceA.size();
  result.hostCalls = a.hostCalls;
  result.programCalls = a.programCalls;
  result.frames = a.frames;
  return result;
}

Figures& Totals() {
  static Figures figures;
  return figures;
}

void PrintFigures() {
  const Figures& f = Totals();
  // The casts match %llu, as uint64_t may be a different type of the same width.
  std::fprintf(
      stderr,
      "fuzz figures: %llu inputs, %llu host calls compared, %llu trace entries compared, "
      "%llu program calls, %llu frames\n",
      static_cast<unsigned long long>(f.inputs), static_cast<unsigned long long>(f.hostCalls),
      static_cast<unsigned long long>(f.entries), static_cast<unsigned long long>(f.programCalls),
      static_cast<unsigned long long>(f.frames));
}

void SetTraceName(std::string name) {
  TraceName() = std::move(name);
}

void RunInput(const uint8_t* data, size_t size) {
  LockstepOptions options;
  options.traceFile = TraceFile();
  const LockstepResult r = PlayLockstep(data, size, options);
  Figures& totals = Totals();
  ++totals.inputs;
  totals.hostCalls += r.hostCalls;
  totals.entries += r.entries;
  totals.programCalls += r.programCalls;
  totals.frames += r.frames;
  // A long run tells how far it got now and then, not only when it ends.
  if (totals.inputs % 20000 == 0) PrintFigures();
}

}  // namespace fuzz
