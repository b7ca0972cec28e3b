#!/usr/bin/env bash
# The end-to-end check on the shared storage engine: two account server instances on one
# PostgreSQL database; the game plays full_game.dgs against the first, then is launched
# again on the same data folder against the second, which must log in the same account.
# The database is a fresh schema on DG_TEST_POSTGRES_URL when that is set (scripts/test
# sets it), otherwise on a throw-away cluster started here (scripts/pg-test-cluster).
#
#   tests/scripts/e2e/run_e2e_postgres.sh GAME_BINARY SERVER_BINARY SCREENSHOT_DIR
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 GAME_BINARY SERVER_BINARY SCREENSHOT_DIR" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

url="${DG_TEST_POSTGRES_URL:-}"
if [ -z "$url" ]; then
  cluster="$(mktemp -d "${TMPDIR:-/tmp}/dg-e2e-pg-XXXXXX")"
  trap '"$root/scripts/pg-test-cluster" stop "$cluster" || true; rm -rf "$cluster"' EXIT
  url="$("$root/scripts/pg-test-cluster" start "$cluster")"
fi
schema="dg_e2e_$$"
psql "$url" -q -v ON_ERROR_STOP=1 -c "DROP SCHEMA IF EXISTS $schema CASCADE" -c "CREATE SCHEMA $schema" > /dev/null 2>&1
case "$url" in
  *\?*) database="$url&options=-csearch_path%3D$schema" ;;
  *) database="$url?options=-csearch_path%3D$schema" ;;
esac
E2E_DATABASE="$database" E2E_RELAUNCH_SCRIPT="$here/relaunch.dgs" \
  bash "$here/run_e2e.sh" "$1" "$2" "$3"
