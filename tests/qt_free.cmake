# SPDX-License-Identifier: MIT
# The tests of what needs no Qt, for a build with TORAKUNI_QT_FREE: the core's
# and the learning record's GoogleTest programs, one test for each whole
# program (under Wine, one start of Wine instead of one per case).
# Cross-built for Windows, GoogleTest comes from Debian's source; every file
# runs there, and a case that needs what only POSIX systems have (another
# user, mounts, sticky folders, FIFOs, permission bits) says so as it is
# skipped.

if(CMAKE_CROSSCOMPILING)
  set(TORAKUNI_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/windows/googletest googletest)
else()
  find_package(GTest REQUIRED)
endif()
include(${CMAKE_CURRENT_SOURCE_DIR}/test_main.cmake)

file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*_test.cpp)
add_executable(core_tests ${CORE_TEST_SOURCES})
target_link_libraries(core_tests PRIVATE torakuni_core torakuni_test_main GTest::gtest)
target_compile_definitions(core_tests PRIVATE TORAKUNI_VOICE_DIR="${PROJECT_SOURCE_DIR}/data/voice")
if(MINGW)
  # The MinGW runtime inside the program: nothing to put on Wine's path.
  target_link_options(core_tests PRIVATE -static)
endif()
# A small program that prints the settings path it would use; the settings
# tests copy it into folders with odd names and run it from elsewhere.
add_executable(settings_path_probe core/settings_path_probe.cpp)
target_link_libraries(settings_path_probe PRIVATE torakuni_core)
if(MINGW)
  target_link_options(settings_path_probe PRIVATE -static)
endif()
add_dependencies(core_tests settings_path_probe)
target_compile_definitions(core_tests PRIVATE
  TORAKUNI_SETTINGS_PATH_PROBE="$<TARGET_FILE:settings_path_probe>")
add_test(NAME core_tests COMMAND core_tests)
set_tests_properties(core_tests PROPERTIES LABELS core TIMEOUT 600)

# The learning record: real SQLite files in temporary folders.
file(GLOB RECORD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/record/*_test.cpp)
add_executable(record_tests ${RECORD_TEST_SOURCES})
target_include_directories(record_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(record_tests PRIVATE torakuni_record SQLite::SQLite3 torakuni_test_main GTest::gtest)
target_compile_definitions(record_tests PRIVATE
  TORAKUNI_RECORD_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/record/fixtures")
if(MINGW)
  target_link_options(record_tests PRIVATE -static)
endif()
add_test(NAME record_tests COMMAND record_tests)
set_tests_properties(record_tests PROPERTIES LABELS record TIMEOUT 600)

if(WIN32)
  # The clip player's Windows back end, under Wine.
  add_executable(sound_tests ${CMAKE_CURRENT_SOURCE_DIR}/sound_windows/clip_player_test.cpp)
  target_link_libraries(sound_tests PRIVATE torakuni_sound GTest::gtest GTest::gtest_main)
  target_link_options(sound_tests PRIVATE -static)
  add_test(NAME sound_tests COMMAND sound_tests)
  set_tests_properties(sound_tests PROPERTIES LABELS sound TIMEOUT 120)
endif()

if(CMAKE_CROSSCOMPILING)
  # Under Wine a program whose Wine server is stopped (another run's
  # "wineserver -k" in the same prefix) ends with exit code 0 wherever it
  # was: a program passes only when GoogleTest's closing summary is there
  # and no test failed, whatever the exit code.
  set_tests_properties(core_tests record_tests PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  if(WIN32)
    set_tests_properties(sound_tests PROPERTIES
      PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
      FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  endif()
endif()
