// SPDX-License-Identifier: MIT
#pragma once
// Symbolic links made by a test, on every system. POSIX systems make them
// for anyone; Windows only for an administrator or in developer mode, and
// Wine 8's CreateSymbolicLinkW says it made one and makes nothing: a test
// that needs one is skipped there, saying so, and fails elsewhere.

#include "tests/support/windows_api.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/file_system.h"

namespace torakuni::testing {

// Makes a link at `link` leading to `target` as written (a relative target is
// read from the link's folder). Empty when it is there, else why it is not.
inline std::string MakeSymbolicLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  std::string native = target;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  const std::u16string wideLink = files::Utf8ToUtf16(link);
  const std::u16string wideTarget = files::Utf8ToUtf16(native);
  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE: what developer mode allows.
  if (!CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(wideLink.c_str()),
                           reinterpret_cast<const wchar_t*>(wideTarget.c_str()), 0x2)) {
    return "CreateSymbolicLinkW failed (error " + std::to_string(GetLastError()) + ")";
  }
  const std::optional<files::Info> made = files::LinkStatus(link);
  if (!made || made->kind != files::Kind::kLink) {
    return "CreateSymbolicLinkW said it made the link, and none is there (as Wine 8 does)";
  }
  return {};
#else
  std::error_code error;
  std::filesystem::create_symlink(files::PathOf(target), files::PathOf(link), error);
  return error ? error.message() : std::string();
#endif
}

// Systems where a test may find that no link can be made.
#ifdef _WIN32
inline constexpr bool kLinksMayBeRefused = true;
#else
inline constexpr bool kLinksMayBeRefused = false;
#endif

}  // namespace torakuni::testing

// In a test: makes the link, or ends the test, skipped where links may be
// refused (saying why), failed elsewhere.
#define TORAKUNI_MAKE_LINK(target, link)                                                      \
  if (const std::string torakuniLinkWhy = ::torakuni::testing::MakeSymbolicLink(target, link); \
      torakuniLinkWhy.empty()) {                                                              \
  } else if (::torakuni::testing::kLinksMayBeRefused)                                         \
    GTEST_SKIP() << "no symbolic link can be made here: " << torakuniLinkWhy;                 \
  else                                                                                        \
    FAIL() << "no symbolic link at " << (link) << ": " << torakuniLinkWhy
