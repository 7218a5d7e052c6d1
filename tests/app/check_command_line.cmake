# SPDX-License-Identifier: MIT
# Runs the built program the way a terminal user would, with no display at all:
# --help and --version answer in French on standard output with status 0, and a
# start without a usable display says so in one French line with status 1 (never
# Qt's abort, status 134).
#   cmake -DPROGRAM=<torakuni> -DVERSION=<x.y> -P check_command_line.cmake
foreach(var PROGRAM VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(no_display --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
  --unset=XDG_SESSION_TYPE)

# run(<label> <expected status> <stdout regex> <stderr regex> env-args... -- args...)
function(run label status out_regex err_regex)
  set(env ${ARGN})
  list(FIND env -- at)
  list(SUBLIST env 0 ${at} env_args)
  math(EXPR after "${at} + 1")
  list(LENGTH env count)
  set(args "")
  if(after LESS count)
    list(SUBLIST env ${after} -1 args)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${PROGRAM} ${args}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  set(shown "${label}: status ${result}\n-- stdout:\n${out}-- stderr:\n${err}")
  if(NOT "${result}" STREQUAL "${status}")
    message(FATAL_ERROR "expected status ${status}\n${shown}")
  endif()
  if(NOT out MATCHES "${out_regex}" OR NOT err MATCHES "${err_regex}")
    message(FATAL_ERROR "unexpected output\n${shown}")
  endif()
  message(STATUS "${label}: status ${result}")
endfunction()

set(one_line "^torakuni : aucun affichage graphique n'est disponible [^\n]*\n$")
run("--help, no display" 0 "^Utilisation : torakuni .*man torakuni\n$" "^$" ${no_display} -- --help)
run("-h, no display" 0 "^Utilisation : torakuni " "^$" ${no_display} -- -h)
run("--version, no display" 0 "^Torakuni ${VERSION}\nLogiciel libre sous licence MIT" "^$"
  ${no_display} -- --version)
run("--version after Qt's options" 0 "^Torakuni ${VERSION}\n" "^$"
  ${no_display} -- -platform xcb --version)
run("no display" 1 "^$" "${one_line}" ${no_display} --)
# An X display nobody serves (no socket of that number on this machine).
run("a display that does not answer" 1 "^$" "${one_line}" ${no_display} DISPLAY=:64999 --)
run("a platform plugin that does not exist" 1 "^$" "${one_line}"
  ${no_display} QT_QPA_PLATFORM=nosuchplatform --)
