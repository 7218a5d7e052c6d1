// SPDX-License-Identifier: MIT
#pragma once
// A temporary folder for file tests: created with mkdtemp (on Windows, a
// fresh folder of a random name in the system's temporary folder), removed
// with its contents (write permission restored first) when the test ends.
// The current directory is restored too, since the file routines change it.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/file_routines.h"
#include "core/file_system.h"

namespace torakuni::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    previousCwd_ = CurrentDir();
    std::random_device seed;
    const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                       ("torakuni-test-" + std::to_string(seed()));
    ASSERT_TRUE(std::filesystem::create_directory(made));
    folder_ = files::Utf8Of(made);
#else
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    previousCwd_ = previous;
    char pattern[] = "/tmp/torakuni-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
#endif
    previousHandler_ = SetErrorBoxHandler(
        [this](const std::string& caption, const std::string& message) {
          boxes_.emplace_back(caption, message);
        });
  }

  void TearDown() override {
    SetErrorBoxHandler(previousHandler_);
    EXPECT_EQ(files::ChangeFolder(previousCwd_), 0);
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
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string() : files::Utf8Of(cwd);
#else
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
#endif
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
