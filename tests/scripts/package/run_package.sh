#!/usr/bin/env bash
# The Debian packages: builds them from the build folder (scripts/package, lintian
# included), unpacks both into a temporary root (dpkg-deb -x: nothing is installed on the
# machine), then plays the demo script headless with the unpacked game and account server.
# Passes when the script passed and the game read its assets from the unpacked tree.
#
#   tests/scripts/package/run_package.sh BUILD_DIR SCREENSHOT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SCREENSHOT_DIR" >&2
  exit 2
fi
build="$1"
shots="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-package-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$root/scripts/package" --build-dir "$build" --out "$work/debs"
for deb in "$work"/debs/*.deb; do dpkg-deb -x "$deb" "$work/root"; done

tree="$work/root"
for f in usr/games/diamondgrove usr/bin/diamondgrove-accountd usr/share/applications/diamondgrove.desktop \
         usr/share/icons/hicolor/scalable/apps/diamondgrove.svg lib/systemd/system/diamondgrove-accountd.service \
         usr/share/doc/diamondgrove-accountd/examples/accountd.toml; do
  [ -e "$tree/$f" ] || { echo "the packages hold no $f" >&2; exit 1; }
done

cd "$work"
"$root/tests/scripts/e2e/run_e2e.sh" "$tree/usr/games/diamondgrove" "$tree/usr/bin/diamondgrove-accountd" "$shots" \
  "$root/tests/scripts/demo.dgs" "assets: $tree/usr/share/diamondgrove/assets"
