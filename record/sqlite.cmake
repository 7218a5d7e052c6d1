# SPDX-License-Identifier: MIT
# SQLite for the learning record: the system's library, or, when
# TORAKUNI_SQLITE_AMALGAMATION names a folder holding SQLite's amalgamation
# (sqlite3.c and sqlite3.h), that source built into the program (the Windows
# build: scripts/windows makes it from Debian's sqlite3 source).
set(TORAKUNI_SQLITE_AMALGAMATION "" CACHE PATH
  "Folder with SQLite's amalgamation (sqlite3.c, sqlite3.h) to build in instead of the system's SQLite")
if(TORAKUNI_SQLITE_AMALGAMATION)
  if(NOT EXISTS ${TORAKUNI_SQLITE_AMALGAMATION}/sqlite3.c)
    message(FATAL_ERROR "no sqlite3.c in TORAKUNI_SQLITE_AMALGAMATION (${TORAKUNI_SQLITE_AMALGAMATION})")
  endif()
  enable_language(C)
  add_library(torakuni_sqlite3 STATIC ${TORAKUNI_SQLITE_AMALGAMATION}/sqlite3.c)
  # Not our code: built with SQLite's own defaults, without the warnings that
  # judge ours.
  set_target_properties(torakuni_sqlite3 PROPERTIES COMPILE_OPTIONS "" AUTOMOC OFF AUTOUIC OFF)
  target_include_directories(torakuni_sqlite3 SYSTEM PUBLIC ${TORAKUNI_SQLITE_AMALGAMATION})
  find_package(Threads REQUIRED)
  target_link_libraries(torakuni_sqlite3 PUBLIC Threads::Threads)
  add_library(SQLite::SQLite3 ALIAS torakuni_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
endif()
