// The reference table behind every object check: lookups after any mix of inserts and erases
// (erasing shifts runs back) agree with a plain map, and misses never find a stale entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "host/ref_table.h"

namespace {

using zuno::Ref;
using zuno::RefTable;

Ref RefOf(uintptr_t key) {
  return reinterpret_cast<Ref>(key);
}

TEST(RefTable, AgreesWithAMapThroughGrowthAndErasure) {
  RefTable table;
  std::map<uintptr_t, int> model;
  std::mt19937 random(7);
  // Heap-like keys (16-aligned, close together) so that runs form and erasures shift them.
  std::uniform_int_distribution<uintptr_t> pick(1, 3000);
  for (int step = 0; step < 20000; ++step) {
    const uintptr_t key = 0x10000 + 16 * pick(random);
    if (model.count(key) != 0) {
      table.Erase(RefOf(key));
      model.erase(key);
    } else {
      table.Insert(RefTable::Entry{key, nullptr, step, 1, 0, zuno::ObjectKind::kPicture});
      RefTable::Entry* inserted = table.Lookup(RefOf(key));
      ASSERT_NE(inserted, nullptr) << "key " << key << " at step " << step;
      inserted->uses = step + 2;  // counts change in place and move with it
      model[key] = step;
    }
    if (step % 997 != 0) continue;
    ASSERT_EQ(table.size(), model.size());
    for (uintptr_t k = 0x10000; k <= 0x10000 + 16 * 3000; k += 16) {
      const RefTable::Entry* e = table.Lookup(RefOf(k));
      const auto it = model.find(k);
      ASSERT_EQ(e != nullptr, it != model.end()) << "key " << k << " at step " << step;
      if (e != nullptr) {
        EXPECT_EQ(e->id, it->second);
        EXPECT_EQ(e->uses, it->second + 2);
      }
    }
  }
  EXPECT_EQ(table.Lookup(nullptr), nullptr);
  EXPECT_EQ(table.Lookup(RefOf(0x10008)), nullptr);  // never inserted, between two keys
  table.Erase(RefOf(0x10008));                       // erasing a stranger changes nothing
  EXPECT_EQ(table.size(), model.size());
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  for (const auto& [key, id] : model) EXPECT_EQ(table.Lookup(RefOf(key)), nullptr);
}

}  // namespace
