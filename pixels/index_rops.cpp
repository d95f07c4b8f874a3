// Filled on first use; the function-local static makes that safe from any thread.
#include "pixels/index_rops.h"

#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

IndexRopTables Build() {
  IndexRopTables t{};
  for (int d = 0; d < 256; ++d) {
    const auto dd = static_cast<uint8_t>(d);
    for (int s = 0; s < 256; ++s) {
      const auto ss = static_cast<uint8_t>(s);
      t.andOf[d][s] = rules::RopOnIndices(Rop::kSrcAnd, dd, ss);
      t.orOf[d][s] = rules::RopOnIndices(Rop::kSrcPaint, dd, ss);
    }
    t.notOf[d] = rules::RopOnIndices(Rop::kNotSrcCopy, 0, dd);
    t.same[d] = t.andOf[d][kWhiteIndex];
  }
  return t;
}

}  // namespace

const IndexRopTables& IndexRops() {
  static const IndexRopTables tables = Build();
  return tables;
}

}  // namespace pixels
