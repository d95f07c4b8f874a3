// Random host programs from a seed, in the input format of script.h: a prologue that sets the
// scene (one or two windows with fields of random sizes and handlers, runaway habits included,
// pictures and sprites), then random actions with operands of the kinds each action reads,
// programs armed for events and posted, nested. The seeded differential test plays them in
// lockstep.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

std::vector<uint8_t> RandomScript(uint64_t seed);

}  // namespace fuzz
