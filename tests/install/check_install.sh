#!/usr/bin/env bash
# Installs a build as a user would (`cmake --install`, into a scratch root)
# and checks the installed tree: the two programs run, and the help page,
# desktop entry, icons and manual pages are where the desktop and man look
# for them; the Python package, when the build has it, imports from there and
# runs. Then makes the Debian packages (`cpack -G DEB`) and checks what each
# holds and what it depends on.
#
#   check_install.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Every program this test uses must be there: a missing one fails the test
# with the package that brings it, rather than leaving a check out.
need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null ||
    fail "$1 not found: install the Debian package $2 (tools/install-deps.sh does)"
}
need desktop-file-validate desktop-file-utils
need man man-db
need cpack cmake
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need file file

expected=(
  bin/kwxutil
  bin/kwxutil-cli
  share/kwxutil/kwxutil.html
  share/applications/kwxutil.desktop
  share/icons/hicolor/128x128/apps/kwxutil.png
  share/icons/hicolor/scalable/apps/kwxutil.svg
  share/man/man1/kwxutil.1.gz
  share/man/man1/kwxutil-cli.1.gz
)
expectedList() { printf "$1%s\n" "${expected[@]}" | sort; }
# The Python package: the compiled module and the files beside it.
python_expected=()
if [ -d "$build/python/kwxutil" ]; then
  for file in "$source_dir"/python/kwxutil/*.py "$source_dir"/python/kwxutil/*.pyi \
    "$source_dir"/python/kwxutil/py.typed "$build"/python/kwxutil/_kwxutil.*.so; do
    python_expected+=("lib/python3/dist-packages/kwxutil/${file##*/}")
  done
fi
pythonList() { printf "$1%s\n" "${python_expected[@]}" | sort; }

echo "== cmake --install"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
diff <(cd "$root" && find . -type f | sort) <({ expectedList ./usr/; pythonList ./usr/; } | sort) ||
  fail "the installed files are not the expected ones (left: installed, right: expected)"
for program in kwxutil kwxutil-cli; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is not executable"
done

echo "== icons"
# Width and height from the PNG header, big-endian, at bytes 16 to 23.
read -r -a size <<<"$(od -An -tu1 -j16 -N8 "$usr/share/icons/hicolor/128x128/apps/kwxutil.png")"
width=$(((size[0] << 24) | (size[1] << 16) | (size[2] << 8) | size[3]))
height=$(((size[4] << 24) | (size[5] << 16) | (size[6] << 8) | size[7]))
[ "$width" -eq 128 ] && [ "$height" -eq 128 ] || fail "the 128x128 icon is ${width}x${height}"
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/kwxutil.svg" || fail "the scalable icon is no SVG"

echo "== desktop entry"
entry=$usr/share/applications/kwxutil.desktop
messages=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $messages"
[ -z "$messages" ] || fail "desktop-file-validate: $messages"
grep -qx 'Type=Application' "$entry" || fail "the desktop entry is no application"
grep -qx 'Exec=kwxutil' "$entry" || fail "the desktop entry does not start bin/kwxutil"
grep -qx 'Icon=kwxutil' "$entry" || fail "the desktop entry does not name the installed icon"

echo "== manual pages"
for page in kwxutil kwxutil-cli; do
  file=$usr/share/man/man1/$page.1.gz
  gzip -dc "$file" | grep -m1 -v '^\.\\"' | grep -Eq "^\.TH \"?$(echo "$page" | tr a-z A-Z)\"? \"?1\"? " ||
    fail "$page.1 does not start with its .TH line"
  shown=$(MANWIDTH=80 man -l "$file" 2>"$work/man-warnings")
  [ ! -s "$work/man-warnings" ] || fail "man -l $page.1: $(cat "$work/man-warnings")"
  grep -q "^NAME" <<<"$shown" || fail "$page.1 shows no NAME section"
  grep -q "^       $page - " <<<"$shown" || fail "$page.1 does not name $page"
  grep -q "^EXIT STATUS" <<<"$shown" || fail "$page.1 has no EXIT STATUS section"
  wide=$(awk 'length > 80' <<<"$shown" | head -n 1)
  [ -z "$wide" ] || fail "$page.1 has a line wider than the 80-column page: $wide"
done
# Every subcommand kwxutil-cli lists has its help in the page.
shown=$(MANWIDTH=200 man -l "$usr/share/man/man1/kwxutil-cli.1.gz" 2>/dev/null)
for subcommand in $("$usr/bin/kwxutil-cli" --help | sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p'); do
  grep -q "^       Usage: kwxutil-cli $subcommand " <<<"$shown" ||
    fail "kwxutil-cli.1 lacks the help of $subcommand"
done

echo "== the installed programs run"
"$usr/bin/kwxutil-cli" --help | grep -q '^Usage: kwxutil-cli' || fail "kwxutil-cli --help"
version=$("$usr/bin/kwxutil-cli" --version)
grep -q "^kwxutil-cli [0-9]" <<<"$version" || fail "kwxutil-cli --version printed '$version'"
"$usr/bin/kwxutil-cli" synth "$work/rec.kwx" --seconds 2 >/dev/null || fail "kwxutil-cli synth"
"$usr/bin/kwxutil-cli" info "$work/rec.kwx" >/dev/null || fail "kwxutil-cli info"
# The desktop program's batch, without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/kwxutil" "$work/rec.kwx" \
  -O "$work/part.kwx" -FROMSEC 0 -TOSEC 1 || fail "kwxutil's batch failed"
"$usr/bin/kwxutil-cli" info "$work/part.kwx" >/dev/null || fail "kwxutil's batch output does not verify"

if [ ${#python_expected[@]} -gt 0 ]; then
  echo "== the installed Python package runs"
  # A sanitizer build's module imports only with its runtimes loaded first
  # (KWX_PYTHON_PRELOAD, set by the build for that test).
  preload=()
  [ -n "${KWX_PYTHON_PRELOAD:-}" ] &&
    preload=(LD_PRELOAD="$KWX_PYTHON_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
  env "${preload[@]}" PYTHONPATH=$usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - \
    "$usr" "$work/rec.kwx" "$work/part-py.kwx" <<'EOF' || fail "the installed Python package"
import sys
import kwxutil
usr, source, output = sys.argv[1:]
assert kwxutil.__file__.startswith(usr), kwxutil.__file__
assert kwxutil._kwxutil.__file__.startswith(usr), kwxutil._kwxutil.__file__
assert kwxutil.save_subset(source, output, from_=0, to=1) == [output]
assert kwxutil.info(output)["problems"] == []
EOF
  "$usr/bin/kwxutil-cli" subset "$work/rec.kwx" -o "$work/part-cli.kwx" --from 0 --to 1 ||
    fail "kwxutil-cli subset"
  cmp -s "$work/part-py.kwx" "$work/part-cli.kwx" ||
    fail "the installed Python package writes other bytes than kwxutil-cli"
fi

echo "== Debian package"
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack -G DEB: $(cat "$work/cpack.log")"
debs=("$work"/package/kwxutil_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no kwxutil_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = kwxutil ] || fail "the package is not called kwxutil"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "the package is for $(dpkg-deb -f "$deb" Architecture)"
diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) <(expectedList ./usr/) ||
  fail "the package does not hold the installed files (left: package, right: expected)"
depends=$(dpkg-deb -f "$deb" Depends)
dependedOn=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libstdc++6 libc6; do
  grep -qxF "$package" <<<"$dependedOn" || fail "Depends lacks $package: $depends"
done
echo "Depends: $depends"

if [ ${#python_expected[@]} -gt 0 ]; then
  echo "== Debian package of the Python package"
  debs=("$work"/package/python3-kwxutil_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no python3-kwxutil_*.deb"
  deb=${debs[0]}
  [ "$(dpkg-deb -f "$deb" Package)" = python3-kwxutil ] ||
    fail "the package is not called python3-kwxutil"
  diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) <(pythonList ./usr/) ||
    fail "python3-kwxutil does not hold the Python package (left: package, right: expected)"
  depends=$(dpkg-deb -f "$deb" Depends)
  dependedOn=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
  for package in python3 python3-numpy libstdc++6 libc6; do
    grep -qxF "$package" <<<"$dependedOn" || fail "python3-kwxutil's Depends lacks $package: $depends"
  done
  # The desktop program needs no Python.
  if dpkg-deb -f "$work"/package/kwxutil_*.deb Depends | grep -q python; then
    fail "kwxutil depends on Python"
  fi
  echo "python3-kwxutil Depends: $depends"
fi
