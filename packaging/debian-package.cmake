# The Debian package, made in a build folder with `cpack -G DEB`: everything
# `cmake --install` installs, under /usr. dpkg-shlibdeps works out the
# libraries the programs link (the Qt 6, C++ and C runtimes); the platform
# plugins Qt loads at run time are named by hand.
set(CPACK_PACKAGE_NAME kwxutil)
set(CPACK_PACKAGE_VENDOR "KwxUtil developers")
set(CPACK_PACKAGE_CONTACT "KwxUtil developers <kwxutil@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut, merge and split KWX recordings and DDT files")
set(CPACK_PACKAGE_DESCRIPTION
    "KwxUtil works on neurophysiology recordings: KWX recordings (spike waveforms, "
    "event markers and continuous channels) and DDT files (continuous channels). "
    "It comes as a Qt desktop program, kwxutil, and a command-line tool, kwxutil-cli.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
