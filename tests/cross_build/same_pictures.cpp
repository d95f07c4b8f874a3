// Whether PNG files show the same pixels, whatever wrote them: same_pictures A B [A B]... reads
// each pair through the host emulator and reports the first pixel where they part. Exit status
// 0 when every pair matches, 1 otherwise, 2 on bad arguments.
#include <cstdio>
#include <string>

#include "host/zunohost.h"

namespace {

bool Same(zuno::Host& host, const char* a, const char* b) {
  const zuno::Ref pa = host.LoadPicture(a);
  const zuno::Ref pb = host.LoadPicture(b);
  if (pa == nullptr || pb == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", pa == nullptr ? a : b);
    return false;
  }
  const zuno::PictureFormat fa = host.FormatOf(pa);
  const zuno::PictureFormat fb = host.FormatOf(pb);
  if (fa.width != fb.width || fa.height != fb.height) {
    std::fprintf(stderr, "%s is %d x %d, %s is %d x %d\n", a, fa.width, fa.height, b, fb.width,
                 fb.height);
    return false;
  }
  for (int32_t y = 0; y < fa.height; ++y) {
    for (int32_t x = 0; x < fa.width; ++x) {
      const zuno::Rgb ca = host.PicturePixel(pa, x, y);
      const zuno::Rgb cb = host.PicturePixel(pb, x, y);
      if (ca != cb) {
        std::fprintf(stderr, "%s and %s part at (%d, %d): #%02x%02x%02x and #%02x%02x%02x\n", a, b,
                     x, y, ca.r, ca.g, ca.b, cb.r, cb.g, cb.b);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s A.png B.png [A.png B.png]...\n", argv[0]);
    return 2;
  }
  zuno::Host host(BLITFIELD_PLUGIN_PATH);
  bool same = true;
  for (int i = 1; i + 1 < argc; i += 2) same = Same(host, argv[i], argv[i + 1]) && same;
  host.Finish();
  return same ? 0 : 1;
}
