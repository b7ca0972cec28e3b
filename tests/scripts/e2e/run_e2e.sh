#!/usr/bin/env bash
# The end-to-end check: a fresh profile (test CA, certificate for 127.0.0.1, app key and
# secret) in a temporary folder, the account server on an ephemeral port of 127.0.0.1, and
# the game played headless from its start-up scene through full_game.dgs on a fresh data
# folder. Exits 0 when the script passed and the server saw the login, 1 otherwise.
# Another SCRIPT may be played instead; with LOG_LINE, the game's output must also hold
# that text. Options in E2E_GAME_ARGS go to the game as well (e.g. "--seed 1").
#
#   tests/scripts/e2e/run_e2e.sh GAME_BINARY SERVER_BINARY SCREENSHOT_DIR [SCRIPT [LOG_LINE]]
set -euo pipefail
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
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

profile="$work/profile"
"$root/scripts/make_local_profile.sh" --dir "$profile" > /dev/null
# Any free port: the server says which one it bound.
sed -i 's/^port = .*/port = 0/' "$profile/accountd.toml"
"$server" --settings "$profile/accountd.toml" > "$work/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 200); do
  port="$(sed -n 's|.*accountd: serving https://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.out" | head -1)"
  [ -n "$port" ] && break
  if ! kill -0 "$server_pid" 2> /dev/null; then break; fi
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "e2e: the account server did not start:" >&2
  cat "$work/server.out" >&2
  exit 1
fi
sed -i "s|^base_url = .*|base_url = \"https://127.0.0.1:$port/\"|" "$profile/game.toml"

rm -rf "$shots"
mkdir -p "$shots"
status=0
"$game" --headless --script "$script" --screenshots "$shots" --settings "$profile/game.toml" \
  --data "$work/data" ${E2E_GAME_ARGS:-} > "$work/game.log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  echo "e2e: the script failed (exit $status):" >&2
  grep -v '\[info\]' "$work/game.log" | tail -30 >&2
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
  grep -v '\[info\]' "$work/game.log" | tail -30 >&2
  exit 1
fi
tail -1 "$work/game.log"
echo "e2e: screenshots in $shots"
