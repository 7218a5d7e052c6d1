// SPDX-License-Identifier: MIT
#include "core/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace torakuni {
namespace {

// The bytes a player gets read back as the same clip, extremes included.
TEST(WavBytes, ReadWavReadsBackTheSameClip) {
  const std::vector<std::vector<std::int16_t>> clips = {
      {},
      {0},
      {std::numeric_limits<std::int16_t>::min(), -1, 0, 1, std::numeric_limits<std::int16_t>::max()},
      std::vector<std::int16_t>(22050, 1234),
  };
  for (const auto& samples : clips) {
    const std::string bytes = WavBytes(samples, 22050);
    EXPECT_EQ(bytes.size(), 44 + 2 * samples.size());
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4])) +
                  (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[5])) << 8) +
                  (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[6])) << 16),
              bytes.size() - 8);
    const auto clip = ReadWav(bytes);
    if (samples.empty()) continue;  // a clip without samples is no clip
    ASSERT_TRUE(clip) << samples.size();
    EXPECT_EQ(clip->rate, 22050u);
    EXPECT_EQ(clip->channels, 1u);
    EXPECT_EQ(clip->samples, samples);
  }
}

}  // namespace
}  // namespace torakuni
