# SPDX-License-Identifier: MIT
# Run by CPack on the staged tree, before the package is made (see
# packaging/debian.cmake): strips the binaries as dh_strip does (no symbols, no
# .comment or .note sections), adds the Debian change log and lintian's
# overrides, and gives every file and folder Debian's modes and the date of the
# latest Debian change log entry.

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${stage}/bin")
  message(FATAL_ERROR "debian_stage: no staged tree at ${stage}")
endif()

file(GLOB programs "${stage}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TORAKUNI_STRIP} --remove-section=.comment --remove-section=.note
    --strip-unneeded "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "debian_stage: cannot strip ${program}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${stage}/share/lintian/overrides")
file(COPY_FILE "${CPACK_TORAKUNI_DEBIAN_CHANGELOG}" "${stage}/share/doc/torakuni/changelog.Debian.gz")
file(COPY_FILE "${CPACK_TORAKUNI_LINTIAN_OVERRIDES}" "${stage}/share/lintian/overrides/torakuni")

# Modes whatever the umask: programs 0755, other files 0644, folders 0755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${entry}" OR entry MATCHES "/bin/[^/]+$")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
if(CPACK_TORAKUNI_SOURCE_DATE_EPOCH)
  execute_process(COMMAND touch -h -d "@${CPACK_TORAKUNI_SOURCE_DATE_EPOCH}"
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${entries} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "debian_stage: cannot set the files' dates")
  endif()
endif()
