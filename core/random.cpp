// SPDX-License-Identifier: MIT
#include "core/random.h"

#include <ctime>

namespace torakuni {

// Holds the one process-wide generator, built on first use, which SeedRandom seeds from the clock
// and RandomBelow draws from; a bound of zero or less consumes nothing.
std::int32_t SeededRandom::Below(std::int32_t n) {
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(engine_() % static_cast<std::uint32_t>(n));
}

SeededRandom& ProgramRandom() {
  static SeededRandom generator;
  return generator;
}

void SeedRandom() {
  ProgramRandom().Seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

std::int32_t RandomBelow(std::int32_t n) { return ProgramRandom().Below(n); }

}  // namespace torakuni
