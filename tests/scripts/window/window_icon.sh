#!/usr/bin/env bash
# The game's window carries the game's icon: the game started as a player starts it (no
# options but a fresh data folder) on a virtual X display, and the window's _NET_WM_ICON,
# what task bars and window switchers show, read back with xprop: a square icon of the
# size the game rasterises. Then the window is closed as a desktop closes it (SIGTERM,
# which the game takes as a quit). Needs Xvfb and xprop; without them the test is skipped
# (exit 77).
#
#   tests/scripts/window/window_icon.sh GAME_PROGRAM
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 GAME_PROGRAM" >&2
  exit 2
fi
game="$1"
if ! command -v xvfb-run > /dev/null || ! command -v xprop > /dev/null; then
  echo "skipped: needs xvfb-run and xprop"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-window-icon-XXXXXX")"
trap 'rm -rf "$work"' EXIT

cat > "$work/look.sh" <<'LOOK'
set -u
game="$1"; work="$2"
HOME="$work/home" SDL_AUDIODRIVER=dummy "$game" --data "$work/data" > "$work/game.out" 2>&1 &
pid=$!
icon=""
# As long as a start takes, under a sanitiser on a loaded machine too; the bound only keeps
# a game that never shows its icon from outliving the test (its time-out is longer).
for _ in $(seq 2400); do
  icon="$(xprop -name "Diamond Grove" _NET_WM_ICON 2> /dev/null | head -c 200 || true)"
  case "$icon" in *"_NET_WM_ICON(CARDINAL) = "*) break ;; esac
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2> /dev/null
wait "$pid"
echo "exit: $?"
echo "icon: $icon"
LOOK
report="$(xvfb-run -a -s "-screen 0 1024x1280x24" bash "$work/look.sh" "$game" "$work")"
if ! grep -q "^icon: _NET_WM_ICON(CARDINAL) = .*Icon (128 x 128):" <<< "$(tr -d '\n' <<< "$report" | sed 's/exit: /\nexit: /; s/icon: /\nicon: /')"; then
  echo "the window has no 128 x 128 icon; the game said:" >&2
  cat "$work/game.out" >&2
  exit 1
fi
grep -q "^exit: 0$" <<< "$report" || { echo "the game did not end cleanly when its window was closed" >&2; cat "$work/game.out" >&2; exit 1; }
echo "window: the game's 128 x 128 icon"
