# SPDX-License-Identifier: MIT
# The Debian package: `cpack` in a build tree makes torakuni_<version>_<arch>.deb
# from exactly what `cmake --install` installs, under /usr. The libraries it
# needs come from dpkg-shlibdeps; the Japanese faces and Qt's French texts are
# named here, since nothing links against them.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torakuni)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Torakuni developers")
# No address of its own yet: the Maintainer field names the team only.
set(CPACK_PACKAGE_CONTACT "The Torakuni developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trainer for the Japanese kana (hiragana and katakana)")
set(CPACK_PACKAGE_DESCRIPTION [=[
Torakuni trains the reading of the two Japanese syllabaries, hiragana and
katakana, with a French interface. Choose which of the 104 kana to practise,
the alphabet, the direction and the number of characters per page, then
practise freely or take an exam, timed or not; exams end with a score, a rank
and the list of wrong answers.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# torakuni_2.3_amd64.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
# Without them the program runs, with Qt's menus in English, and silent
# (libpulse0 is opened at run time for the kana's voice, so no shlibs see it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libpulse0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
