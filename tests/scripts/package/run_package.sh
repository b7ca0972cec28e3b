#!/usr/bin/env bash
# The Debian packages, unpacked (make_packages.sh): plays the demo script headless with the
# unpacked game and account server. Passes when the package holds what a player's machine
# needs and the script passed with the game reading its assets from the unpacked tree.
#
#   tests/scripts/package/run_package.sh UNPACKED_ROOT SCREENSHOT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 UNPACKED_ROOT SCREENSHOT_DIR" >&2
  exit 2
fi
tree="$(cd "$1" && pwd)"
shots="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-package-XXXXXX")"
trap 'rm -rf "$work"' EXIT
for f in usr/games/diamondgrove usr/bin/diamondgrove-accountd usr/share/applications/diamondgrove.desktop \
         usr/share/icons/hicolor/scalable/apps/diamondgrove.svg usr/share/diamondgrove/assets/Art/Icon/diamondgrove.svg \
         usr/share/metainfo/example.diamondgrove.DiamondGrove.metainfo.xml lib/systemd/system/diamondgrove-accountd.service \
         usr/share/doc/diamondgrove-accountd/examples/accountd.toml usr/share/man/man6/diamondgrove.6.gz \
         usr/share/man/man8/diamondgrove-accountd.8.gz; do
  [ -e "$tree/$f" ] || { echo "the packages hold no $f" >&2; exit 1; }
done

cd "$work"
"$root/tests/scripts/e2e/run_e2e.sh" "$tree/usr/games/diamondgrove" "$tree/usr/bin/diamondgrove-accountd" "$shots" \
  "$root/tests/scripts/demo.dgs" "assets: $tree/usr/share/diamondgrove/assets"
