// SPDX-License-Identifier: MIT
#pragma once
// Seams of the settings save, for tests that need a failing disk or an
// interrupted save. The defaults are the real system calls.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace torakuni::detail {

struct SettingsSaveHooks {
  // Creates the temporary file (O_CREAT | O_EXCL, write-only); -1 with errno on failure.
  int (*createTemporary)(const char* path, mode_t mode);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  // Called once the temporary file is complete and closed, before it replaces
  // the settings file. Returning false stops the save there, as if the program
  // had died: the temporary file stays and the settings file is untouched.
  std::function<bool(const std::string& temporaryPath)> beforeRename;
};

// The hooks in use; tests change them and restore them with RestoreDefaultSaveHooks.
SettingsSaveHooks& SaveHooks();
void RestoreDefaultSaveHooks();

}  // namespace torakuni::detail
