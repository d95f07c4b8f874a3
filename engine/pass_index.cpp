// PassIndex storage.
#include "engine/pass_index.h"

#include <new>

namespace blitfield {

PassIndex::~PassIndex() {
  delete[] boxes;
  delete[] present;
  delete[] found;
}

bool PassIndex::Reserve(uint32_t n) noexcept {
  if (n <= capacity) return true;
  auto* b = new (std::nothrow) GridBox[n];
  auto* p = new (std::nothrow) uint8_t[n];
  auto* f = new (std::nothrow) uint32_t[n];
  // The old arrays are untouched until all three new ones exist, so a failure leaves the index
  // usable at its old capacity.
  if (b == nullptr || p == nullptr || f == nullptr) {
    delete[] b;
    delete[] p;
    delete[] f;
    return false;
  }
  // Nothing is copied across: after growth the contents are uninitialised and must be filled
  // again.
  delete[] boxes;
  delete[] present;
  delete[] found;
  boxes = b;
  present = p;
  found = f;
  capacity = n;
  return true;
}

}  // namespace blitfield
