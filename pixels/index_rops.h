// The raster operations of depth 8 as lookup tables over pairs of entries, filled once from the
// per-pixel rule (colours of the entries, then the nearest entry).
#pragma once

#include <cstdint>

namespace pixels {

struct IndexRopTables {
  uint8_t andOf[256][256];  // [d][s]: D AND S
  uint8_t orOf[256][256];   // [d][s]: D OR S
  uint8_t notOf[256];       // [s]: NOT S
  uint8_t same[256];        // [d]: D AND white, the entry itself with the black ones as 0
};

const IndexRopTables& IndexRops();

}  // namespace pixels
