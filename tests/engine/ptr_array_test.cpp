// PtrArray: growth steps, the shrink rule at its boundaries, order on removal, At.
#include "engine/ptr_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using blitfield::PtrArray;

// Turns a number into a pointer value that is only stored and compared, never followed.
void* P(uintptr_t n) {
  return reinterpret_cast<void*>(n);
}

// Owns a PtrArray for one test and empties it at the end, so its storage is released even when an
// assertion leaves the test early.
struct Array {
  PtrArray a{};
  explicit Array(uint32_t growBy) { a.growBy = growBy; }
  ~Array() { a.RemoveAll(); }
  // Appends the numbers from 1 up, so no item is null and a value tells its first position. A
  // failed ASSERT leaves only this function, not the calling test.
  void Fill(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(a.Append(P(i + 1)));
  }
  std::vector<uintptr_t> Items() const {
    std::vector<uintptr_t> out;
    for (uint32_t i = 0; i < a.count; ++i) out.push_back(reinterpret_cast<uintptr_t>(a.items[i]));
    return out;
  }
};

TEST(PtrArrayTest, AllZerosIsEmpty) {
  PtrArray a{};
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.capacity, 0u);
  EXPECT_EQ(a.items, nullptr);
  a.RemoveAll();
  EXPECT_EQ(a.items, nullptr);
}

struct GrowthCase {
  uint32_t growBy;
  uint32_t appends;
  uint32_t capacity;
};

// A step of 64 or 16 is added each time, so 129 items at 64 need three steps, 192. With growBy 0
// the capacity doubles from 16: 33 items give 64 and 65 give 128. A step of 4 still starts at 16.
TEST(PtrArrayTest, GrowsByItsStep) {
  const GrowthCase cases[] = {
      {64, 1, 64},  {64, 64, 64}, {64, 65, 128}, {64, 129, 192}, {16, 1, 16},
      {16, 17, 32}, {16, 33, 48}, {16, 49, 64},  {0, 1, 16},     {0, 16, 16},
      {0, 17, 32},  {0, 33, 64},  {0, 65, 128},  {4, 1, 16},     {4, 17, 32},
  };
  for (const GrowthCase& c : cases) {
    Array arr(c.growBy);
    arr.Fill(c.appends);
    EXPECT_EQ(arr.a.capacity, c.capacity) << "growBy " << c.growBy << ", " << c.appends;
    EXPECT_EQ(arr.a.count, c.appends);
    EXPECT_EQ(arr.a.growBy, c.growBy);
  }
}

struct ShrinkCase {
  uint32_t growBy;
  uint32_t capacity;  // before the removals
  uint32_t countAfter;
  uint32_t capacityAfter;
};

// In the rows that shrink, the count has fallen below a third of the capacity: at 64, 21 items
// shrink it (63 < 64) but 22 do not (66). Capacities already at one step stay, even when empty.
TEST(PtrArrayTest, ShrinksOnlyPastTwiceTheStep) {
  const ShrinkCase cases[] = {
      {64, 192, 63, 64}, {64, 192, 64, 192}, {64, 192, 0, 64}, {16, 48, 15, 16},
      {16, 48, 16, 48},  {0, 64, 21, 32},    {0, 64, 22, 64},  {0, 128, 0, 16},
      {0, 16, 0, 16},    {64, 64, 0, 64},    {16, 16, 0, 16},
  };
  for (const ShrinkCase& c : cases) {
    Array arr(c.growBy);
    // Sets the capacity first; one item more than countAfter still fits, so only the removal can
    // change it.
    ASSERT_TRUE(arr.a.SetCapacity(c.capacity));
    arr.Fill(c.countAfter + 1);
    arr.a.RemoveAt(arr.a.count - 1);
    EXPECT_EQ(arr.a.count, c.countAfter);
    EXPECT_EQ(arr.a.capacity, c.capacityAfter)
        << "growBy " << c.growBy << ", capacity " << c.capacity << ", count " << c.countAfter;
    EXPECT_EQ(arr.Items().size(), c.countAfter);
  }
}

TEST(PtrArrayTest, RemovingDownFromAFullArrayShrinksAtTheBoundary) {
  Array arr(64);
  arr.Fill(192);
  ASSERT_EQ(arr.a.capacity, 192u);
  while (arr.a.count > 64) arr.a.RemoveAt(arr.a.count - 1);
  EXPECT_EQ(arr.a.capacity, 192u);
  // One call has to close the gap at the front and move to smaller storage, keeping 2 to 64 in
  // order.
  arr.a.RemoveAt(0);
  EXPECT_EQ(arr.a.count, 63u);
  EXPECT_EQ(arr.a.capacity, 64u);
  EXPECT_EQ(arr.a.items[0], P(2));
  EXPECT_EQ(arr.a.items[62], P(64));
}

TEST(PtrArrayTest, RemovalKeepsTheOrderOfTheRest) {
  Array arr(16);
  arr.Fill(5);
  arr.a.RemoveAt(4);
  EXPECT_EQ(arr.Items(), (std::vector<uintptr_t>{1, 2, 3, 4}));
  arr.a.RemoveAt(0);
  EXPECT_EQ(arr.Items(), (std::vector<uintptr_t>{2, 3, 4}));
  arr.a.RemoveAt(1);
  EXPECT_EQ(arr.Items(), (std::vector<uintptr_t>{2, 4}));
  arr.a.RemoveAt(7);  // beyond the count: nothing
  EXPECT_EQ(arr.Items(), (std::vector<uintptr_t>{2, 4}));
}

TEST(PtrArrayTest, SetCapacityKeepsTheFirstPointers) {
  Array arr(0);
  arr.Fill(10);
  // An explicit capacity is taken as given, even below the usual minimum of 16, and cuts the count
  // to fit.
  ASSERT_TRUE(arr.a.SetCapacity(4));
  EXPECT_EQ(arr.a.capacity, 4u);
  EXPECT_EQ(arr.Items(), (std::vector<uintptr_t>{1, 2, 3, 4}));
  ASSERT_TRUE(arr.a.SetCapacity(0));
  EXPECT_EQ(arr.a.items, nullptr);
  EXPECT_EQ(arr.a.count, 0u);
}

TEST(PtrArrayTest, RemoveAllKeepsTheStepAndAllowsReuse) {
  Array arr(64);
  arr.Fill(3);
  arr.a.RemoveAll();
  EXPECT_EQ(arr.a.items, nullptr);
  EXPECT_EQ(arr.a.count, 0u);
  EXPECT_EQ(arr.a.capacity, 0u);
  EXPECT_EQ(arr.a.growBy, 64u);
  arr.Fill(1);
  // The kept step decides this: with growBy lost, the first append would give 16.
  EXPECT_EQ(arr.a.capacity, 64u);
}

TEST(PtrArrayTest, AtRaisesTheCountButNeverAllocates) {
  Array arr(0);
  arr.Fill(2);
  ASSERT_EQ(arr.a.capacity, 16u);
  // Index 5 lies past the count but inside the 16 slots, so the count becomes 5 + 1.
  arr.a.At(5) = P(99);
  EXPECT_EQ(arr.a.count, 6u);
  EXPECT_EQ(arr.a.items[5], P(99));
  EXPECT_EQ(arr.a.At(1), P(2));
  EXPECT_EQ(arr.a.count, 6u);
  // Beyond the storage: a write goes nowhere and the array is unchanged.
  arr.a.At(16) = P(7);
  EXPECT_EQ(arr.a.count, 6u);
  EXPECT_EQ(arr.a.capacity, 16u);
}

}  // namespace
