/*
 * Checks how a scratch array's storage grows: a request that fits leaves pointer and contents
 * alone, ReserveKeeping carries leading elements into larger storage, and a refused request
 * changes nothing.
 */
#include "engine/scratch_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace blitfield {
namespace {

TEST(ScratchArray, GrowsOnlyWhenAskedForMore) {
  ScratchArray<uint32_t> a;
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_EQ(a.data(), nullptr);
  ASSERT_TRUE(a.Reserve(8));
  const uint32_t* first = a.data();
  for (uint32_t i = 0; i < 8; ++i) a[i] = i;
  ASSERT_TRUE(a.Reserve(4));  // fits: same room, same contents
  EXPECT_EQ(a.data(), first);
  EXPECT_EQ(a[7], 7u);
  ASSERT_TRUE(a.Reserve(100));
  EXPECT_GE(a.capacity(), 100u);
}

TEST(ScratchArray, ReserveKeepingKeepsTheFirstElements) {
  ScratchArray<uint32_t> a;
  ASSERT_TRUE(a.Reserve(4));
  for (uint32_t i = 0; i < 4; ++i) a[i] = 10 + i;
  // Only 3 of the 4 elements are asked to survive, so a[3] is left unchecked.
  ASSERT_TRUE(a.ReserveKeeping(1000, 3));
  EXPECT_GE(a.capacity(), 1000u);
  EXPECT_EQ(a[0], 10u);
  EXPECT_EQ(a[2], 12u);
}

TEST(ScratchArray, RefusedRoomKeepsTheOldOne) {
  ScratchArray<uint64_t> a;
  ASSERT_TRUE(a.Reserve(16));
  const uint64_t* first = a.data();
  // At 8 bytes each, max / 4 elements need about twice what size_t counts.
  EXPECT_FALSE(a.Reserve(std::numeric_limits<size_t>::max() / 4));  // more bytes than size_t holds
  EXPECT_FALSE(a.Reserve(std::numeric_limits<size_t>::max()));
  EXPECT_EQ(a.data(), first);
  EXPECT_EQ(a.capacity(), 16u);
}

}  // namespace
}  // namespace blitfield
