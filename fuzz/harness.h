// The fuzz harness: decodes one input (script.h) into a hostile host program and plays it
// against the plug-in through the host emulator and the published interface only, checking the
// oracles (oracles.h, reference_render.h) after every action and the host's report at the end.
// Any failure ends the process through abort() with a message that says what broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Process-wide figures, printed by PrintFigures.
struct Figures {
  uint64_t inputs = 0;
  uint64_t hostCalls = 0;     // calls of the host's entries by the plug-in (the emulator's counts)
  uint64_t programCalls = 0;  // calls of the plug-in by the program: accessors, methods, hooks
  uint64_t frames = 0;        // NextFrame events
  uint64_t framesCompared = 0;  // compositions compared with the from-scratch render
};
Figures& Totals();
void PrintFigures();

// Runs one input on a fresh host; aborts on any oracle failure.
void RunInput(const uint8_t* data, size_t size);

// The plug-in the harness loads (the build's libblitfield).
const char* PluginPath();

[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
