# The Debian packages, made in a build folder with `cpack -G DEB`: what
# `cmake --install` installs, under /usr, one package per install component:
# kwxutil (the programs, their help and desktop entry) and, when the Python
# package is built, python3-kwxutil (lib/python3/dist-packages/kwxutil), so
# that the desktop program needs no Python. dpkg-shlibdeps works out the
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
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_KWXUTIL_PACKAGE_NAME kwxutil)
set(CPACK_DEBIAN_KWXUTIL_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_KWXUTIL_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_KWXUTIL_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kwxutil)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# Besides the C++ runtimes dpkg-shlibdeps finds for the compiled module.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "")
# Each package's Description field: the summary line above, then this text.
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "The Python package kwxutil reads KWX recordings and DDT files into numpy arrays "
    "and runs the functions of kwxutil-cli on files.")
string(JOIN "" CPACK_DEBIAN_PYTHON_DESCRIPTION ${CPACK_DEBIAN_PYTHON_DESCRIPTION})
include(CPack)
