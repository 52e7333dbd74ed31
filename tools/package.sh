#!/usr/bin/env bash
# Builds what a user installs, from release builds of their own, into
# build-packages/ (VORLAX_PACKAGE_DIR=DIR for another folder):
#   vorlax_VERSION_ARCH.deb    vorlax, vorlax-sim and, once it is built,
#                              vorlax-scores (in /usr/games, as Debian keeps a
#                              game's programs), the desktop file, the icons, a
#                              man page for each, and an example recording
#                              (/usr/share/games/vorlax/example.rec); lintian
#                              must find no error in it
#   vorlax-VERSION-win32.zip   vorlax.exe and a short README.txt
#   vorlax-VERSION-web/        the page (tools/web.sh --build) for any static web
#                              server, each text file beside a .gz and a .br copy
# VERSION is the one project(VERSION ...) in CMakeLists.txt sets. The
# packages' dates are the last commit's, so a rebuild gives the same files.
#   VORLAX_MAINTAINER="Name <address>"   the .deb's maintainer (default: the
#                                        last commit's author)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
root=$PWD
case "${1:-}" in
    "") ;;
    *) echo "usage: $0   (VORLAX_PACKAGE_DIR=DIR for another output folder)" >&2; exit 2 ;;
esac
tools/install-deps.sh qt windows web package

out=${VORLAX_PACKAGE_DIR:-$root/build-packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc)
say() { echo "package: $*"; }

# Reproducible dates: the last commit's (now, outside a git checkout).
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
stamp() { find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# --- the programs, built for release ------------------------------------------------
# A build's output goes to its log, whose end is shown when it fails.
logged() { # log, command...
    local log=$1
    shift
    "$@" >>"$log" 2>&1 || { tail -30 "$log" >&2; echo "package: failed, see $log" >&2; exit 1; }
}

# Debian's build flags, with all its hardening, for the Linux programs (given
# on each configure, as a build directory keeps the flags of its first); CMake
# reads no CPPFLAGS, so they go with the compiler's flags. At -O2, as the tests
# build (GCC 12 at -O3 sees a false overlap in a string copy and warns);
# stripped at the install.
native=$out/build-native
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
say "building the Linux programs in $native"
: >"$out/build-native.log"
logged "$out/build-native.log" cmake -S . -B "$native" -G Ninja \
    -DCMAKE_C_FLAGS="$(flag CPPFLAGS) $(flag CFLAGS)" -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAX_WERROR=ON \
    -DVORLAX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DVORLAX_INSTALL_GAMESDIR=games
logged "$out/build-native.log" cmake --build "$native" -j "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $native/CMakeCache.txt" >&2; exit 1; }

# Small and stripped (the cross compiler at -O3 sees false overlaps in string
# copies and warns).
win32=$out/build-win32
say "building vorlax.exe in $win32"
: >"$out/build-win32.log"
logged "$out/build-win32.log" cmake -S . -B "$win32" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel -DVORLAX_WERROR=ON
logged "$out/build-win32.log" cmake --build "$win32" -j "$jobs"

web_build=$out/build-web
say "building the page in $web_build"
: >"$out/build-web.log"
logged "$out/build-web.log" env VORLAX_WEB_BUILD="$web_build" tools/web.sh --build

# --- the .deb -------------------------------------------------------------------------
arch=$(dpkg --print-architecture)
deb=$out/vorlax_${version}_$arch.deb
stage=$out/deb-root
rm -rf "$stage" "$deb"
DESTDIR=$stage cmake --install "$native" --strip >/dev/null
programs=$stage/usr/games
# The score server, once it is built, beside the simulator (with its man page,
# scores/vorlax-scores.1, when it has one), unless its own rules installed it.
if [ -x "$native/bin/vorlax-scores" ] && [ ! -e "$programs/vorlax-scores" ]; then
    install -D -m 0755 -s "$native/bin/vorlax-scores" "$programs/vorlax-scores"
    if [ -f scores/vorlax-scores.1 ]; then
        install -D -m 0644 scores/vorlax-scores.1 "$stage/usr/share/man/man1/vorlax-scores.1"
    fi
fi
# As Debian strips: the compiler's notes go too.
for program in "$programs"/*; do strip --remove-section=.comment --remove-section=.note "$program"; done
# Every program needs its man page.
for program in "$programs"/*; do
    name=$(basename "$program")
    pages=("$stage"/usr/share/man/man[16]/"$name".[16])
    [ ${#pages[@]} -gt 0 ] || { echo "package: $name has no man page" >&2; exit 1; }
done
gzip -9n "$stage"/usr/share/man/man*/*.[0-9]

# The example recording, made now by this build's simulator, so that it is in
# the format this build reads; verified before it ships.
examples=$stage/usr/share/games/vorlax
mkdir -p "$examples"
"$native/bin/vorlax-sim" --autopilot --until 60000 --record "$examples/example.rec" >/dev/null
"$native/bin/vorlax-sim" --replay "$examples/example.rec" >/dev/null ||
    { echo "package: the example recording does not replay" >&2; exit 1; }

maintainer=${VORLAX_MAINTAINER:-$(git log -1 --format='%an <%ae>' 2>/dev/null || true)}
[ -n "$maintainer" ] || { echo "package: set VORLAX_MAINTAINER=\"Name <address>\"" >&2; exit 1; }
docs=$stage/usr/share/doc/vorlax
mkdir -p "$docs"
years=$(git log --format=%cd --date=format:%Y 2>/dev/null | sort -u | sed -n '1p;$p' | uniq | paste -sd-)
sed "s/@YEARS@/${years:-$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)}/" tools/package/copyright \
    >"$docs/copyright"
{
    echo "vorlax ($version) unstable; urgency=medium"
    echo
    echo "  * Version $version."
    echo
    echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$docs/changelog.gz"

# The libraries the programs link, as the packages that hold them.
shlibs_dir=$(mktemp -d)
trap 'rm -rf "$shlibs_dir"' EXIT
mkdir "$shlibs_dir/debian"
printf 'Source: vorlax\n\nPackage: vorlax\nArchitecture: any\n' >"$shlibs_dir/debian/control"
executables=()
for program in "$programs"/*; do executables+=("-e$program"); done
depends=$(cd "$shlibs_dir" && dpkg-shlibdeps -O "${executables[@]}" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no libraries" >&2; exit 1; }

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$programs"/*
scores_line=
[ -e "$programs/vorlax-scores" ] &&
    scores_line=$'\n'" vorlax-scores, the score server, ranks the games it replays and verifies."
mkdir -p "$stage/DEBIAN"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
    >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: vorlax
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Description: fixed-shooter arcade game against marching invaders
 A formation of 4 rows by 8 invaders marches sideways and drops towards the
 ground, dropping bombs, while the player moves a cannon along the bottom and
 fires one shot at a time. Three shields erode pixel by pixel, a mystery ship
 crosses the top, and the three best scores are kept.
 .
 The package holds the desktop program (vorlax, Qt), with its menu entry and
 icons, and vorlax-sim, the game on a virtual clock for scripts, traces,
 screenshots and verifying recordings, with a recording to try it on.$scores_line
EOF
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
stamp "$stage"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
say "$deb"

# lintian's errors fail the build; its other remarks are shown.
lintian --fail-on error --display-info "$deb" | tee "$out/lintian.txt"
say "lintian: $(grep -c '^E:' "$out/lintian.txt" || true) errors, $(grep -c '^W:' "$out/lintian.txt" || true) warnings"

# --- the zip for Windows -----------------------------------------------------------------
zip_name=vorlax-$version-win32
zip=$out/$zip_name.zip
rm -rf "$out/zip-root" "$zip"
mkdir -p "$out/zip-root/$zip_name"
install -m 0644 "$win32/bin/vorlax.exe" "$out/zip-root/$zip_name/vorlax.exe"
# Windows' own editors want CR LF.
sed "s/@VERSION@/$version/; s/\$/\r/" tools/package/windows-readme.txt \
    >"$out/zip-root/$zip_name/README.txt"
stamp "$out/zip-root"
(cd "$out/zip-root" && zip -qX -r "$zip" "$zip_name")
say "$zip"

# --- the folder for a static web server ---------------------------------------------------
web=$out/vorlax-$version-web
rm -rf "$web"
mkdir -p "$web"
find "$web_build/bin" -maxdepth 1 -type f -exec install -m 0644 {} "$web/" \;
# A server that can send a precompressed copy (nginx's gzip_static and
# brotli_static, for one) finds it beside the file.
for file in "$web"/*; do
    case $file in
        *.html | *.js | *.mjs | *.wasm | *.css | *.json | *.webmanifest | *.svg | *.txt | *.ico)
            gzip -9nk "$file"
            brotli -q 11 -k "$file"
            ;;
    esac
done
stamp "$web"
say "$web/"
