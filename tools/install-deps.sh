#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the package step and
# ./run.sh call, when any is missing. Every program is looked up the way the
# scripts and CMake find it (command -v); libraries, headers and data, which
# no command stands for, by their package.
#
#   tools/install-deps.sh           install what is missing (as root)
#   tools/install-deps.sh --check   only list what is missing; exit 1 if anything is
set -euo pipefail

# command                           package                     who calls it
commands=$(cat <<'EOF'
cmake                               cmake                       every build; ctest and cpack come with it
ctest                               cmake                       test.sh
cpack                               cmake                       the package test (tests/install)
ninja                               ninja-build                 the presets' generator
g++                                 g++                         the Release and sanitizer builds
gcc                                 gcc                         the C shim of the kill test (tests/posix); g++ brings it too
pkg-config                          pkg-config                  Qt's CMake files, for some of Qt's own dependencies
clang++                             clang                       the fuzz preset
x86_64-w64-mingw32-g++-posix        g++-mingw-w64-x86-64-posix  the windows-cli preset
wine                                wine                        the Windows tests (the presets' emulator)
wineserver                          wine                        test.sh
wineboot                            wine                        test.sh
help2man                            help2man                    the manual page of kwxutil-cli (packaging/)
gzip                                gzip                        the manual pages (packaging/)
man                                 man-db                      the package test renders the manual pages
desktop-file-validate               desktop-file-utils          the package test checks the desktop entry
dpkg-shlibdeps                      dpkg-dev                    cpack -G DEB, for the package's Depends
dpkg-deb                            dpkg                        the package test reads the package
file                                file                        cpack -G DEB, before dpkg-shlibdeps
python3                             python3                     the Python package's build and its tests
EOF
)

# package                   what of it is used
libraries=$(cat <<'EOF'
qt6-base-dev                Qt 6 Widgets and Qt Test (the desktop program, its tests)
libgl-dev                   OpenGL headers, which Qt 6 Gui's CMake files require
fonts-dejavu-core           a font for the dialog tests and screenshots (Qt's offscreen platform)
libgtest-dev                GoogleTest, also its sources for the Windows build
libcli11-dev                the command line of kwxutil-cli
nlohmann-json3-dev          info --json, and the tests that read it
libclang-rt-14-dev          libFuzzer and the sanitizers' runtime for clang
wine64                      the 64-bit side of Wine, which runs the .exe
python3-dev                 Python's headers, for the Python package's compiled module
pybind11-dev                the Python package's bindings
python3-numpy               the Python package's arrays
python3-pytest              the Python package's tests
python3-distributed         the Python package's Dask example and its test
python3-matplotlib          the Python package's picture example
EOF
)

missing=()     # packages to install
unfound=()     # what of the tables is not there, in words
add_missing() {
  local package=$1 p
  unfound+=("$2")
  for p in "${missing[@]}"; do [ "$p" = "$package" ] && return; done
  missing+=("$package")
}
find_missing() {
  missing=() unfound=()
  while read -r command package _; do
    command -v "$command" >/dev/null || add_missing "$package" "$command ($package)"
  done <<<"$commands"
  while read -r package _; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      add_missing "$package" "$package"
  done <<<"$libraries"
}

find_missing
if [ "${1:-}" = --check ]; then
  [ ${#missing[@]} -eq 0 ] || { echo "Missing: ${unfound[*]}"; exit 1; }
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# A package that does not bring the command the table expects of it would
# otherwise show up later as a failed build or test far from here.
find_missing
if [ ${#missing[@]} -gt 0 ]; then
  echo "Still missing after the install: ${unfound[*]}" >&2
  exit 1
fi
