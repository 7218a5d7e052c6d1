// SPDX-License-Identifier: MIT
// Prints where the program would keep its settings when started from here:
// the path that start-up derives from the running executable and the
// environment, as raw bytes. The settings tests copy it into odd folders.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_routines.h"
#include "core/settings.h"

int main() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string path = torakuni::ResolveSettingsPath(
      torakuni::RunningExecutablePath(), xdg != nullptr ? xdg : "", home != nullptr ? home : "");
  std::fwrite(path.data(), 1, path.size(), stdout);
  return 0;
}
