// The libFuzzer entry: every input is one hostile host program (harness.h), played in lockstep
// on both plug-ins (lockstep.h). The figures are printed when the run ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/lockstep.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A process that ran inputs tells what they did; the one that only starts jobs says nothing.
  std::atexit([] {
    if (fuzz::Totals().inputs > 0) fuzz::PrintFigures();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunInput(data, size);
  return 0;
}
