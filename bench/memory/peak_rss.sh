#!/usr/bin/env bash
# Peak memory of the game in a window: starts a virtual X display (Xvfb) of its own, plays
# the game there for SECONDS on a fresh data folder, then prints the process's peak
# resident set (VmHWM) and the renderer line of its log. Extra environment goes through,
# e.g. SDL_RENDER_DRIVER=opengl to force SDL's GL renderer.
#
#   bench/memory/peak_rss.sh GAME_BINARY [SECONDS [SCENE]]
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 GAME_BINARY [SECONDS [SCENE]]" >&2
  exit 2
fi
game="$1"
seconds="${2:-10}"
scene="${3:-1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-rss-XXXXXX")"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"
dg_start_xvfb 1080x1920 "$work/xvfb.log" || exit 1
display="$DG_DISPLAY"
xvfb_pid="$DG_XVFB_PID"

DISPLAY="$display" SDL_AUDIODRIVER=dummy "$game" --scene "$scene" --data "$work/data" --log-level info > "$work/game.log" 2>&1 &
game_pid=$!
peak=0
for _ in $(seq $((seconds * 10))); do
  kill -0 "$game_pid" 2> /dev/null || break
  hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$game_pid/status" 2> /dev/null || echo 0)
  [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  sleep 0.1
done
if ! kill -0 "$game_pid" 2> /dev/null; then
  echo "peak_rss: the game ended early:" >&2
  tail -20 "$work/game.log" >&2
  exit 1
fi
echo "peak RSS $((peak / 1024)).$(((peak % 1024) * 10 / 1024)) MB (scene $scene, ${seconds} s in a window under Xvfb)"
grep -m1 "renderer:" "$work/game.log" || echo "(the log names no renderer)"
