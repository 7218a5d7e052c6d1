# SPDX-License-Identifier: MIT
# The Debian package: `cpack` in a build tree makes torakuni_<version>-<revision>_<arch>.deb
# from exactly what `cmake --install` installs, under /usr, plus the two files
# only a Debian package carries (its own change log and lintian's overrides);
# packaging/debian_stage.cmake prepares the staged tree. The libraries it needs
# come from dpkg-shlibdeps; the Japanese faces and Qt's French texts are named
# here, since nothing links against them. scripts/package builds it with
# Debian's build flags.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torakuni)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Torakuni developers")
# No public address: example.org, reserved for examples, marks the
# placeholder (packaging/debian/changelog and copyright name it too).
set(CPACK_PACKAGE_CONTACT "The Torakuni developers <torakuni@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trainer for the Japanese kana (hiragana and katakana)")
set(CPACK_PACKAGE_DESCRIPTION [=[
Torakuni trains the reading of the two Japanese syllabaries, hiragana and
katakana, with a French interface. Choose which of the 104 kana to practise,
the alphabet, the direction and the number of characters per page, then
practise freely or take an exam, timed or not; exams end with a score, a rank
and the list of wrong answers. Every answer is kept, so that the kana missed
lately can be drilled again.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# torakuni_2.3-1_amd64.deb: the Debian revision follows packaging/debian/changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Any Japanese Gothic and Mincho face will do; IPA's are Debian's defaults.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic | fonts-japanese-gothic, fonts-ipafont-mincho | fonts-japanese-mincho")
# Without them the program runs, with Qt's menus in English, and silent
# (libpulse0 is opened at run time for the kana's voice, and libzinnia0 for
# reading the kana written in the writing window, so no shlibs see them; the
# writing window shows the stroke order with fonts-kanjistrokeorders' face).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, libpulse0, libzinnia0, fonts-kanjistrokeorders")
if(TORAKUNI_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TORAKUNI_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The staged tree: binaries stripped as dh_strip does, the Debian files added,
# modes and dates fixed, so that two builds give the same bytes.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_stage.cmake)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(DPKG_PARSECHANGELOG)
  # The date of the latest Debian change log entry, as reproducible builds want.
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    -S Timestamp OUTPUT_VARIABLE CPACK_TORAKUNI_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set(CPACK_TORAKUNI_STRIP ${CMAKE_STRIP})
set(CPACK_TORAKUNI_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/app/changelog.Debian.gz)
set(CPACK_TORAKUNI_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides)

include(CPack)
