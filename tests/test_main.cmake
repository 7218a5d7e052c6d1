# SPDX-License-Identifier: MIT
# The main of the GoogleTest programs whose tests start children of their
# own (this program again as a child body, or a probe), and the helper that
# starts them, waits for them and kills them, on every system.
add_library(torakuni_test_main STATIC
  ${CMAKE_CURRENT_LIST_DIR}/support/test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/child_process.cpp)
target_include_directories(torakuni_test_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(torakuni_test_main PUBLIC torakuni_core GTest::gtest)
if(WIN32)
  # CommandLineToArgvW: the arguments in UTF-16.
  target_link_libraries(torakuni_test_main PRIVATE shell32)
endif()
