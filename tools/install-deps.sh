#!/usr/bin/env bash
# Installs the Debian packages a build needs. Groups: core (the game's core,
# the simulator and the tests), qt (the Linux desktop program and its tests),
# windows (the cross-built vorlax.exe and its Wine tests), web (the browser page,
# its build and its test in headless Chromium), all.
# As root it installs what is missing; otherwise it prints the command to run.
set -euo pipefail

core=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxxhash-dev
      nlohmann-json3-dev
      clang libclang-rt-14-dev clang-format-14)
qt=(qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev libxkbcommon-dev libxcb-xtest0-dev libsdl2-dev openbox
    xvfb xdotool imagemagick x11-utils pulseaudio pulseaudio-utils sox desktop-file-utils)
windows=(g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
         xvfb xdotool imagemagick openbox x11-utils wine wine32:i386 pulseaudio pulseaudio-utils python3)
# Emscripten's optimiser needs Debian's acorn; the page's test drives chromium
# with puppeteer-core (npm, which tests/e2e/web/page.sh installs where it is
# missing), compares pictures with ImageMagick.
web=(emscripten node-acorn chromium python3 nodejs imagemagick)

wanted=()
for group in "${@:-core}"; do
    case "$group" in
        core) wanted+=("${core[@]}") ;;
        qt) wanted+=("${core[@]}" "${qt[@]}") ;;
        windows) wanted+=("${core[@]}" "${windows[@]}") ;;
        web) wanted+=("${core[@]}" "${web[@]}") ;;
        all) wanted+=("${core[@]}" "${qt[@]}" "${windows[@]}" "${web[@]}") ;;
        *) echo "install-deps: unknown group '$group' (core, qt, windows, web, all)" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=false
for pkg in "${missing[@]}"; do [[ "$pkg" == *:i386 ]] && needs_i386=true; done

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    $needs_i386 && echo "  sudo dpkg --add-architecture i386" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if $needs_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
echo "install-deps: installing ${missing[*]}"
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
