// The fuzz harness: decodes one input (script.h) into a hostile host program and plays it
// against one plug-in through the host emulator and the published interface only. The lockstep
// player (lockstep.h) plays every input on two plug-ins this way and compares their traces.
//
// What the program does depends only on the input and on what it sees through the host (events,
// results, use counts, control bounds), with one exception: a few choices of the program follow
// the library's own state (whether a field's Run loop is under way; whether a sprite is free and
// holds a picture), read from the real plug-in's records. Side A reads them and writes them down
// as facts; side B, whose records may be laid out otherwise, replays side A's facts, so that both
// sides play one and the same program.
//
// On side A the structural oracles (oracles.h) are checked after every action. Any failure ends
// the process through abort() with a message that says what broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zuno {
class Trace;
}

namespace fuzz {

// Where an action came from, for reports: its opcode, its byte in the input and how deep in
// program code it ran (0: the input's own list).
struct ActionNote {
  uint8_t op = 0;
  uint32_t offset = 0;
  uint8_t depth = 0;
};
std::string DescribeAction(const std::vector<ActionNote>& notes, int32_t number);

// One play of an input on one plug-in.
struct Side {
  const char* name = "A";
  std::string plugin;
  zuno::Trace* trace = nullptr;  // the trace to record into, tagged with the action's number
  bool oracles = true;           // check the structure of the library's records after each action
  bool replayFacts = false;      // false: read the facts and append them; true: replay them
  std::vector<uint8_t>* facts = nullptr;
  std::vector<ActionNote>* notes = nullptr;  // filled when set: one per action, by number - 1
  // Filled by PlaySide.
  uint64_t hostCalls = 0;     // calls of the host's entries by the plug-in
  uint64_t programCalls = 0;  // calls of the plug-in by the program: accessors, methods, hooks
  uint64_t frames = 0;        // NextFrame events
  bool factsRanOut = false;   // side B asked for a fact that side A did not write down
};

// Plays one input on a fresh host; aborts on any oracle failure and on a report at teardown
// with faults that the input does not explain.
void PlaySide(const uint8_t* data, size_t size, Side* side);

// The real plug-in (the build's libblitfield), and the plug-in it is compared with: the
// reference engine, or a copy of the real one while there is none. FUZZ_REFERENCE names another.
const char* PluginPath();
const char* ReferencePath();

// Ends the process with `what`, the name of the input being played (SetInputName) and the
// figures so far.
[[noreturn]] void Fail(const std::string& what);
void SetInputName(std::string name);

}  // namespace fuzz
