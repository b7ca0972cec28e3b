#!/usr/bin/env bash
# The menu entry on a fresh machine: in the Debian packages unpacked into a temporary root
# (make_packages.sh; dpkg-deb -x: nothing is installed on the machine), runs the command of the desktop entry's Exec line as a new player's session would:
# a fresh HOME, no settings anywhere, the unpacked games folder on PATH, no display but
# SDL's dummy video driver. The game must bring up its own account server, register, log
# in and show the menu; then it is asked to stop as a desktop asks a window to close
# (SIGTERM, which SDL turns into the window's quit), and must end cleanly with its server.
#
#   tests/scripts/package/run_menu_entry.sh UNPACKED_ROOT
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 UNPACKED_ROOT" >&2
  exit 2
fi
tree="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-menu-entry-XXXXXX")"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

entry="$tree/usr/share/applications/diamondgrove.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$entry" | head -1)"
[ -n "$exec_line" ] || { echo "the desktop entry has no Exec line" >&2; exit 1; }
# The Exec line's field codes (%f, %u, ...) stand for files a launcher passes; none here.
read -r -a command <<< "${exec_line//%[fFuUick]/}"

home="$work/home"
mkdir -p "$home"
log="$home/.local/state/diamondgrove/diamondgrove.log"
(
  cd "$home"
  exec env -i HOME="$home" PATH="$tree/usr/games:$tree/usr/bin:/usr/bin:/bin" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${command[@]}"
) > "$work/game.out" 2>&1 &
game_pid=$!

shown=""
for _ in $(seq 600); do
  if grep -q "menu: shown" "$log" 2> /dev/null; then shown=yes; break; fi
  kill -0 "$game_pid" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "the game started by \"$exec_line\" did not reach the menu; its output:" >&2
  cat "$work/game.out" >&2
  [ -f "$log" ] && { echo "its log:" >&2; cat "$log" >&2; }
  exit 1
fi

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
fail() {
  echo "$1; the game's log:" >&2
  cat "$log" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "the game ended with status $status when asked to close"
grep -q "settings: none found" "$log" || fail "the game read settings it should not have found"
grep -q "accountd: the game's own account server serves https://127.0.0.1:" "$log" ||
  fail "the game did not serve itself"
grep -q "assets: $tree/usr/share/diamondgrove/assets" "$log" || fail "the game did not read the unpacked assets"
grep -q "accountd: /api_v2/auth/login ok" "$log" || fail "the game's own server saw no login"
grep -q "accountd: the game's own account server stopped" "$log" || fail "the game's own server was not stopped"
for f in ca.pem server.pem server.key accountd.toml accountd.sqlite; do
  [ -f "$home/.local/share/diamondgrove/server/$f" ] || fail "the profile holds no $f"
done
[ "$(stat -c %a "$home/.local/share/diamondgrove/server")" = 700 ] || fail "the profile folder is readable by others"
for f in server.key accountd.toml; do
  [ "$(stat -c %a "$home/.local/share/diamondgrove/server/$f")" = 600 ] || fail "$f is readable by others"
done
echo "the menu entry's \"$exec_line\" reached the menu on its own server and closed cleanly"
