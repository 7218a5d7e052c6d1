// SPDX-License-Identifier: MIT
#pragma once
// Sets the local time zone for one test and puts the previous one back. On
// POSIX systems through TZ, read from the system's zone database. Windows'
// C library reads no zone names from TZ and the program asks the system,
// whose zone is the machine's: there the zone's rule is put in place of the
// system's conversion (files::SetLocalTimeConversion), for the zones the
// tests use (UTC, Europe/Paris, Asia/Tokyo); a test that needs another says
// it is skipped (kZoneSkip) when `Set` is false.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/file_system.h"
#include "core/progress.h"

namespace torakuni::testing {

inline constexpr const char* kZoneSkip =
    "the zone is set through TZ, which Windows does not read, and no rule of it is kept here";

namespace zone_rules {

// 01:00 UTC on the last Sunday of a 31-day month: when the European Union's
// summer time begins (March) and ends (October).
inline std::int64_t LastSundayOneHourUtc(int year, int month) {
  const std::int64_t last = DaysFromCivil(year, month, 31);
  const std::int64_t sunday = last - (Weekday(last) + 1) % 7;  // Weekday: Monday 0 to Sunday 6
  return sunday * 86400 + 3600;
}

// The parts of a time `offset` seconds ahead of UTC.
inline bool PartsAt(std::int64_t timeUtc, std::int64_t offset, bool summer, std::tm& parts) {
  if (!files::UtcTime(timeUtc + offset, parts)) return false;
  parts.tm_isdst = summer ? 1 : 0;
  return true;
}

inline bool Utc(std::int64_t timeUtc, std::tm& parts) { return PartsAt(timeUtc, 0, false, parts); }

inline bool Tokyo(std::int64_t timeUtc, std::tm& parts) {
  return PartsAt(timeUtc, 9 * 3600, false, parts);
}

// Central European Time, an hour ahead of UTC, two in summer time.
inline bool Paris(std::int64_t timeUtc, std::tm& parts) {
  std::tm utc{};
  if (!files::UtcTime(timeUtc, utc)) return false;
  const int year = utc.tm_year + 1900;
  const bool summer =
      timeUtc >= LastSundayOneHourUtc(year, 3) && timeUtc < LastSundayOneHourUtc(year, 10);
  return PartsAt(timeUtc, summer ? 7200 : 3600, summer, parts);
}

inline files::LocalTimeConversion RuleOf(const std::string& zone) {
  if (zone == "UTC") return &Utc;
  if (zone == "Europe/Paris") return &Paris;
  if (zone == "Asia/Tokyo") return &Tokyo;
  return nullptr;
}

}  // namespace zone_rules

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
#ifndef _WIN32
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
    set_ = true;
#else
    if (const files::LocalTimeConversion rule = zone_rules::RuleOf(zone)) {
      files::SetLocalTimeConversion(rule);
      set_ = true;
    }
#endif
  }
  ~ZoneGuard() {
#ifndef _WIN32
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
#else
    if (set_) files::SetLocalTimeConversion(nullptr);
#endif
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

  bool Set() const { return set_; }

 private:
  std::optional<std::string> old_;
  bool set_ = false;
};

// The zone is known here: in the system's zone database (Debian package
// tzdata) on POSIX systems, among the rules above on Windows.
inline bool ZoneKnown(const std::string& zone) {
#ifdef _WIN32
  return zone_rules::RuleOf(zone) != nullptr;
#else
  return zone == "UTC" || files::Status("/usr/share/zoneinfo/" + zone).has_value();
#endif
}

}  // namespace torakuni::testing
