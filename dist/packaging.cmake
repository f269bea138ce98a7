# `cpack -G DEB` in the build folder makes mogura_VERSION_ARCH.deb of what `cmake --install`
# puts under /usr. The libraries the programs link are found by dpkg-shlibdeps; the
# dependencies it cannot see are named here: Qt's platform plugins (the X11 and Wayland
# windows), Qt's translations (the Japanese words of the dialogs) and the Japanese font.
set(CPACK_PACKAGE_NAME mogura)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "mogura")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shift-JIS card database (desktop program and command-line tool)")
set(CPACK_PACKAGE_DESCRIPTION
    "もぐら手帖 files question-and-answer cards, notes and memos under up to 100 classes, searches them by keyword, lists, edits, checks and compacts them, and exports and imports CSV. All text is Shift-JIS (CP932). mogura-techo is the desktop program (Qt 6); mogura the command-line tool on the same files.")
set(CPACK_PACKAGE_CONTACT "Mogura maintainers <mogura@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mogura maintainers <mogura@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_GENERATOR DEB)
include(CPack)
