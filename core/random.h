// SPDX-License-Identifier: MIT
#pragma once
// Random numbers for the quiz draw. The draw takes its source as a parameter,
// so tests can replay a scripted sequence.

#include <cstdint>
#include <random>

namespace torakuni {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [0, n); 0 without drawing anything when n is 0.
  virtual std::int32_t Below(std::int32_t n) = 0;
};

// The program's generator: seeded once per run by SeedRandom.
class SeededRandom final : public RandomSource {
 public:
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
  std::int32_t Below(std::int32_t n) override;

 private:
  std::mt19937 engine_;
};

// The process-wide generator behind RandomBelow.
SeededRandom& ProgramRandom();
// Seeds the process-wide generator with the current time in whole seconds.
void SeedRandom();
// A uniform integer in [0, n) from the process-wide generator (0 when n is 0).
// The draw does not call it: it takes ProgramRandom() as its RandomSource, so
// that tests can give it another; only the tests call RandomBelow.
std::int32_t RandomBelow(std::int32_t n);

}  // namespace torakuni
