#!/usr/bin/env bash
# The installed game: installs the build into a fresh prefix outside the checkout, then
# plays the demo script headless with the installed program and account server, from a
# folder outside the checkout (tests/scripts/e2e/run_e2e.sh does the playing). Passes
# when the script passed and the game read its assets from the prefix.
#
#   tests/scripts/install/run_installed.sh BUILD_DIR SCREENSHOT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SCREENSHOT_DIR" >&2
  exit 2
fi
build="$1"
shots="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }

cd "$work"
"$root/tests/scripts/e2e/run_e2e.sh" "$prefix/games/diamondgrove" "$prefix/bin/diamondgrove-accountd" "$shots" \
  "$root/tests/scripts/demo.dgs" "assets: $prefix/share/diamondgrove/assets"
