// SPDX-License-Identifier: MIT
// The main of the GoogleTest programs that start children of their own: run
// as "<program> --torakuni-child <name> <arguments…>", the program is the
// child body of that name (TORAKUNI_CHILD); otherwise it runs its tests.

#include <gtest/gtest.h>
#include "tests/support/windows_api.h"
#ifdef _WIN32
// windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <signal.h>
#endif

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "tests/support/child_process.h"

namespace {

constexpr std::string_view kChildFlag = "--torakuni-child";
// Exit statuses of a child that could not run its body.
constexpr int kNoSuchChild = 125;
constexpr int kChildThrew = 122;

// The program's arguments in UTF-8 (on Windows main's are in the ANSI code
// page: they are read again from the wide command line).
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const std::wstring argument(wide[i]);
    arguments.push_back(torakuni::files::Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
  }
  LocalFree(wide);
  return arguments;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && argv[1] == kChildFlag) {
    const std::vector<std::string> arguments = Arguments(argc, argv);
    const torakuni::testing::ChildBody body =
        arguments.size() >= 3 ? torakuni::testing::FindChild(arguments[2]) : nullptr;
    if (body == nullptr) {
      std::fprintf(stderr, "no child body named %s\n", argv[2]);
      return kNoSuchChild;
    }
#ifdef _WIN32
    // What goes through the pipes is bytes, not text with "\r\n" line ends.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
      return body(std::vector<std::string>(arguments.begin() + 3, arguments.end()));
    } catch (...) {
      return kChildThrew;
    }
  }
#ifndef _WIN32
  // Writing to a child that has ended fails instead of ending the tests.
  ::signal(SIGPIPE, SIG_IGN);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
