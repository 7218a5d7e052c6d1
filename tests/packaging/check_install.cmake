# SPDX-License-Identifier: MIT
# Installs a build tree into a fresh temporary prefix and checks that the
# program, its menu entry, its icon and its metadata land where desktops look
# for them, and that the metadata files are valid.
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> -P check_install.cmake
foreach(var BUILD_DIR PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed (${result}):\n${out}${err}")
endif()

set(expected
  bin/torakuni
  share/applications/torakuni.desktop
  share/icons/hicolor/scalable/apps/torakuni.svg
  share/metainfo/io.github.torakuni.metainfo.xml
  share/doc/torakuni/copyright
  share/man/man1/torakuni.1.gz)
foreach(file ${expected})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}\n${out}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${PREFIX}/bin" OR IS_DIRECTORY "${PREFIX}/bin/torakuni")
  message(FATAL_ERROR "bin/torakuni is not a file")
endif()

# The menu entry starts the installed command with the installed icon.
file(STRINGS "${PREFIX}/share/applications/torakuni.desktop" desktop)
foreach(line "Exec=torakuni" "Icon=torakuni" "Name=Torakuni" "Categories=Education;Languages;")
  list(FIND desktop "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "torakuni.desktop lacks the line ${line}")
  endif()
endforeach()

# Validators, when the machine has them.
find_program(DESKTOP_VALIDATE desktop-file-validate)
if(DESKTOP_VALIDATE)
  execute_process(COMMAND ${DESKTOP_VALIDATE} "${PREFIX}/share/applications/torakuni.desktop"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}${err}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
find_program(XMLLINT xmllint)
set(metainfo "${PREFIX}/share/metainfo/io.github.torakuni.metainfo.xml")
if(APPSTREAMCLI)
  # Warnings and infos fail too; the output lists any hint.
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --strict "${metainfo}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0 AND NOT "${out}" MATCHES "Validation was successful")
    set(result 1)
  endif()
elseif(XMLLINT)
  execute_process(COMMAND ${XMLLINT} --noout "${metainfo}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "metainfo is not valid:\n${out}${err}")
endif()
# The licences a software centre shows: the program's, and the metadata's own.
file(READ "${metainfo}" metainfo_text)
foreach(licence "<project_license>MIT</project_license>" "<metadata_license>CC0-1.0</metadata_license>")
  string(FIND "${metainfo_text}" "${licence}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "metainfo lacks ${licence}")
  endif()
endforeach()
file(READ "${PREFIX}/share/doc/torakuni/copyright" copyright)
if(NOT copyright MATCHES "^MIT License" OR NOT copyright MATCHES "The Torakuni developers")
  message(FATAL_ERROR "share/doc/torakuni/copyright is not the MIT licence of the Torakuni developers")
endif()
if(XMLLINT)
  execute_process(COMMAND ${XMLLINT} --noout "${PREFIX}/share/icons/hicolor/scalable/apps/torakuni.svg"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "torakuni.svg is not well-formed XML:\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed and valid: ${expected}")
