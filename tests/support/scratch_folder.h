// SPDX-License-Identifier: MIT
#pragma once
// A new empty folder of its own under the system's temporary folder, for the
// tests of every system: mkdtemp under $TMPDIR (when absolute) or /tmp on
// POSIX systems; on Windows a fresh name in the folder GetTempPathW gives.
// Paths are UTF-8, as everywhere in the program.

#include "tests/support/windows_api.h"
#ifndef _WIN32
#include <stdlib.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_system.h"

namespace torakuni::testing {

// The system's temporary folder, UTF-8, without a separator at its end.
inline std::string SystemTemporaryFolder() {
#ifdef _WIN32
  wchar_t wide[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, wide);
  if (length == 0 || length > MAX_PATH + 1) return {};
  std::string folder = files::Utf16ToUtf8(std::u16string(wide, wide + length));
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
#else
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
#endif
}

// Makes a new folder "<temporary folder>/<prefix><unique part>"; its UTF-8
// path, or empty when none could be made.
inline std::string MakeScratchFolder(const std::string& prefix) {
  const std::string parent = SystemTemporaryFolder();
  if (parent.empty()) return {};
#ifdef _WIN32
  std::random_device seed;
  std::mt19937_64 draw((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                       static_cast<std::uint64_t>(GetCurrentProcessId()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = parent + "\\" + prefix + std::to_string(draw() % 1000000000000ull);
    const int made = files::MakeFolder(folder, 0700);
    if (made == 0) return folder;
    if (made != EEXIST) return {};
  }
  return {};
#else
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
#endif
}

// Removes a folder and all it holds, write permission given back first (a
// test may have taken it away); quietly, as a test's last step.
inline void RemoveScratchFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return;
  const fs::path root = files::PathOf(folder);
  std::error_code error;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(root, error);
}

// A scratch folder for the length of a scope.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) : folder_(MakeScratchFolder(prefix)) {}
  ~ScratchFolder() { RemoveScratchFolder(folder_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when it could not be made.
  const std::string& path() const { return folder_; }
  // A name inside it (UTF-8, '/' as the separator, which both systems take).
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

}  // namespace torakuni::testing
