// SPDX-License-Identifier: MIT
#pragma once
// The failures a settings save can meet part-way, injected through the save's
// system-call seam; shared by the tests of the save through a temporary file
// and of the save in place.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/file_system.h"
#include "core/settings_detail.h"

namespace torakuni::testing {

// Puts the real system calls back however a test ends.
struct SaveHookGuard {
  SaveHookGuard() { detail::RestoreDefaultSaveHooks(); }
  ~SaveHookGuard() { detail::RestoreDefaultSaveHooks(); }
  detail::SettingsSaveHooks& hooks = detail::SaveHooks();
};

struct SaveFault {
  const char* name;
  void (*breakIt)(detail::SettingsSaveHooks&);
};

inline std::vector<SaveFault> SaveFaults() {
  static int writesBeforeDiskFull = 0;  // short writes left before the disk is full
  return {
      {"disk full after a few bytes",
       [](detail::SettingsSaveHooks& h) {
         writesBeforeDiskFull = 1;
         h.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
           if (writesBeforeDiskFull-- > 0) return files::Write(fd, data, size < 10 ? size : 10);
           errno = ENOSPC;
           return -1;
         };
       }},
      {"write makes no progress",
       [](detail::SettingsSaveHooks& h) {
         h.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
       }},
      {"flush fails",
       [](detail::SettingsSaveHooks& h) {
         h.fsync = [](int) {
           errno = EIO;
           return -1;
         };
       }},
      {"close fails",
       [](detail::SettingsSaveHooks& h) {
         h.close = [](int fd) {
           files::Close(fd);
           errno = EIO;
           return -1;
         };
       }},
  };
}

}  // namespace torakuni::testing
