#!/usr/bin/env bash
# Idle cost of the game in a real window: a screen left alone under Xvfb, measured for
# each renderer path (SDL's software renderer and OpenGL, Mesa's software GL without a
# GPU). For each path it prints the CPU used over the measured seconds (percent of one
# core), the frames drawn per second over them, and the peak resident memory.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 30)
#   SCREEN=lesson bench/idle_cpu.sh …           which screen (clicked to with xdotool):
#     menu     the start menu (the default)
#     lesson   a new player's first game screen: Play, the new player's offer closed
#     boosts   that screen with both boosts started (x2, then AUTO): the double boost
#              runs for two minutes, the auto boost taps for the first 30 s
#
# Each path runs the program twice side by side on the same display: one is closed when
# the measurement starts (after SETTLE seconds: the menu shown, start-up drawing done),
# the other when it ends; the difference of their drawn-frame counts is what the window
# drew while idle. Xvfb and xdotool are installed on demand (Debian's packages) when missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SECONDS_MEASURED="${2:-30}"
SETTLE="${SETTLE:-12}"
SCREEN="${SCREEN:-menu}"
case "$SCREEN" in menu|lesson|boosts) ;; *) echo "SCREEN is menu, lesson or boosts, not \"$SCREEN\"" >&2; exit 2 ;; esac
GAME="$BUILD/app/diamondgrove/diamondgrove"
[ -x "$GAME" ] || { echo "no game program at $GAME (build it first)" >&2; exit 2; }

source "$ROOT/bench/xvfb.sh"
if [ "$SCREEN" != menu ] && ! command -v xdotool > /dev/null; then
  echo "Installing xdotool"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq xdotool > /dev/null
fi
WORK="$(mktemp -d)"
XPID=""
cleanup() {
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
dg_start_xvfb 1100x1000 "$WORK/xvfb.log" || exit 2
DISP="$DG_DISPLAY"
XPID="$DG_XVFB_PID"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# The drawn frames of a closed run, from its last log line.
drawn() {
  local line
  line=$(grep -a "window closed after" "$1" | tail -1)
  if [[ "$line" =~ \(([0-9]+)\ drawn ]]; then echo "${BASH_REMATCH[1]}"
  elif [[ "$line" =~ after\ ([0-9]+)\ frames ]]; then echo "${BASH_REMATCH[1]}"  # every frame drawn
  else echo "?"; fi
}

start() {  # start NAME DRIVER: starts the game, prints its pid
  mkdir -p "$WORK/$1"
  DISPLAY="$DISP" SDL_RENDER_DRIVER="$2" SDL_AUDIODRIVER=dummy \
    "$GAME" --scene 1 --data "$WORK/$1/data" --log-level info >"$WORK/$1/log" 2>&1 &
  echo $!
}

# Clicks each window at a point of it (its own pixels from its top left, 540 x 960), the
# two runs one right after the other so that they reach each screen together (the display
# holds the two windows side by side).
click() {  # click X Y WINDOW...
  local x="$1" y="$2" window
  shift 2
  for window in "$@"; do DISPLAY="$DISP" xdotool mousemove --window "$window" "$x" "$y" click 1; done
  sleep 0.7
}

goto_screen() {  # goto_screen PID...: from the start menu to $SCREEN
  [ "$SCREEN" = menu ] && return 0
  local windows=() pid left=0
  for pid in "$@"; do
    windows+=("$(DISPLAY="$DISP" xdotool search --sync --onlyvisible --pid "$pid" | head -1)")
    # Side by side: a click goes to the window under the pointer.
    DISPLAY="$DISP" xdotool windowmove "${windows[-1]}" "$left" 0
    left=$((left + 550))
  done
  click 270 520 "${windows[@]}"  # Play
  click 486 166 "${windows[@]}"  # the new player's offer closed
  [ "$SCREEN" = boosts ] || return 0
  click 70 800 "${windows[@]}"   # x2: the double boost
  click 70 690 "${windows[@]}"   # AUTO: the auto boost
}

stop() {  # stop PID: closes the window the way a player's close does, and waits
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}

printf "%-10s %8s %12s %10s   (%s: %s s measured after %s s, %s cores, %s)\n" renderer "cpu_%" "drawn_per_s" "peak_MB" \
  "$SCREEN" "$SECONDS_MEASURED" "$SETTLE" "$(nproc)" "$(date -u +%Y-%m-%d)"
for driver in software opengl; do
  short=$(start "$driver-short" "$driver")
  long=$(start "$driver-long" "$driver")
  sleep 3  # started, the menu shown
  goto_screen "$short" "$long"
  sleep "$SETTLE"
  stop "$short"
  t0=$(ticks "$long")
  sleep "$SECONDS_MEASURED"
  t1=$(ticks "$long")
  peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$long/status")
  stop "$long"
  a=$(drawn "$WORK/$driver-short/log")
  b=$(drawn "$WORK/$driver-long/log")
  cpu=$(awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$SECONDS_MEASURED" 'BEGIN {printf "%.1f", 100 * d / hz / s}')
  rate="?"
  [[ "$a" =~ ^[0-9]+$ && "$b" =~ ^[0-9]+$ ]] && rate=$(awk -v a="$a" -v b="$b" -v s="$SECONDS_MEASURED" 'BEGIN {printf "%.2f", (b - a) / s}')
  printf "%-10s %8s %12s %10s\n" "$driver" "$cpu" "$rate" "$peak"
done
