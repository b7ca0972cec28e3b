#!/usr/bin/env bash
# Makes the local profile in local/ (git-ignored): a certificate authority and a server
# certificate for 127.0.0.1, a fresh app key and signing secret, and the settings files of
# the game (local/game.toml) and of the account server (local/accountd.toml) that share
# them. An existing profile is kept as it is; delete local/ to make a new one.
#
#   scripts/make_local_profile.sh [--port PORT] [--dir FOLDER]
#
# Then: build/server/accountd/diamondgrove-accountd --settings local/accountd.toml
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/local"
port=8443

while [[ $# -gt 0 ]]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    *) echo "usage: $0 [--port PORT] [--dir FOLDER]" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || (( port < 1 || port > 65535 )); then
  echo "make_local_profile: --port must be a number from 1 to 65535, got '$port'" >&2
  exit 2
fi

if [[ -f "$dir/game.toml" && -f "$dir/accountd.toml" && -f "$dir/ca.pem" ]]; then
  echo "make_local_profile: keeping the existing profile in $dir"
  exit 0
fi
for f in game.toml accountd.toml ca.pem ca.key server.pem server.key; do
  if [[ -e "$dir/$f" ]]; then
    echo "make_local_profile: $dir holds part of a profile ($f); move it away or complete it by hand" >&2
    exit 1
  fi
done

command -v openssl >/dev/null || { echo "make_local_profile: the openssl command is needed" >&2; exit 1; }

mkdir -p "$dir"
chmod 700 "$dir"
dir="$(cd "$dir" && pwd)"
umask 077  # keys and secrets are readable by their owner only

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Certificate authority and a server certificate it signs for IP 127.0.0.1.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 825 \
  -keyout "$work/ca.key" -out "$work/ca.pem" -subj "/CN=Diamond Grove Local CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
cat > "$work/server.ext" <<'EOF'
subjectAltName=IP:127.0.0.1
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
EOF
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 825 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null

# Random text of `length` characters drawn from `alphabet`, without modulo bias.
random_text() {
  local alphabet="$1" length="$2" out="" byte limit
  limit=$(( 256 - 256 % ${#alphabet} ))
  while (( ${#out} < length )); do
    for byte in $(openssl rand 64 | od -An -v -tu1); do
      (( byte < limit )) || continue
      out+="${alphabet:$(( byte % ${#alphabet} )):1}"
      (( ${#out} < length )) || break
    done
  done
  printf '%s' "$out"
}

# The app key: 14 decimal digits, not starting with 0.
app_key="$(random_text 123456789 1)$(random_text 0123456789 13)"
secret="$(random_text ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 12)"

cat > "$work/game.toml" <<EOF
# The game's local profile: the account server on this machine.
[account]
base_url = "https://127.0.0.1:$port"
app_key = "$app_key"
secret = "$secret"
ca_bundle = "$dir/ca.pem"

[network]
# The start-up check asks the account server's own GET /healthz over HTTPS.
reachability_host = ""

[ads]
# Ids for the simulated mediation network on this machine (no real ad account).
mediation_app_id = "$(random_text 0123456789abcdef 14)"
mediation_app_key = "$(random_text 0123456789abcdef 32)"
rewarded_placement = "local-rewarded"
interstitial_placement = "local-interstitial"
banner_placement = "local-banner"
native_placement = "local-native"
EOF

cat > "$work/accountd.toml" <<EOF
# The local account server (diamondgrove-accountd --settings $dir/accountd.toml).
port = $port
cert = "server.pem"
key = "server.key"
database = "accountd.sqlite"
app_key = "$app_key"
secret = "$secret"
timestamp_window_seconds = 300
log_file = "accountd.log"
EOF

install -m 600 "$work/ca.key" "$work/server.key" "$work/game.toml" "$work/accountd.toml" "$dir/"
install -m 644 "$work/ca.pem" "$work/server.pem" "$dir/"
echo "make_local_profile: made the profile in $dir (account server on https://127.0.0.1:$port)"
