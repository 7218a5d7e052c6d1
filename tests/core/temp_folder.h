// SPDX-License-Identifier: MIT
#pragma once
// A temporary folder for file tests: created with mkdtemp, removed with its
// contents (write permission restored first) when the test ends. The current
// directory is restored too, since the file routines change it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/file_routines.h"

namespace torakuni::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    previousCwd_ = previous;
    char pattern[] = "/tmp/torakuni-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previousHandler_ = SetErrorBoxHandler(
        [this](const std::string& caption, const std::string& message) {
          boxes_.emplace_back(caption, message);
        });
  }

  void TearDown() override {
    SetErrorBoxHandler(previousHandler_);
    EXPECT_EQ(::chdir(previousCwd_.c_str()), 0);
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, error)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(folder_, error);
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::string CurrentDir() {
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
  }

  // Entries of the folder, for checking that no temporary file was left.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::string folder_;
  std::string previousCwd_;
  std::vector<std::pair<std::string, std::string>> boxes_;

 private:
  ErrorBoxHandler previousHandler_;
};

}  // namespace torakuni::testing
