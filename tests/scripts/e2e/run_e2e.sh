#!/usr/bin/env bash
# The end-to-end check: a fresh profile (test CA, certificate for 127.0.0.1, app key and
# secret) in a temporary folder, the account server on an ephemeral port of 127.0.0.1, and
# the game played headless from its start-up scene through full_game.dgs on a fresh data
# folder. Exits 0 when the script passed and the server saw the login, 1 otherwise.
# Another SCRIPT may be played instead; with LOG_LINE, the game's output must also hold
# that text. Options in E2E_GAME_ARGS go to the game as well (e.g. "--seed 1").
#
#
#   tests/scripts/e2e/run_e2e.sh GAME_BINARY SERVER_BINARY SCREENSHOT_DIR [SCRIPT [LOG_LINE]]
#
# With E2E_DATABASE set, the server's "database" is that (a postgresql:// URL) instead of a
# file; with E2E_RELAUNCH_SCRIPT also set, a second server instance on the same database
# is started beside the first, and after the play the game is launched again on the same
# data folder against that second instance, playing E2E_RELAUNCH_SCRIPT: the second
# instance must log in the account the first one opened.
#
# With E2E_OFFLINE_SCRIPT set, after the play the server is stopped and the game launched
# again on the same data folder, playing E2E_OFFLINE_SCRIPT: a returning player's start
# without the server.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/served_port.sh"
if [ $# -lt 3 ] || [ $# -gt 5 ]; then
  echo "usage: $0 GAME_BINARY SERVER_BINARY SCREENSHOT_DIR [SCRIPT [LOG_LINE]]" >&2
  exit 2
fi
game="$1"
server="$2"
shots="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script="${4:-$here/full_game.dgs}"
log_line="${5:-}"
root="$(cd "$here/../../.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-e2e-XXXXXX")"
server_pids=()
cleanup() {
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

profile="$work/profile"
"$root/scripts/make_local_profile.sh" --dir "$profile" > /dev/null
# Any free port: the server says which one it bound.
sed -i 's/^port = .*/port = 0/' "$profile/accountd.toml"
if [ -n "${E2E_DATABASE:-}" ]; then
  sed -i "s|^database = .*|database = \"$E2E_DATABASE\"|" "$profile/accountd.toml"
fi

# start_server NAME: starts an instance writing to $work/NAME.out and sets $port to its port.
start_server() {
  local out="$work/$1.out"
  : > "$out"  # there before the server opens it, so the first look below finds a file
  # --verbose: the checks below read what the server and the game say at info level.
  "$server" --settings "$profile/accountd.toml" --verbose > "$out" 2>&1 &
  local pid=$!
  server_pids+=("$pid")
  port="$(served_port "$out" "$pid")"
  if [ -z "$port" ]; then
    echo "e2e: the account server ($1) did not start:" >&2
    cat "$out" >&2
    exit 1
  fi
}
start_server server
first_port="$port"
sed -i "s|^base_url = .*|base_url = \"https://127.0.0.1:$first_port/\"|" "$profile/game.toml"

rm -rf "$shots"
mkdir -p "$shots"
status=0
"$game" --headless --script "$script" --screenshots "$shots" --settings "$profile/game.toml" \
  --data "$work/data" --verbose ${E2E_GAME_ARGS:-} > "$work/game.log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  echo "e2e: the script failed (exit $status):" >&2
  grep -vE '\[(info|debug)\]' "$work/game.log" | tail -30 >&2
  echo "--- server" >&2
  tail -20 "$work/server.out" >&2
  exit 1
fi
for path in /api_v2/auth/register /api_v2/auth/login /api_v2/h5/userinfo; do
  if ! grep -q "accountd: /*${path#/} ok" "$work/server.out"; then
    echo "e2e: the account server never answered $path:" >&2
    cat "$work/server.out" >&2
    exit 1
  fi
done
if [ -n "$log_line" ] && ! grep -qF -- "$log_line" "$work/game.log"; then
  echo "e2e: the game's output has no \"$log_line\":" >&2
  grep -vE '\[(info|debug)\]' "$work/game.log" | tail -30 >&2
  exit 1
fi
if [ -n "${E2E_RELAUNCH_SCRIPT:-}" ]; then
  uid="$(sed -n 's|.*accountd: /*api_v2/auth/register ok uid=\([0-9a-f]*\).*|\1|p' "$work/server.out" | head -1)"
  start_server second
  sed -i "s|^base_url = .*|base_url = \"https://127.0.0.1:$port/\"|" "$profile/game.toml"
  status=0
  "$game" --headless --script "$E2E_RELAUNCH_SCRIPT" --screenshots "$shots/relaunch" --settings "$profile/game.toml" \
    --data "$work/data" --verbose > "$work/relaunch.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -z "$uid" ] || ! grep -q "accountd: /*api_v2/auth/login ok uid=$uid" "$work/second.out" ||
      grep -q "accountd: /*api_v2/auth/register ok" "$work/second.out"; then
    echo "e2e: the second instance did not log in the account $uid the first one opened (exit $status):" >&2
    grep -vE '\[(info|debug)\]' "$work/relaunch.log" | tail -30 >&2
    echo "--- second server" >&2
    tail -20 "$work/second.out" >&2
    exit 1
  fi
  echo "e2e: the second instance logged in account $uid"
fi
if [ -n "${E2E_OFFLINE_SCRIPT:-}" ]; then
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  server_pids=()
  status=0
  "$game" --headless --script "$E2E_OFFLINE_SCRIPT" --screenshots "$shots/offline" --settings "$profile/game.toml" \
    --data "$work/data" --verbose > "$work/offline.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "e2e: the start with the server stopped failed (exit $status):" >&2
    grep -vE '\[debug\]' "$work/offline.log" | tail -30 >&2
    exit 1
  fi
  echo "e2e: the returning player played with the server stopped"
fi
tail -1 "$work/game.log"
echo "e2e: screenshots in $shots"
