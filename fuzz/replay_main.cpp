// Runs fuzz inputs through the fuzz target's entry as a plain program: every file named, and
// every file in every folder named, in name order. The corpus test of the normal builds runs it on
// tests/fuzz_corpus; it also replays a crash a fuzz run wrote. FUZZ_TRACE_OUT=FOLDER writes
// each input's trace on the real plug-in to FOLDER/<file name without .bin>.trace.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/lockstep.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...: no inputs given\n", argv[0]);
    return 2;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
      return 2;
    }
    std::fprintf(stderr, "input %s (%zu bytes)\n", file.filename().string().c_str(), bytes.size());
    fuzz::SetInputName(file.string());
    fuzz::SetTraceName(file.stem().string());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  fuzz::PrintFigures();
  std::printf("%zu passed, 0 failed\n", files.size());
  return 0;
}
