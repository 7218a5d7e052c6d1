// SPDX-License-Identifier: MIT
#include "core/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace torakuni {
namespace {

// Checks the seeded generator's bounds, range and exact sequence, then the program-wide generator
// behind RandomBelow. Fixed seeds make the expected numbers repeatable.
TEST(SeededRandom, NonPositiveBoundGivesZeroWithoutDrawing) {
  SeededRandom a, b;
  a.Seed(42);
  b.Seed(42);
  EXPECT_EQ(a.Below(0), 0);
  EXPECT_EQ(a.Below(-5), 0);
  // Nothing was drawn: both generators are still in step.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Below(1000), b.Below(1000));
}

TEST(SeededRandom, StaysInRangeAndCoversIt) {
  SeededRandom r;
  r.Seed(7);
  for (std::int32_t n : {1, 2, 4, 104, 2147483647}) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t v = r.Below(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      seen.insert(v);
    }
    // For up to 104 values, 2000 draws are enough to meet each one. The largest bound can only be
    // checked for range.
    if (n <= 104) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
    }
  }
}

// Ties each result to one raw engine number modulo the bound, so a different mapping would change
// every seeded sequence.
TEST(SeededRandom, FollowsTheEngineModuloTheBound) {
  SeededRandom r;
  r.Seed(1234);
  std::mt19937 engine(1234);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.Below(97), static_cast<std::int32_t>(engine() % 97));
}

TEST(ProgramRandom, RandomBelowUsesTheProgramGenerator) {
  ProgramRandom().Seed(99);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 10; ++i) first.push_back(RandomBelow(50));
  ProgramRandom().Seed(99);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(RandomBelow(50), first[i]);
  EXPECT_EQ(RandomBelow(0), 0);
  // No sequence is expected after this call, so only the range is checked.
  SeedRandom();
  const std::int32_t v = RandomBelow(10);
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 10);
}

}  // namespace
}  // namespace torakuni
