// SPDX-License-Identifier: MIT
#pragma once
// A random source that plays a script, for the tests of the draw. No Qt here.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/random.h"

namespace torakuni::testing {

// Plays the scripted values in order, as they are (a value outside [0, n) is
// passed on), and records the bound of every call. A call past the end of the
// script is a fault of the test: it stops the test program with a message,
// so it can neither pass nor draw for ever. With `then`, the calls past the
// end go to that source instead (for a draw of which only the first values
// matter, such as the first page of a quiz of the whole table).
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> script, RandomSource* then = nullptr)
      : script_(std::move(script)), then_(then) {}

  std::int32_t Below(std::int32_t n) override {
    bounds_.push_back(n);
    if (next_ < script_.size()) return script_[next_++];
    if (then_ != nullptr) return then_->Below(n);
    std::fprintf(stderr, "ScriptedRandom: the script of %zu values ran out at call %zu (n = %d)\n",
                 script_.size(), bounds_.size(), static_cast<int>(n));
    std::abort();
  }

  // The bound of every call, in order.
  const std::vector<std::int32_t>& Bounds() const { return bounds_; }
  // Every scripted value has been played.
  bool Finished() const { return next_ == script_.size(); }

 private:
  std::vector<std::int32_t> script_;
  RandomSource* then_;
  std::vector<std::int32_t> bounds_;
  std::size_t next_ = 0;
};

}  // namespace torakuni::testing
