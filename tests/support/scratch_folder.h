// SPDX-License-Identifier: MIT
#pragma once
// A new empty folder under the system's temporary folder (TMPDIR or /tmp on
// POSIX systems, %TEMP% on Windows), for tests that run on both.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace torakuni::testing {

inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 draw((static_cast<std::uint64_t>(seed()) << 32) | seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(draw()));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
  }
  return {};
}

}  // namespace torakuni::testing
