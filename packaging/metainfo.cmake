# SPDX-License-Identifier: MIT
# The AppStream file installed: packaging/io.github.torakuni.metainfo.xml with
# its web parts kept only when their address is known. The project has no
# public home page yet; whoever publishes it configures
#   -DTORAKUNI_HOMEPAGE=https://…          (<url type="homepage">, and the
#                                           package's Homepage field)
#   -DTORAKUNI_SCREENSHOTS_URL=https://…   (the folder serving docs/*.png)
# Usable from a CMakeLists.txt (include) and with cmake -P, given
# METAINFO_SOURCE and METAINFO_OUTPUT.

function(torakuni_write_metainfo source output homepage screenshots_url)
  file(READ "${source}" text)
  foreach(part HOMEPAGE SCREENSHOTS)
    set(block "[ ]*<!-- @WEB_${part}_BEGIN@ -->\n(.*)[ ]*<!-- @WEB_${part}_END@ -->\n")
    string(REGEX MATCH "${block}" found "${text}")
    if(part STREQUAL HOMEPAGE)
      set(address "${homepage}")
    else()
      set(address "${screenshots_url}")
    endif()
    if(address STREQUAL "")
      string(REPLACE "${found}" "" text "${text}")
    else()
      string(REPLACE "${found}" "${CMAKE_MATCH_1}" text "${text}")
    endif()
  endforeach()
  set(TORAKUNI_HOMEPAGE "${homepage}")
  set(TORAKUNI_SCREENSHOTS_URL "${screenshots_url}")
  string(CONFIGURE "${text}" text @ONLY)
  file(CONFIGURE OUTPUT "${output}" CONTENT "${text}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  torakuni_write_metainfo("${METAINFO_SOURCE}" "${METAINFO_OUTPUT}" "${TORAKUNI_HOMEPAGE}"
    "${TORAKUNI_SCREENSHOTS_URL}")
endif()
