#!/usr/bin/env bash
# The start-up check on a network that drops ICMP but carries HTTPS: a network namespace
# of its own (only loopback, up) whose kernel answers no echo request, shown first with an
# echo of our own that gets no reply; then the account server and the game played from the
# start-up scene through startup_check.dgs, which must reach the menu.
# Exits 77 (skipped) where this process cannot make a network namespace.
#
#   tests/scripts/e2e/run_without_icmp.sh GAME_BINARY SERVER_BINARY SCREENSHOT_DIR
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 GAME_BINARY SERVER_BINARY SCREENSHOT_DIR" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if ! unshare --net true 2> /dev/null; then
  echo "no network namespace can be made here: skipped" >&2
  exit 77
fi
exec unshare --net bash -c '
  set -euo pipefail
  ip link set lo up
  sysctl -q -w net.ipv4.icmp_echo_ignore_all=1
  # An echo request to 127.0.0.1 on a raw socket: only requests may come back, no reply.
  python3 - <<"PY"
import select, socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
def checksum(b):
    total = sum(struct.unpack("!%dH" % (len(b) // 2), b))
    total = (total >> 16) + (total & 0xFFFF)
    return ~(total + (total >> 16)) & 0xFFFF
body = struct.pack("!BBHHH", 8, 0, 0, 0x4447, 1) + b"no-icmp-check!!!"
s.sendto(struct.pack("!BBHHH", 8, 0, checksum(body), 0x4447, 1) + body[8:], ("127.0.0.1", 0))
while select.select([s], [], [], 1.0)[0]:
    packet = s.recv(1024)
    if packet[(packet[0] & 0x0F) * 4] == 0:
        sys.exit("an echo reply came back: ICMP is not dropped here")
print("ICMP echo requests get no reply in this namespace")
PY
  exec "$0" "$@"
' "$here/run_e2e.sh" "$1" "$2" "$3" "$here/startup_check.dgs" "LoadingScene: the network is reachable"
