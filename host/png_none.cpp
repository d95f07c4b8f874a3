// No PNG files: the build found no libpng. Every PNG call fails.
#include "host/png_codec.h"

namespace zuno::png {

bool Available() {
  return false;
}

bool Write(const std::string&, int32_t, int32_t, const std::vector<uint8_t>&) {
  return false;
}

bool Read(const std::string&, int32_t, int32_t*, int32_t*, std::vector<uint8_t>*) {
  return false;
}

}  // namespace zuno::png
