#!/usr/bin/env bash
# Installs the Debian packages a build needs. Groups: core (the game's core,
# the simulator and the tests), qt (the Linux desktop program and its tests),
# windows (the cross-built vorlax.exe and its Wine tests), web (the browser page,
# its build and its test in headless Chromium), package (tools/package.sh's
# tools: the .deb's checks, the zip, the precompressed copies), scores (the
# score server vorlax-scores and its tests, built by default), scores-cluster
# (PostgreSQL 15 and faketime for its tests on a cluster), scores-bench (wrk
# and nginx for tools/scores-bench.sh, not in all), all.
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
package=(dpkg-dev lintian man-db zip unzip brotli)
# The score server: Boost.Beast (headers), nlohmann-json, SQLite, libpq,
# OpenSSL's SHA-256; its tests are a Python script against the real server.
scores=(libboost-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev python3)
# Its tests on PostgreSQL: a cluster of its own (the server, psql), a worker
# under a clock set off (faketime).
scores_cluster=(postgresql-15 postgresql-client-15 faketime)
# Its measurement against nginx, run by hand (nginx's service is kept from
# starting when it is installed: see below).
scores_bench=(wrk nginx-light sqlite3)

wanted=()
for group in "${@:-core}"; do
    case "$group" in
        core) wanted+=("${core[@]}") ;;
        qt) wanted+=("${core[@]}" "${qt[@]}") ;;
        windows) wanted+=("${core[@]}" "${windows[@]}") ;;
        web) wanted+=("${core[@]}" "${web[@]}") ;;
        package) wanted+=("${core[@]}" "${package[@]}") ;;
        scores) wanted+=("${core[@]}" "${scores[@]}") ;;
        scores-cluster) wanted+=("${core[@]}" "${scores[@]}" "${scores_cluster[@]}") ;;
        scores-bench) wanted+=("${core[@]}" "${scores[@]}" "${scores_cluster[@]}" "${scores_bench[@]}") ;;
        all) wanted+=("${core[@]}" "${qt[@]}" "${windows[@]}" "${web[@]}" "${package[@]}" "${scores[@]}" "${scores_cluster[@]}") ;;
        *) echo "install-deps: unknown group '$group' (core, qt, windows, web, package, scores, scores-cluster, scores-bench, all)" >&2; exit 2 ;;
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
# A package's service (nginx) is not started by installing it: the
# measurements start their own on the loopback address.
policy=/usr/sbin/policy-rc.d
made_policy=false
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && made_policy=true
fi
status=0
apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if $made_policy; then rm -f "$policy"; fi
exit $status
