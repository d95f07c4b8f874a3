// Conversions of a span between formats, one routine per pair of depths (Convert<From, To>),
// with the colour work done by small tables: the colour table in each format for depth 8 as
// source, the nearest cube level of a channel for depth 8 as destination. The pairs that every
// frame moves in bulk have kernels of their own (convert_spans.cpp, avx2_rows.cpp).
#include <array>

#include "pixels/avx2_rows.h"
#include "pixels/fast_rows.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

template <int D>
constexpr int kBytes = D / 8;

// Little-endian stored values, moved as one word where the machine's order allows.
template <int D>
inline uint32_t Load(const uint8_t* row, int64_t x) {
  if constexpr (D == 1) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  } else if constexpr (D == 8) {
    return row[x];
  } else if constexpr (D == 24) {
    // Byte by byte: a 3-byte copy into a word would go through memory and stall the load.
    const uint8_t* p = row + 3 * x;
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  } else if constexpr (std::endian::native == std::endian::little) {
    uint32_t v = 0;
    std::memcpy(&v, row + kBytes<D> * x, kBytes<D>);
    return v;
  } else {
    uint32_t v = 0;
    for (int i = 0; i < kBytes<D>; ++i) v |= uint32_t{row[kBytes<D> * x + i]} << (8 * i);
    return v;
  }
}

template <int D>
inline void Store(uint8_t* row, int64_t x, uint32_t v) {
  uint8_t* p = row + kBytes<D> * x;
  if constexpr (D == 8) {
    *p = static_cast<uint8_t>(v);
  } else if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, kBytes<D>);
  } else {
    for (int i = 0; i < kBytes<D>; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// Entry i of the colour table as a stored value of depth D.
template <int D>
constexpr std::array<uint32_t, 256> MakePalette() {
  std::array<uint32_t, 256> p{};
  for (int i = 0; i < 216; ++i) {
    const uint32_t r = 51u * (i / 36), g = 51u * (i / 6 % 6), b = 51u * (i % 6);
    p[i] = D == 16 ? (r >> 3 << 10) | (g >> 3 << 5) | (b >> 3) : (r << 16) | (g << 8) | b;
  }
  return p;
}
template <int D>
constexpr std::array<uint32_t, 256> kPalette = MakePalette<D>();

// Nearest cube level of an 8-bit channel, times the channel's weight in the index.
constexpr std::array<uint8_t, 256> MakeLevels(int weight) {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>((c + 25) / 51 * weight);
  return t;
}
constexpr std::array<uint8_t, 256> kRedLevel = MakeLevels(36);
constexpr std::array<uint8_t, 256> kGreenLevel = MakeLevels(6);
constexpr std::array<uint8_t, 256> kBlueLevel = MakeLevels(1);

constexpr std::array<uint8_t, 32> MakeWiden5() {
  std::array<uint8_t, 32> t{};
  for (uint32_t c = 0; c < 32; ++c) t[c] = rules::Widen5(c);
  return t;
}
constexpr std::array<uint8_t, 32> kWiden5 = MakeWiden5();

// One colour pixel of depth From as depth To (both 8 or more, different).
template <int From, int To>
inline uint32_t Cvt(uint32_t v) {
  if constexpr (From == 8) {
    return kPalette<To>[v];
  } else if constexpr (From == 16) {
    const uint32_t r = kWiden5[(v >> 10) & 31], g = kWiden5[(v >> 5) & 31], b = kWiden5[v & 31];
    if constexpr (To == 8) return kRedLevel[r] + kGreenLevel[g] + kBlueLevel[b];
    return (r << 16) | (g << 8) | b;
  } else if constexpr (To == 8) {
    return kRedLevel[(v >> 16) & 255] + kGreenLevel[(v >> 8) & 255] + kBlueLevel[v & 255];
  } else if constexpr (To == 16) {
    return (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
  } else {
    return v & 0xFFFFFF;  // 24 <-> 32: the reserved byte is dropped or 0
  }
}

// 1 -> 1: the bits realigned to the output's phase, a byte at a time.
void Realign(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n) {
  const int64_t phase = ox & 7;
  const int64_t bytes = (phase + n + 7) >> 3;
  uint8_t* o = out + (ox >> 3);
  for (int64_t q = 0; q < bytes; ++q) o[q] = FetchBits8(src, sx - phase + 8 * q, sx + n);
}

// Colour -> 1: white in the source's own format becomes 1.
template <int From>
void PackWhite(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n) {
  uint8_t* o = out + (ox >> 3);
  int bit = static_cast<int>(ox & 7);
  unsigned acc = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (rules::IsWhiteRaw(Load<From>(src, sx + i), From)) acc |= 0x80u >> bit;
    if (++bit == 8) {
      *o++ = static_cast<uint8_t>(acc);
      acc = 0;
      bit = 0;
    }
  }
  if (bit != 0) *o = static_cast<uint8_t>(acc);
}

template <int From, int To>
void Convert(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n) {
  if constexpr (From == 1 && To == 1) {
    Realign(src, sx, out, ox, n);
  } else if constexpr (To == 1) {
    PackWhite<From>(src, sx, out, ox, n);
  } else if constexpr (From == To) {
    std::memcpy(out + kBytes<To> * ox, src + kBytes<From> * sx,
                static_cast<size_t>(n * kBytes<To>));
  } else if constexpr (From == 1) {
    constexpr uint32_t kWhite = rules::WhiteRaw(To);
    for (int64_t i = 0; i < n; ++i) Store<To>(out, ox + i, Load<1>(src, sx + i) ? kWhite : 0);
  } else {
    for (int64_t i = 0; i < n; ++i) Store<To>(out, ox + i, Cvt<From, To>(Load<From>(src, sx + i)));
  }
}

template <int From, int To>
constexpr KernelRow<ConvertRowFn> Row() {
  if constexpr (From == 8 && To == 32) {
    return {&Convert_8_to_32, BLITFIELD_AVX2_KERNEL(Convert_8_to_32_Avx2)};
  } else if constexpr (From == 16 && To == 32) {
    return {&Convert_16_to_32, BLITFIELD_AVX2_KERNEL(Convert_16_to_32_Avx2)};
  } else if constexpr (From == 24 && To == 32) {
    return {&Convert_24_to_32, BLITFIELD_AVX2_KERNEL(Convert_24_to_32_Avx2)};
  } else if constexpr (From == 32 && To == 24) {
    return {&Convert_32_to_24, nullptr};
  } else {
    return {&Convert<From, To>, nullptr};
  }
}

template <int From>
constexpr std::array<KernelRow<ConvertRowFn>, 5> kFrom = {
    Row<From, 1>(), Row<From, 8>(), Row<From, 16>(), Row<From, 24>(), Row<From, 32>()};

// [source][destination], in the order 1, 8, 16, 24, 32.
constexpr std::array<std::array<KernelRow<ConvertRowFn>, 5>, 5> kConvertPaths = {
    kFrom<1>, kFrom<8>, kFrom<16>, kFrom<24>, kFrom<32>};

}  // namespace

const KernelRow<ConvertRowFn>& ConvertKernels(int32_t from, int32_t to) {
  return kConvertPaths[DepthSlot(from)][DepthSlot(to)];
}

}  // namespace pixels
