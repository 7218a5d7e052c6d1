# SPDX-License-Identifier: MIT
# The icon in PNG at the sizes desktops look for, rendered from the SVG at build
# time into ${TORAKUNI_ICON_DIR}/<size>x<size>/apps/torakuni.png (the hicolor
# layout). The program carries them as resources (its window icon) and
# `cmake --install` puts them, with the SVG, into share/icons/hicolor. The same
# pictures up to 256 px make ${TORAKUNI_ICON_ICO}, the program's icon on Windows.

set(TORAKUNI_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TORAKUNI_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/torakuni.svg)
set(TORAKUNI_ICON_DIR ${PROJECT_BINARY_DIR}/icons)

if(CMAKE_CROSSCOMPILING)
  # The renderer runs on the build machine: the host's, built with its Qt Svg.
  set(TORAKUNI_HOST_ICON_RENDERER "" CACHE FILEPATH "torakuni_render_icon built for this machine")
  if(NOT EXISTS "${TORAKUNI_HOST_ICON_RENDERER}")
    message(FATAL_ERROR "Cross-building needs TORAKUNI_HOST_ICON_RENDERER (a native build's torakuni_render_icon)")
  endif()
  add_executable(torakuni_render_icon IMPORTED)
  set_target_properties(torakuni_render_icon PROPERTIES IMPORTED_LOCATION ${TORAKUNI_HOST_ICON_RENDERER})
else()
  find_package(Qt6 REQUIRED COMPONENTS Svg)
  add_executable(torakuni_render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
  target_link_libraries(torakuni_render_icon PRIVATE Qt6::Gui Qt6::Svg)
endif()

set(TORAKUNI_ICON_ICO ${TORAKUNI_ICON_DIR}/torakuni.ico)
set(TORAKUNI_ICON_PNGS "")
foreach(size ${TORAKUNI_ICON_SIZES})
  list(APPEND TORAKUNI_ICON_PNGS ${TORAKUNI_ICON_DIR}/${size}x${size}/apps/torakuni.png)
endforeach()
add_custom_command(OUTPUT ${TORAKUNI_ICON_PNGS} ${TORAKUNI_ICON_ICO}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:torakuni_render_icon> ${TORAKUNI_ICON_SVG} ${TORAKUNI_ICON_DIR} ${TORAKUNI_ICON_SIZES}
  DEPENDS torakuni_render_icon ${TORAKUNI_ICON_SVG}
  COMMENT "Rendering the icon at ${TORAKUNI_ICON_SIZES} px" VERBATIM)
add_custom_target(torakuni_icons ALL DEPENDS ${TORAKUNI_ICON_PNGS} ${TORAKUNI_ICON_ICO})

include(GNUInstallDirs)
foreach(size ${TORAKUNI_ICON_SIZES})
  install(FILES ${TORAKUNI_ICON_DIR}/${size}x${size}/apps/torakuni.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
