#!/usr/bin/env bash
# Builds the Debian packages from the build folder with scripts/package (every check of
# Debian's tools included) into OUT/debs, and unpacks both into OUT/root (dpkg-deb -x:
# nothing is installed on the machine), for the package tests.
#
#   tests/scripts/package/make_packages.sh BUILD_DIR OUT
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
out="$2"
rm -rf "$out"
mkdir -p "$out/debs"
"$root/scripts/package" --build-dir "$1" --out "$out/debs"
for deb in "$out"/debs/*.deb; do dpkg-deb -x "$deb" "$out/root"; done
