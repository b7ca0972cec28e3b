#!/usr/bin/env bash
# The account server as a fleet, end to end: haproxy in TCP mode in front of two instances
# on one PostgreSQL database, each connection carried with a PROXY protocol version 2
# header, the instances' health checked on GET /readyz. The cluster is this run's own
# (scripts/pg-test-cluster): it is stopped and started again here.
#
#   tests/scripts/e2e/run_e2e_fleet.sh GAME_BINARY SERVER_BINARY LOAD_BINARY SCREENSHOT_DIR
#
# It shows, in order:
#   1. the game, headless from its start-up scene, playing full_game.dgs through haproxy;
#   2. two clients behind the balancer (127.0.0.2 and 127.0.0.3, each binding its own
#      source address) each with its own registration allowance, told apart in the log;
#   3. the metrics counting the logins, read from the machine itself and refused to a player;
#   4. readiness following the database: both instances leave haproxy's rotation when the
#      database stops, and come back when it is started again;
#   5. SIGHUP reloading an instance's settings while it serves (a raised registration
#      allowance, seen by a client that reaches it directly);
#   6. a drain under load: SIGTERM to the instance serving, its traffic moving to the other,
#      no request failing.
# haproxy sends every connection to the first instance that is up ("balance first"), so
# each step knows which instance served it; a fleet would balance by round robin.
# LOAD_BINARY is the server's load client (bench/server), used here for signed requests
# from a chosen source address.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/served_port.sh"
if [ $# -ne 4 ]; then
  echo "usage: $0 GAME_BINARY SERVER_BINARY LOAD_BINARY SCREENSHOT_DIR" >&2
  exit 2
fi
game="$1"
server="$2"
load="$3"
shots="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
command -v haproxy > /dev/null || { echo "e2e: haproxy is needed (apt-get install haproxy)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-e2e-fleet-XXXXXX")"
cluster="$(mktemp -d "${TMPDIR:-/tmp}/dg-e2e-fleet-pg-XXXXXX")"  # apart from $work: the cluster's user must reach it
declare -A pids=()
cleanup() {
  for name in "${!pids[@]}"; do
    kill "${pids[$name]}" 2> /dev/null || true
    wait "${pids[$name]}" 2> /dev/null || true
  done
  "$root/scripts/pg-test-cluster" stop "$cluster" > /dev/null 2>&1 || true
  rm -rf "$work" "$cluster"
}
trap cleanup EXIT

fail() {
  echo "e2e fleet: $1" >&2
  for log in "$work"/*.out; do
    [ -f "$log" ] || continue
    echo "--- ${log##*/}" >&2
    grep -vE 'auth/login ok|\[debug\]' "$log" | tail -15 >&2
  done
  exit 1
}

url="$("$root/scripts/pg-test-cluster" start "$cluster")"
profile="$work/profile"
"$root/scripts/make_local_profile.sh" --dir "$profile" > /dev/null
ca="$profile/ca.pem"
app_key="$(sed -n 's/^app_key = "\(.*\)"$/\1/p' "$profile/accountd.toml")"
secret="$(sed -n 's/^secret = "\(.*\)"$/\1/p' "$profile/accountd.toml")"

# Each instance: any free port, the balancer on loopback trusted to name its clients, a
# grace of 1.5 s on SIGTERM (haproxy sees /readyz fail within 0.4 s), three registrations
# at once for each client.
for name in a b; do
  sed -e 's/^port = .*/port = 0/' -e "s|^database = .*|database = \"$url\"|" -e '/^log_file = /d' \
    "$profile/accountd.toml" \
    > "$profile/$name.toml"
  cat >> "$profile/$name.toml" << EOF
log_file = "$name.log"
trusted_proxies = ["127.0.0.1"]
drain_grace_ms = 1500
register_burst = 3
register_per_minute = 1
EOF
done

# start_instance NAME: starts it, writing to $work/NAME.out; sets port_NAME.
start_instance() {
  local out="$work/$1.out" port=""
  : > "$out"  # there before the server opens it, so the first look below finds a file
  "$server" --settings "$profile/$1.toml" --verbose > "$out" 2>&1 &
  pids[$1]=$!
  port="$(served_port "$out" "${pids[$1]}" 400)"
  [ -n "$port" ] || fail "instance $1 did not start"
  printf -v "port_$1" '%s' "$port"
}
start_instance a
start_instance b

# haproxy's ports: below the kernel's ephemeral range (32768 and up), so no outgoing
# connection holds one by chance; one another server holds makes haproxy's start fail, and
# other ports are tried.
free_port() { echo $((20000 + (RANDOM * 32768 + RANDOM) % 12768)); }
start_haproxy() {
  front_port="$(free_port)"
  stats_port="$(free_port)"
  cat > "$work/haproxy.cfg" << EOF
global
  maxconn 4096
  # a port another haproxy holds fails the start, rather than sharing its connections
  noreuseport
defaults
  mode tcp
  timeout connect 2s
  timeout client 30s
  timeout server 30s
  timeout check 2s
  retries 3
  option redispatch
frontend players
  bind 127.0.0.1:$front_port
  default_backend accountd
backend accountd
  balance first
  option httpchk
  http-check send meth GET uri /readyz ver HTTP/1.1 hdr Host 127.0.0.1
  http-check expect status 200
  default-server send-proxy-v2 check check-send-proxy check-ssl verify required ca-file $ca inter 100ms fall 3 rise 2
  server a 127.0.0.1:$port_a
  server b 127.0.0.1:$port_b
listen stats
  mode http
  bind 127.0.0.1:$stats_port
  stats enable
  stats uri /stats
EOF
  haproxy -f "$work/haproxy.cfg" -db > "$work/haproxy.out" 2>&1 &
  pids[haproxy]=$!
}
# state NAME: the instance's state in haproxy's eyes (UP, DOWN, ...).
state() {
  curl -fsS "http://127.0.0.1:$stats_port/stats;csv" 2> /dev/null |
    awk -F, -v name="$1" '$1 == "accountd" && $2 == name { split($18, s, " "); print s[1] }'
}
# wait_state NAME STATE: until haproxy says so (at most 30 s).
wait_state() {
  for _ in $(seq 600); do
    [ "$(state "$1")" = "$2" ] && return 0
    kill -0 "${pids[haproxy]}" 2> /dev/null || fail "haproxy stopped"
    sleep 0.05
  done
  fail "instance $1 is not $2 in haproxy after 30 s (it is '$(state "$1")')"
}
for attempt in 1 2 3; do
  start_haproxy
  for _ in $(seq 100); do
    curl -fsS "http://127.0.0.1:$stats_port/stats;csv" > /dev/null 2>&1 && break
    kill -0 "${pids[haproxy]}" 2> /dev/null || break
    sleep 0.05
  done
  kill -0 "${pids[haproxy]}" 2> /dev/null && break
  [ "$attempt" -lt 3 ] || fail "haproxy did not start: $(cat "$work/haproxy.out")"
done
wait_state a UP
wait_state b UP
echo "e2e fleet: haproxy on 127.0.0.1:$front_port in front of instances a (:$port_a) and b (:$port_b)"

# 1. The game plays through the balancer.
sed -i "s|^base_url = .*|base_url = \"https://127.0.0.1:$front_port/\"|" "$profile/game.toml"
rm -rf "$shots"
mkdir -p "$shots"
status=0
"$game" --headless --script "$here/full_game.dgs" --screenshots "$shots" --settings "$profile/game.toml" \
  --data "$work/data" --verbose > "$work/game.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -vE '\[(info|debug)\]' "$work/game.log" | tail -30 >&2
  fail "the game's script failed through the balancer (exit $status)"
fi
# Both instances' logs: a check slowed past its timeout on a loaded machine may have sent a
# request to the second instance, and the fleet must serve it all the same.
served() { cat "$work/a.out" "$work/b.out"; }
# served_has PATTERN: whether either log has it. (Not `served | grep -q`: grep leaving at its
# first match ends cat with SIGPIPE, which pipefail turns into a failure.)
served_has() { grep -qE -- "$1" "$work/a.out" "$work/b.out"; }
for path in register login userinfo; do
  served_has "accountd: /*api_v2/(auth|h5)/$path ok" || fail "the fleet never answered the game's $path"
done
uid="$(served | sed -n 's|.*accountd: /*api_v2/auth/register ok uid=\([0-9a-f]*\).*|\1|p' | sed -n 1p)"
[ -n "$uid" ] || fail "no account was opened for the game"
echo "e2e fleet: the game played through haproxy (account $uid)"

# 2. Two clients behind the balancer, each with its own allowance: three registrations, then refused.
for from in 127.0.0.2 127.0.0.3; do
  result="$("$load" --port "$front_port" --ca "$ca" --call register --mode new --connections 1 --requests 5 \
    --from "$from" --app-key "$app_key" --secret "$secret" 2> /dev/null)"
  case "$result" in
    *" requests=3 errors=2 "*) ;;
    *) fail "client $from: expected 3 registrations and 2 refused, got: $result" ;;
  esac
  served_has "refused 1429 \(too many registrations\) from $from\$" ||
    fail "the log does not name client $from in its refusals"
done
echo "e2e fleet: clients 127.0.0.2 and 127.0.0.3 had an allowance each behind the balancer"

# 3. The metrics count the logins; the machine itself reads them (through a header naming
# 127.0.0.1, as the instance takes nothing else from the balancer's address), and a player
# behind the balancer may not.
metrics=""
for port in "$port_a" "$port_b"; do
  metrics+="$(curl -fsS --haproxy-protocol --cacert "$ca" "https://127.0.0.1:$port/metrics")"$'\n' ||
    fail "the metrics could not be read from loopback"
done
# total SERIES: the series summed over both instances.
total() { awk -v series="$1" '$1 == series { sum += $2 } END { print sum + 0 }' <<< "$metrics"; }
logins="$(served | grep -c "accountd: /*api_v2/auth/login ok")"
[ "$(total 'accountd_requests_total{code="0",route="login"}')" = "$logins" ] ||
  fail "the metrics do not count the $logins logins: $(grep requests_total <<< "$metrics")"
[ "$(total 'accountd_requests_total{code="1429",route="register"}')" = 4 ] ||
  fail "the metrics do not count the 4 refused registrations: $(grep requests_total <<< "$metrics")"
status="$(curl -sS -o /dev/null -w '%{http_code}' --interface 127.0.0.2 --cacert "$ca" \
  "https://127.0.0.1:$front_port/metrics")"
[ "$status" = 403 ] || fail "a player behind the balancer was answered $status for the metrics, not 403"
echo "e2e fleet: the metrics counted $logins logins, and refused a player behind the balancer"

# 4. Readiness follows the database: both instances out of the rotation while it is stopped.
"$root/scripts/pg-test-cluster" stop "$cluster"
wait_state a DOWN
wait_state b DOWN
ready="$(curl -sS --haproxy-protocol --cacert "$ca" "https://127.0.0.1:$port_a/readyz")"
[ "$ready" = '{"code":1500,"msg":"database unavailable"}' ] || fail "readiness without the database: $ready"
"$root/scripts/pg-test-cluster" start "$cluster" > /dev/null
wait_state a UP
wait_state b UP
echo "e2e fleet: readiness followed the database out and back"

# 5. SIGHUP reloads the settings while serving: instance a's registration allowance raised
# from three to five, seen by a client that reaches it directly.
sed -i 's/^register_burst = 3$/register_burst = 5/' "$profile/a.toml"
kill -HUP "${pids[a]}"
for _ in $(seq 200); do
  grep -q "accountd: settings reloaded from" "$work/a.out" && break
  sleep 0.05
done
grep -q "accountd: settings reloaded from" "$work/a.out" || fail "instance a did not say it reloaded its settings"
kill -0 "${pids[a]}" 2> /dev/null || fail "instance a stopped on SIGHUP"
result="$("$load" --port "$port_a" --ca "$ca" --call register --mode new --connections 1 --requests 7 \
  --from 127.0.0.4 --app-key "$app_key" --secret "$secret" 2> /dev/null)"
case "$result" in
  *" requests=5 errors=2 "*) ;;
  *) fail "after the reload, expected 5 registrations and 2 refused, got: $result" ;;
esac
echo "e2e fleet: SIGHUP reloaded instance a's settings while it served"

# 6. A drain under load: logins from 127.0.0.2 on new connections; SIGTERM to instance a
# once it is serving them; none of them fails, and instance b takes them over.
echo "$uid" > "$work/uids.txt"
before="$(grep -c "accountd: /*api_v2/auth/login ok" "$work/a.out")"
"$load" --port "$front_port" --ca "$ca" --call login --mode new --connections 4 --seconds 8 --uids "$work/uids.txt" \
  --from 127.0.0.2 --app-key "$app_key" --secret "$secret" > "$work/load.txt" 2> "$work/load-errors.txt" &
pids[load]=$!
for _ in $(seq 400); do
  [ "$(grep -c "accountd: /*api_v2/auth/login ok" "$work/a.out")" -gt $((before + 100)) ] && break
  sleep 0.05
done
kill -TERM "${pids[a]}"
status=0
wait "${pids[a]}" || status=$?
unset 'pids[a]'
[ "$status" -eq 0 ] || fail "instance a did not drain cleanly (exit $status)"
kill -0 "${pids[load]}" 2> /dev/null || fail "the load ended before the drain did: lengthen it"
wait "${pids[load]}" || fail "the load client failed: $(cat "$work/load-errors.txt")"
unset 'pids[load]'
result="$(cat "$work/load.txt")"
case "$result" in
  *" errors=0 "*) ;;
  *) fail "requests failed during the drain: $result $(cat "$work/load-errors.txt")" ;;
esac
grep -q "accountd: /*api_v2/auth/login ok uid=$uid" "$work/b.out" || fail "instance b took no logins over"
echo "e2e fleet: instance a drained under load with no failed request ($result)"
echo "e2e fleet: screenshots in $shots"
