// SPDX-License-Identifier: MIT
#pragma once
// A prepared SQLite statement freed when its scope ends (the record's own units only).

#include <sqlite3.h>

namespace torakuni {

struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace torakuni
