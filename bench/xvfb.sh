# Sourced by the window benchmarks: a virtual X display of their own.
#   dg_start_xvfb WIDTHxHEIGHT LOG   installs Debian's xvfb when missing, starts Xvfb on a
#                                    display number nobody uses and waits for its socket;
#                                    sets DG_DISPLAY (":N") and DG_XVFB_PID.

dg_start_xvfb() {
  local size="$1" log="$2" n
  if ! command -v Xvfb > /dev/null; then
    echo "Installing xvfb"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq xvfb > /dev/null
  fi
  DG_DISPLAY=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DG_DISPLAY=":$n"; break; fi
  done
  [ -n "$DG_DISPLAY" ] || { echo "no free X display number" >&2; return 1; }
  Xvfb "$DG_DISPLAY" -screen 0 "${size}x24" -nolisten tcp > "$log" 2>&1 &
  DG_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${DG_DISPLAY#:}" ] && return 0
    sleep 0.05
  done
  echo "Xvfb did not start on $DG_DISPLAY:" >&2
  cat "$log" >&2
  return 1
}
