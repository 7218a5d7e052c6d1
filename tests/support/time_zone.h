// SPDX-License-Identifier: MIT
#pragma once
// Sets the process's time zone (TZ) for one test and puts the previous one
// back. Windows' C library reads no zone names from TZ and the program asks
// the system for local times there: a test that needs a zone says it is
// skipped (kZoneSkip) when `Set` is false.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/file_system.h"

namespace torakuni::testing {

inline constexpr const char* kZoneSkip = "the zone is set through TZ, which Windows does not read";

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
#ifndef _WIN32
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
    set_ = true;
#else
    (void)zone;
#endif
  }
  ~ZoneGuard() {
#ifndef _WIN32
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
#endif
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

  bool Set() const { return set_; }

 private:
  std::optional<std::string> old_;
  bool set_ = false;
};

// The system's zone database has `zone` (Debian package tzdata).
inline bool ZoneKnown(const std::string& zone) {
  return zone == "UTC" || files::Status("/usr/share/zoneinfo/" + zone).has_value();
}

}  // namespace torakuni::testing
