// SPDX-License-Identifier: MIT
#pragma once
// A temporary folder for file tests: a scratch folder of the system's
// temporary folder (tests/support/scratch_folder.h), removed with its contents
// (write permission restored first) when the test ends. The current directory
// is restored too, since the file routines change it.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "tests/support/scratch_folder.h"

namespace torakuni::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousCwd_ = CurrentDir();
    ASSERT_FALSE(previousCwd_.empty());
    folder_ = MakeScratchFolder("torakuni-test-");
    ASSERT_FALSE(folder_.empty()) << "no temporary folder could be made";
    previousHandler_ = SetErrorBoxHandler(
        [this](const std::string& caption, const std::string& message) {
          boxes_.emplace_back(caption, message);
        });
  }

  void TearDown() override {
    SetErrorBoxHandler(previousHandler_);
    EXPECT_EQ(files::ChangeFolder(previousCwd_), 0);
    RemoveScratchFolder(folder_);
  }

  // A name in the folder, '/' as the separator (as Qt writes paths on Windows too).
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // base/names…, each joined by the system's own separator, as the program
  // joins a path's parts (std::filesystem's operator/).
  static std::string Under(const std::string& base, std::initializer_list<const char*> names) {
    std::filesystem::path path = files::PathOf(base);
    for (const char* name : names) path /= files::PathOf(name);
    return files::Utf8Of(path);
  }

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(files::PathOf(path), std::ios::binary | std::ios::trunc);
    out << content;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(files::PathOf(path), std::ios::binary);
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
    for (const auto& entry : std::filesystem::directory_iterator(files::PathOf(folder_))) {
      names.push_back(files::Utf8Of(entry.path().filename()));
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
