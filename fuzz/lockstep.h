// The lockstep player: plays one fuzz input (script.h) on the real plug-in (side A) and on the
// plug-in it is compared with (side B: the reference engine), each in a host of its own, one after
// the other, and compares their traces (host/trace.h) entry by entry: every event with its
// arguments by identity, every copy onto a window, the window's pixels and the use counts at every
// boundary, every result the program read, every change of a control's bounds. Side A also checks
// the structural oracles after every action; both hosts' reports must be clean.
//
//   fuzz::LockstepResult r = fuzz::PlayLockstep(bytes.data(), bytes.size());
//   EXPECT_TRUE(r.same) << r.report;
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"

namespace fuzz {

struct LockstepOptions {
  std::string pluginA = PluginPath();
  std::string pluginB = ReferencePath();
  // Side A's trace is written here, one entry a line (Trace::Describe), when not empty: the same
  // input on another build of the plug-in must give the same file.
  std::string traceFile;
  // At the first difference: end the process with the report (the fuzzer's way, and the only one
  // that survives a side B that goes on to crash), or finish side B and return it.
  bool failFast = true;
};

struct LockstepResult {
  bool same = true;
  std::string report;      // the first difference, when not the same
  uint64_t entries = 0;    // trace entries compared
  uint64_t hostCalls = 0;  // side A's calls of host entries
  uint64_t programCalls = 0;
  uint64_t frames = 0;
};

LockstepResult PlayLockstep(const uint8_t* data, size_t size, const LockstepOptions& options = {});

// Process-wide figures of RunInput, printed by PrintFigures.
struct Figures {
  uint64_t inputs = 0;
  uint64_t hostCalls = 0;  // side A's calls of host entries, in inputs whose traces were compared
  uint64_t entries = 0;    // trace entries compared
  uint64_t programCalls = 0;
  uint64_t frames = 0;  // NextFrame events on side A
};
Figures& Totals();
void PrintFigures();

// Plays one input in lockstep, adds its figures, and ends the process at the first difference.
// With FUZZ_TRACE_OUT set to a folder, side A's trace goes to FOLDER/<name>.trace, where name is
// the last one given to SetTraceName (none: no file).
void RunInput(const uint8_t* data, size_t size);
void SetTraceName(std::string name);

}  // namespace fuzz
