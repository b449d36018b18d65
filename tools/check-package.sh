#!/usr/bin/env bash
# Unpacks a Debian package of the game into a temporary root and checks what it holds: the desktop entry
# and icons, dependencies on runtime libraries only, and a program that runs from there on the assets
# unpacked beside it (its version, a headless simulation, a headless console session).
#   tools/check-package.sh PACKAGE.deb
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/gridstrikeduels
[ -x "$program" ] || fail "no program at /usr/bin/gridstrikeduels"
[ -f "$root/usr/share/gridstrikeduels/settings.conf" ] || fail "no assets in /usr/share/gridstrikeduels"
desktop-file-validate "$root/usr/share/applications/gridstrikeduels.desktop" || fail "the desktop entry is not valid"
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/gridstrikeduels.png" ] || fail "no ${size}x${size} icon"
done
[ -f "$root/usr/share/gridstrikeduels/icons/hicolor/128x128/apps/gridstrikeduels.png" ] ||
  fail "no window icon in /usr/share/gridstrikeduels"

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *-dev*) fail "depends on a development package: $depends" ;; esac
for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 fonts-dejavu-core; do
  [[ "$depends" == *"$library"* ]] || fail "does not depend on $library: $depends"
done

# The program must not lean on this machine's build: no asset override, a data directory of its own.
run() { env -u GSD_ASSET_DIR HOME="$root/home" XDG_DATA_HOME="$root/data" "$program" "$@"; }
expected="Grid Strike Duels $(dpkg-deb -f "$deb" Version)"
version=$(run --version) || fail "--version failed"
[ "$version" = "$expected" ] || fail "--version printed '$version', not '$expected'"
simulation=$(run --simulate 10) || fail "--simulate 10 failed"
grep -q '^match: matches=10 ' <<<"$simulation" && grep -q '^ai: fleets=10 ' <<<"$simulation" ||
  fail "--simulate 10 printed: $simulation"
console=$(printf 'click MainMenuPanel/Menu/Singleplayer\npress Random\nstate\nquit\n' |
  run --automation --headless --data-dir "$root/data") || fail "the headless console failed"
[ "$(grep -c '^{"ok":true' <<<"$console")" -eq 4 ] || fail "the headless console answered: $console"
echo "check-package: $(basename "$deb") is sound"
