#!/usr/bin/env bash
# scripts/pg-test-cluster uses whichever PostgreSQL is installed: the newest major version
# of Debian's side-by-side folders (by version, so 10 is newer than 9.6), a folder without
# the programs passed over, else the initdb on PATH, else it says none is installed. Each
# case is a made-up tree of stand-in programs in a temporary folder. Exits 0 when every
# case chose as it should.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cluster="$here/../../../scripts/pg-test-cluster"
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-pg-which-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "pg_test_cluster_finds_postgres: $*" >&2
  exit 1
}

# install_programs FOLDER: stand-ins for initdb and pg_ctl in FOLDER.
install_programs() {
  mkdir -p "$1"
  for p in initdb pg_ctl; do printf '#!/bin/sh\nexit 0\n' > "$1/$p" && chmod +x "$1/$p"; done
}

# check NAME EXPECTED VERSION...: a tree holding VERSION/bin for each VERSION ("VERSION-"
# without programs), asked with only that tree and the system folders (no PostgreSQL) on PATH.
check() {
  local name="$1" expected="$2"; shift 2
  local tree="$work/$name/lib"
  mkdir -p "$tree"
  local v
  for v in "$@"; do
    if [ "${v%-}" != "$v" ]; then mkdir -p "$tree/${v%-}/bin"; else install_programs "$tree/$v/bin"; fi
  done
  local got status=0
  got="$(env -u DG_PG_BIN DG_PG_VERSIONS_ROOT="$tree" PATH="${EXTRA_PATH:-}/usr/bin:/bin" "$cluster" which 2>&1)" || status=$?
  expected="${expected//TREE/$tree}"
  [ "$got" = "$expected" ] || fail "$name: chose \"$got\", expected \"$expected\""
  return $status
}

check one TREE/15/bin 15
check newest TREE/16/bin 13 15 16
check by_version TREE/10/bin 9.6 10
check without_programs TREE/15/bin 15 17-
install_programs "$work/path-bin"
EXTRA_PATH="$work/path-bin:" check from_path "$work/path-bin"
status=0
out="$(env -u DG_PG_BIN DG_PG_VERSIONS_ROOT="$work/empty" PATH=/usr/bin:/bin "$cluster" which 2>&1)" || status=$?
[ "$status" -ne 0 ] || fail "with no PostgreSQL it succeeded: $out"
[[ "$out" == *"no PostgreSQL is installed"* ]] || fail "with no PostgreSQL it said: $out"
# DG_PG_BIN, when set, is the one.
[ "$(DG_PG_BIN=/opt/pg/bin "$cluster" which)" = /opt/pg/bin ] || fail "DG_PG_BIN was not used"
echo "pg-test-cluster chose the right PostgreSQL in every case"
