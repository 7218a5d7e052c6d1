# SPDX-License-Identifier: MIT
# Cross-built for Windows with Qt: the window tests (Qt Test programs, no
# GoogleTest), run under Wine on an X server, one ctest test each, one at a time. Qt's
# libraries and plugins come from the cross Qt's prefix (WINEPATH,
# QT_PLUGIN_PATH). Left out, each with its reason:
set(windows_skipped
  test_settings_problems "it acts as another user and changes POSIX permission bits"
  test_speech "it hears the voice through a PulseAudio server it starts (posix_spawn)"
  )

# The handwriting recogniser the program ships (scripts/windows zinnia builds
# it), beside the test programs: Windows looks for a library in the program's
# folder first.
set(TORAKUNI_ZINNIA_DLL "" CACHE FILEPATH "libzinnia-0.dll built for Windows")
if(TORAKUNI_ZINNIA_DLL)
  file(COPY ${TORAKUNI_ZINNIA_DLL} DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
else()
  list(APPEND windows_skipped test_writing
    "no handwriting recogniser for Windows was given (TORAKUNI_ZINNIA_DLL, which scripts/windows zinnia builds)")
endif()

file(GLOB GUI_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/forms/test_*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/test_*.cpp)
while(windows_skipped)
  list(POP_FRONT windows_skipped name reason)
  list(FILTER GUI_TEST_SOURCES EXCLUDE REGEX "/${name}\\.cpp$")
  message(STATUS "skipped on Windows: ${name}: ${reason}")
endwhile()

# Qt's libraries need the compiler's own: beside the test programs.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir ${libgcc} DIRECTORY)
file(COPY ${gcc_dir}/libstdc++-6.dll ${gcc_dir}/libgcc_s_seh-1.dll
  /usr/${TORAKUNI_MINGW_PREFIX}/lib/libwinpthread-1.dll DESTINATION ${CMAKE_CURRENT_BINARY_DIR})

get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
get_filename_component(qt_prefix ${qt_bin} DIRECTORY)
# Qt's paths for the test programs, as the program's qt.conf gives its own:
# Qt's prefix, and its French texts from this machine's catalogue (the same
# version of Qt). Wine sees this machine's root as the drive Z:.
file(COPY /usr/share/qt6/translations/qtbase_fr.qm DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf
  "[Paths]\nPrefix = Z:${qt_prefix}\nTranslations = Z:${CMAKE_CURRENT_BINARY_DIR}/translations\n")
# One test program under Wine, judged by the report it writes (windows_qt_test.cmake).
function(torakuni_wine_qt_test name)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
    -DPROGRAM=$<TARGET_FILE:${name}> -DREPORT=${CMAKE_CURRENT_BINARY_DIR}/${name}.txt
    -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_qt_test.cmake)
  set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 300
    ENVIRONMENT "WINEPATH=${qt_bin};QT_PLUGIN_PATH=${qt_prefix}/plugins")
endfunction()

foreach(source ${GUI_TEST_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/qt_support/gui.h)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  # SQLite for the tests that read the record themselves.
  target_link_libraries(${name} PRIVATE torakuni_forms Qt6::Test SQLite::SQLite3)
  # GCC 12 at -O3 takes libstdc++'s own string concatenation for an
  # overlapping copy (its bug 105329): that warning is not ours to mend.
  target_compile_options(${name} PRIVATE -Wno-restrict)
  # Through Wine's X driver and Qt's own windows platform plugin: ctest runs
  # them on one X server (scripts/windows starts it), which Wine's own
  # processes share for the whole run (Wine draws no window without one).
  torakuni_wine_qt_test(${name})
endforeach()

# The writing window reads drawings with the kana model of the source tree.
if(TARGET test_writing)
  target_compile_definitions(test_writing PRIVATE
    TORAKUNI_KANA_MODEL="${PROJECT_SOURCE_DIR}/data/handwriting/kana.model")
endif()

# torakuni.exe itself as Windows sees it: windowed, its icon and its version.
add_executable(test_windows_program app/test_windows_program.cpp)
target_link_libraries(test_windows_program PRIVATE Qt6::Test version)
target_compile_definitions(test_windows_program PRIVATE
  TORAKUNI_PROGRAM="$<TARGET_FILE:torakuni>" TORAKUNI_VERSION="${PROJECT_VERSION}")
target_compile_options(test_windows_program PRIVATE -Wno-restrict)
add_dependencies(test_windows_program torakuni)
torakuni_wine_qt_test(test_windows_program)
