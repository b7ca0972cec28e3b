#!/usr/bin/env bash
# The account server as its systemd unit runs it, from the unpacked package: the operator's
# steps of README.Debian (the example settings with an app key and secret filled in, the
# certificate and key beside them, all readable by root alone), then what systemd does at
# start — the unit's LoadCredential= files copied into a credentials folder only the
# service's user can read, its StateDirectory= and LogsDirectory= made for that user, and
# its ExecStart= line run as an unprivileged user with no supplementary groups, with
# $CREDENTIALS_DIRECTORY set. Passes when the server answers GET /healthz over HTTPS (its
# certificate checked against the profile's CA), keeps its database and log where the
# unit's folders are, and stops cleanly on SIGTERM as `systemctl stop` sends it.
#
# The folders /var/lib and /var/log the server sees are fresh ones, in a mount namespace
# of its own: nothing on the machine changes. Needs root (to switch users), unshare and
# setpriv, and a mount namespace of its own (a chroot has none); without them the test is
# skipped (exit 77).
#
#   tests/scripts/package/run_unit.sh UNPACKED_ROOT
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/served_port.sh"
if [ $# -ne 1 ]; then
  echo "usage: $0 UNPACKED_ROOT" >&2
  exit 2
fi
tree="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null || ! command -v setpriv > /dev/null; then
  echo "skipped: switching to the service's user needs root, unshare and setpriv"
  exit 77
fi
# A chroot's / is no mount point, and its mounts cannot be kept from the machine's.
if ! unshare --mount --propagation private true 2> /dev/null; then
  echo "skipped: no private mount namespace here (in a chroot?)"
  exit 77
fi
unit="$tree/lib/systemd/system/diamondgrove-accountd.service"
example="$tree/usr/share/doc/diamondgrove-accountd/examples/accountd.toml"
# A user of the range systemd gives dynamic users, with no entry in /etc/passwd.
service_uid=61234

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-unit-XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The service's user may pass through the work folder (as through / and /usr) and run the
# package's program, copied there; it may read nothing in the operator's folder.
chmod 755 "$work"
install -D -m 755 "$tree/usr/bin/diamondgrove-accountd" "$work/usr/bin/diamondgrove-accountd"

# The certificate for 127.0.0.1, its CA, an app key and a secret.
"$root/scripts/make_local_profile.sh" --dir "$work/profile" > /dev/null
value() { sed -n "s/^$1 = \"\(.*\)\"/\1/p" "$work/profile/accountd.toml"; }

# README.Debian, steps 1 and 2, in a folder standing for /etc/diamondgrove-accountd. The test
# also picks any free port on loopback, where the operator keeps 8443 on every address.
etc="$work/etc/diamondgrove-accountd"
install -d -m 700 "$etc"
install -m 600 "$example" "$etc/accountd.toml"
sed -i -e "s|^app_key = .*|app_key = \"$(value app_key)\"|" -e "s|^secret = .*|secret = \"$(value secret)\"|" \
  -e 's|^port = .*|port = 0|' -e 's|^address = .*|address = "127.0.0.1"|' "$etc/accountd.toml"
install -m 600 "$work/profile/server.pem" "$etc/server.pem"
install -m 600 "$work/profile/server.key" "$etc/server.key"

# What the unit says.
directive() { sed -n "s/^$1=//p" "$unit"; }
condition="$(directive ConditionPathExists)"
[ -e "${condition/#\/etc\/diamondgrove-accountd/$etc}" ] || { echo "the unit's condition $condition does not hold" >&2; exit 1; }
[ "$(directive DynamicUser)" = yes ] || { echo "the unit runs as no user of its own" >&2; exit 1; }
state="$(directive StateDirectory)"
logs="$(directive LogsDirectory)"

# The credentials, as systemd hands them over: a folder of the service's user, read-only.
credentials="$work/credentials"
mkdir -m 700 "$credentials"
while IFS=: read -r id source; do
  install -m 400 -o "$service_uid" -g "$service_uid" "${source/#\/etc\/diamondgrove-accountd/$etc}" "$credentials/$id"
done < <(directive LoadCredential)
chown "$service_uid:$service_uid" "$credentials"
chmod 500 "$credentials"

read -r -a command <<< "$(directive ExecStart)"
command=("${command[@]//%d/$credentials}")
command[0]="$work${command[0]}"

out="$work/server.out"
unshare --mount --propagation private bash -c '
  set -e
  mount -t tmpfs -o mode=755 tmpfs /var/lib
  mount -t tmpfs -o mode=755 tmpfs /var/log
  install -d -m 700 -o "$1" -g "$1" "/var/lib/$2" "/var/log/$3"
  credentials="$4"; uid="$1"; shift 4
  exec env -i PATH=/usr/bin:/bin CREDENTIALS_DIRECTORY="$credentials" \
    setpriv --reuid="$uid" --regid="$uid" --clear-groups --no-new-privs "$@"
' unit-start "$service_uid" "$state" "$logs" "$credentials" "${command[@]}" > "$out" 2>&1 &
server_pid=$!
# The server's own view of its folders (its mount namespace).
seen="/proc/$server_pid/root"
log="$seen/var/log/$logs/accountd.log"

# As long as a start takes on a loaded machine; the bound is below the test's time-out.
port="$(served_port "$log" "$server_pid" 2400)"
if [ -z "$port" ]; then
  echo "the server did not start as the unit runs it:" >&2
  cat "$out" >&2
  exit 1
fi

status=0
fail() { echo "$1" >&2; status=1; }
# Who it runs as: the service's user and group, no other group.
identity="$(grep -E '^(Uid|Gid|Groups):' "/proc/$server_pid/status" | tr -s '\t ' ' ')"
grep -q "^Uid: $service_uid $service_uid $service_uid $service_uid$" <<< "$identity" || fail "not the service's user: $identity"
grep -q "^Gid: $service_uid $service_uid $service_uid $service_uid$" <<< "$identity" || fail "not the service's group: $identity"
grep -qE "^Groups: ?$" <<< "$identity" || fail "supplementary groups: $identity"

answer="$(curl --silent --show-error --cacert "$work/profile/ca.pem" --max-time 10 \
  --write-out ' %{http_code}' "https://127.0.0.1:$port/healthz")" || fail "GET /healthz failed"
[[ "$answer" == *" 200" ]] || fail "GET /healthz answered: $answer"

database="$seen/var/lib/$state/accountd.sqlite"
[ -f "$database" ] && [ "$(stat -c %u "$database")" = "$service_uid" ] || fail "no database of the service's user in /var/lib/$state"

kill -TERM "$server_pid"
exit_code=0
wait "$server_pid" || exit_code=$?
server_pid=""
[ "$exit_code" -eq 0 ] || fail "SIGTERM: the server exited with $exit_code"
if [ $status -ne 0 ]; then
  echo "the server's terminal:" >&2
  cat "$out" >&2
  exit 1
fi
echo "unit: served /healthz as user $service_uid with the unit's credentials, stopped on SIGTERM"
