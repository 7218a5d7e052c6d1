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
  share/doc/torakuni/changelog.gz
  share/man/man1/torakuni.1.gz)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/torakuni.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}\n${out}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${PREFIX}/bin" OR IS_DIRECTORY "${PREFIX}/bin/torakuni")
  message(FATAL_ERROR "bin/torakuni is not a file")
endif()

# The menu entry starts the installed command with the installed icon.
file(STRINGS "${PREFIX}/share/applications/torakuni.desktop" desktop ENCODING UTF-8)
# English by default, French as the translation, as desktops expect.
foreach(line "Exec=torakuni" "Icon=torakuni" "Name=Torakuni" "Categories=Education;Languages;"
    "StartupNotify=true" "GenericName=Kana trainer" "GenericName[fr]=Entraîneur aux kana"
    "Comment=Learn to read the Japanese hiragana and katakana"
    "Comment[fr]=Apprendre à lire les hiragana et les katakana japonais"
    "Keywords=kana;hiragana;katakana;Japanese;roumaji;romaji;"
    "Keywords[fr]=kana;hiragana;katakana;japonais;roumaji;")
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
  # Warnings and infos fail too; the output lists any hint. One is expected:
  # Debian 12's AppStream (0.16) does not know AppStream 1.0's <developer>,
  # which the file carries beside the older <developer_name>.
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic "${metainfo}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "I: io.github.torakuni:[0-9]+: unknown-tag developer\n" "" hints "${out}")
  if(result EQUAL 0 AND NOT hints MATCHES "^[\n]*[^\n]*Validation was successful: infos: 1\n*$")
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
# The file's own header agrees with the licence it states for itself.
foreach(licence "<project_license>MIT</project_license>" "<metadata_license>CC0-1.0</metadata_license>"
    "<!-- SPDX-License-Identifier: CC0-1.0 -->" "<developer_name>The Torakuni developers</developer_name>"
    "<content_rating type=\"oars-1.1\"/>" "<release version=\"2.3\" date=")
  string(FIND "${metainfo_text}" "${licence}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "metainfo lacks ${licence}")
  endif()
endforeach()
# Debian's machine-readable copyright, naming every licence it ships.
file(READ "${PREFIX}/share/doc/torakuni/copyright" copyright)
foreach(part "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "\nFiles: \\*\nCopyright: 2026 The Torakuni developers\nLicense: MIT\n"
    "\nFiles: packaging/io.github.torakuni.metainfo.xml\n[^\n]*\nLicense: CC0-1.0\n"
    "\nLicense: MIT\n Permission is hereby granted" "\nLicense: CC0-1.0\n")
  if(NOT copyright MATCHES "${part}")
    message(FATAL_ERROR "share/doc/torakuni/copyright lacks ${part}:\n${copyright}")
  endif()
endforeach()
# Each icon is a PNG of its size (the width and height in the IHDR chunk).
foreach(size 16 22 24 32 48 64 128 256)
  file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/torakuni.png" header LIMIT 24 HEX)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(LENGTH "${hex}" digits)
  while(digits LESS 8)
    string(PREPEND hex 0)
    math(EXPR digits "${digits} + 1")
  endwhile()
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${hex}${hex}")
    message(FATAL_ERROR "the ${size} px icon is not a ${size}x${size} PNG: ${header}")
  endif()
endforeach()
if(XMLLINT)
  execute_process(COMMAND ${XMLLINT} --noout "${PREFIX}/share/icons/hicolor/scalable/apps/torakuni.svg"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "torakuni.svg is not well-formed XML:\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed and valid: ${expected}")
