#!/usr/bin/env bash
# The packages as a user gets them: tools/package.sh builds them, the .deb is
# installed on this machine (as root), each of its programs answers --version
# with the package's version, the example recording it ships replays verified,
# and the package is removed again, leaving none of its files. The zip's
# vorlax.exe answers --version under Wine, and the web folder's precompressed
# copies hold the page's files.
# Usage: tests/e2e/package/install.sh
#   VORLAX_PACKAGE_DIR=DIR   where tools/package.sh puts them (build-packages)
#   VORLAX_E2E_KEEP=1 keeps the work directory.
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init package
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-1200}"
work=$E2E_WORK

[ "$(id -u)" -eq 0 ] || e2e_die "installing the .deb needs root"
# A vorlax the user installed is theirs: this check installs and removes its own.
if dpkg-query -W -f='${Status}' vorlax 2>/dev/null | grep -q 'install ok installed'; then
    e2e_die "a vorlax package is installed already; remove it first (apt-get purge vorlax)"
fi

out=${VORLAX_PACKAGE_DIR:-$root/build-packages}
VORLAX_PACKAGE_DIR=$out "$root/tools/package.sh" >"$work/package.log" 2>&1 ||
    { tail -30 "$work/package.log"; e2e_die "tools/package.sh"; }
version=$(sed -n 's/^project(vorlax VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
deb=$out/vorlax_${version}_$(dpkg --print-architecture).deb
zip=$out/vorlax-$version-win32.zip
web=$out/vorlax-$version-web
for made in "$deb" "$zip" "$web"; do
    [ -e "$made" ] || e2e_die "tools/package.sh made no $(basename "$made")"
done
e2e_pass "tools/package.sh made $(basename "$deb"), $(basename "$zip") and $(basename "$web")/"
errors=$(grep -c '^E:' "$out/lintian.txt")
if [ "$errors" = 0 ]; then e2e_pass "lintian: no error ($(grep -c '^W:' "$out/lintian.txt") warnings)"
else e2e_fail "lintian: $errors errors: $(grep '^E:' "$out/lintian.txt" | tr '\n' ' ')"; fi

# --- the .deb installed, used and removed ------------------------------------------
installed=false
remove_package() {
    $installed || return 0
    timeout 300 apt-get purge -y -qq -o DPkg::Lock::Timeout=120 vorlax >"$work/purge.log" 2>&1
}
trap 'remove_package; _e2e_cleanup' EXIT
export DEBIAN_FRONTEND=noninteractive
if timeout 300 apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" \
    >"$work/install.log" 2>&1; then
    installed=true
    e2e_pass "apt-get installs $(basename "$deb")"
else
    tail -20 "$work/install.log"
    e2e_die "apt-get install $(basename "$deb")"
fi
dpkg-query -L vorlax >"$work/files.txt"
shipped_version=$(dpkg-query -W -f='${Version}' vorlax)
e2e_check "the package's version is the project's ($shipped_version)" [ "$shipped_version" = "$version" ]
for file in /usr/games/vorlax /usr/games/vorlax-sim /usr/share/applications/vorlax.desktop \
    /usr/share/icons/hicolor/48x48/apps/vorlax.png /usr/share/man/man6/vorlax.6.gz \
    /usr/share/man/man1/vorlax-sim.1.gz /usr/share/games/vorlax/example.rec; do
    if grep -qx "$file" "$work/files.txt" && [ -f "$file" ]; then e2e_pass "installed: $file"
    else e2e_fail "not installed: $file"; fi
done
e2e_check "the installed desktop file is valid" desktop-file-validate /usr/share/applications/vorlax.desktop

# The simulator and the score server print their version.
version_printed() { # program
    local text code
    text=$("$1" --version 2>"$work/version-err.txt")
    code=$?
    if [ "$code" = 0 ] && [ "$text" = "$(basename "$1") $version" ]; then
        e2e_pass "$1 --version prints \"$text\""
    else e2e_fail "$1 --version printed '$text' (exit status $code): $(head -3 "$work/version-err.txt")"; fi
}
version_printed /usr/games/vorlax-sim
if [ -e /usr/games/vorlax-scores ]; then version_printed /usr/games/vorlax-scores; fi

# The desktop program prints it and shows it in a box, which is answered.
e2e_start_display 1024x768 || e2e_die "start Xvfb"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work timeout 60 /usr/games/vorlax --version \
    >"$work/vorlax-version.txt" 2>"$work/vorlax-version.log" &
vorlax_pid=$!
box=
find_box() { box=$(e2e_window '^Information$') && [ -n "$box" ]; }
if e2e_wait_for 30 find_box; then
    e2e_pass "/usr/games/vorlax --version shows a box"
    xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return
else e2e_fail "/usr/games/vorlax --version shows no box"; fi
wait "$vorlax_pid"
code=$?
text=$(cat "$work/vorlax-version.txt")
if [ "$code" = 0 ] && [ "$text" = "vorlax $version" ]; then e2e_pass "/usr/games/vorlax --version prints \"$text\""
else e2e_fail "/usr/games/vorlax --version printed '$text' (exit status $code)"; fi
e2e_stop_display

# The example recording replays verified.
/usr/games/vorlax-sim --replay /usr/share/games/vorlax/example.rec >"$work/replay.txt" 2>&1
code=$?
if [ "$code" = 0 ] && grep -q '^replay verified: ' "$work/replay.txt"; then
    e2e_pass "the example replays: $(grep '^replay verified' "$work/replay.txt")"
else e2e_fail "the example's replay: exit status $code, $(head -3 "$work/replay.txt")"; fi

if remove_package; then
    installed=false
    left=()
    while read -r file; do
        [ -f "$file" ] && left+=("$file")
    done <"$work/files.txt"
    if [ ${#left[@]} -eq 0 ] && ! dpkg-query -W -f='${Status}' vorlax 2>/dev/null | grep -q 'ok installed'; then
        e2e_pass "apt-get purge removes it, none of its files left"
    else e2e_fail "after the purge: ${left[*]:-the package still installed}"; fi
else
    e2e_fail "apt-get purge vorlax: $(tail -3 "$work/purge.log")"
fi

# --- the zip: vorlax.exe starts under Wine ---------------------------------------------
unzip -q "$zip" -d "$work/zip"
zipped=$work/zip/vorlax-$version-win32
e2e_check "the zip holds vorlax.exe and README.txt" test -f "$zipped/vorlax.exe" -a -f "$zipped/README.txt"
if grep -q "version $version" "$zipped/README.txt" && [ "$(grep -c $'\r$' "$zipped/README.txt")" = "$(wc -l <"$zipped/README.txt")" ]; then
    e2e_pass "README.txt names the version, with CR LF line ends"
else e2e_fail "README.txt lacks the version or has lines without CR LF"; fi
needs_sim=no
here=$root/tests/e2e/wine # where programs.sh finds the probe's source
source "$here/programs.sh" "$zipped/vorlax.exe"
e2e_start_display 1024x768 || e2e_die "start Xvfb for Wine"
e2e_wine_prefix || e2e_die "make the Wine prefix"
(cd "$work" && exec wine "$exe" --version >"$work/exe-version.txt" 2>"$work/exe-version.log") &
exe_pid=$!
version_box() { probe dialog Information >"$work/exe-box.txt"; }
if e2e_wait_for 40 version_box && grep -q " vorlax $version\$" "$work/exe-box.txt"; then
    e2e_pass "the zip's vorlax.exe --version shows \"vorlax $version\" in a box"
else e2e_fail "the zip's vorlax.exe --version shows no box with \"vorlax $version\""; fi
probe post Information 0x111 1 0 >/dev/null || kill "$exe_pid" 2>/dev/null
wait "$exe_pid"
code=$?
text=$(tr -d '\r' <"$work/exe-version.txt")
if [ "$code" = 0 ] && [ "$text" = "vorlax $version" ]; then e2e_pass "the zip's vorlax.exe --version prints \"$text\""
else e2e_fail "the zip's vorlax.exe --version printed '$text' (exit status $code)"; fi

# --- the web folder: the page, and each copy the same bytes ------------------------------
# The script and the program carry the build's version in their names; the page names them.
page_files=(vorlax.html $(sed -n "s/.*vorlaxFiles = {script: '\([^']*\)', wasm: '\([^']*\)'}.*/\1 \2/p" "$web/vorlax.html" 2>/dev/null))
[ ${#page_files[@]} -eq 3 ] || e2e_fail "the web folder's page names no script and program"
for file in "${page_files[@]}"; do
    [ -f "$web/$file" ] || e2e_fail "the web folder lacks $file"
done
bad=()
copies=0
for copy in "$web"/*.gz "$web"/*.br; do
    [ -e "$copy" ] || continue
    copies=$((copies + 1))
    original=${copy%.*}
    case $copy in
        *.gz) gzip -dc "$copy" | cmp -s - "$original" || bad+=("$(basename "$copy")") ;;
        *.br) brotli -dc "$copy" | cmp -s - "$original" || bad+=("$(basename "$copy")") ;;
    esac
done
for file in "${page_files[@]/#/$web/}"; do
    [ -f "$file.gz" ] && [ -f "$file.br" ] || bad+=("no copies of $(basename "$file")")
done
if [ ${#bad[@]} -eq 0 ]; then e2e_pass "the web folder's $copies precompressed copies hold its files"
else e2e_fail "the web folder's copies: ${bad[*]}"; fi

e2e_finish
