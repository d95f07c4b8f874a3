// The seeded differential test: random host programs (random_script.h), one per seed, each
// played in lockstep on both plug-ins (lockstep.h).
//
//   fuzz_seeded --seeds 1:600                 seeds 1 to 600; fails at the first difference
//   fuzz_seeded --seeds 37:37 --write DIR     writes seed 37's input to DIR/seed-37.bin, for
//                                             fuzz_replay (FUZZ_TRACE=1 prints every action)
//   FUZZ_TRACE_OUT=DIR fuzz_seeded --seeds 1:9  writes each seed's trace on the real plug-in to
//                                             DIR/seed-N.trace
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/lockstep.h"
#include "fuzz/random_script.h"

namespace {

bool ParseSeeds(const char* text, uint64_t* first, uint64_t* last) {
  char* end = nullptr;
  *first = std::strtoull(text, &end, 10);
  if (end == text || *end != ':') return false;
  const char* rest = end + 1;
  *last = std::strtoull(rest, &end, 10);
  return end != rest && *end == '\0' && *first <= *last;
}

bool Write(const std::filesystem::path& folder, uint64_t seed, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = folder / ("seed-" + std::to_string(seed) + ".bin");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  std::fprintf(stderr, "wrote %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t first = 0;
  uint64_t last = 0;
  const char* folder = nullptr;
  bool seeds = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--seeds") seeds = ParseSeeds(argv[i + 1], &first, &last);
    if (flag == "--write") folder = argv[i + 1];
  }
  if (!seeds || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s --seeds FIRST:LAST [--write FOLDER]\n", argv[0]);
    return 2;
  }
  for (uint64_t seed = first; seed <= last; ++seed) {
    const std::vector<uint8_t> bytes = fuzz::RandomScript(seed);
    if (folder != nullptr && !Write(folder, seed, bytes)) return 2;
    const std::string replay = std::string(argv[0]) + " --seeds " + std::to_string(seed) + ":" +
                               std::to_string(seed) + " --write .";
    fuzz::SetInputName("seed " + std::to_string(seed) + " (" + replay + " writes it)");
    fuzz::SetTraceName("seed-" + std::to_string(seed));
    fuzz::RunInput(bytes.data(), bytes.size());
  }
  fuzz::PrintFigures();
  std::printf("%llu seeds, no difference\n", static_cast<unsigned long long>(last - first + 1));
  return 0;
}
