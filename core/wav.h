// SPDX-License-Identifier: MIT
#pragma once
// Reading the voice's clips: RIFF/WAVE files of 16-bit PCM. Never fails
// loudly: a file that is not such a clip gives nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torakuni {

struct PcmClip {
  std::uint32_t rate = 0;    // samples per second
  std::uint16_t channels = 0;
  std::vector<std::int16_t> samples;  // interleaved when there are several channels

  double Seconds() const {
    return rate == 0 || channels == 0 ? 0.0
                                      : static_cast<double>(samples.size()) / channels / rate;
  }
};

// The clip in a WAV file's bytes: a "fmt " chunk of 16-bit PCM (format 1, or
// the extensible format with the PCM sub-format) and a "data" chunk, other
// chunks skipped; nothing for anything else, a truncated file included.
std::optional<PcmClip> ReadWav(std::string_view bytes);

// A WAV file's bytes for mono 16-bit PCM at `rate` samples per second (what
// ReadWav reads back), for players that take a whole file in memory.
std::string WavBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate);

}  // namespace torakuni
