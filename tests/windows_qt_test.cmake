# SPDX-License-Identifier: MIT
# Runs one Qt Test program under Wine and judges it by its own report. Under
# Wine a program started without a console loses what Qt Test writes on its
# standard output, so the report goes to a file, shown here; and a Wine server
# stopped from elsewhere ends a program with status 0 wherever it was, so the
# program passes only when its report is whole and counts no failure.
#   cmake -DEMULATOR=wine -DPROGRAM=<test.exe> -DREPORT=<file> -P windows_qt_test.cmake
foreach(var EMULATOR PROGRAM REPORT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE ${REPORT})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -o ${REPORT},txt RESULT_VARIABLE status)
set(report "")
if(EXISTS ${REPORT})
  file(READ ${REPORT} report)
endif()
message("${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
if(NOT report MATCHES "Totals: [0-9]+ passed, 0 failed, [0-9]+ skipped, [0-9]+ blacklisted")
  message(FATAL_ERROR "${PROGRAM} wrote no whole report, or one with failures")
endif()
