// Included before every source of the web build. The libc++ of Debian's Emscripten (3.1.6,
// libc++ 13) lacks a few C++20 library pieces that its clang can provide; they are supplied here
// and only while that library lacks them, so the sources stay plain C++20.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
