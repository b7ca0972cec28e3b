#!/usr/bin/env bash
# scripts/check-store passes on this checkout and, on made-up trees, fails on each way a game
# file can reach the save around the services — naming the file and line — while the
# services, the platform's store and host, the program's opening of the store and a name
# that merely ends in "Store" pass. Exits 0 when every case came out as it should.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
check="$here/../../../scripts/check-store"
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-check-store-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_store: $*" >&2
  exit 1
}

"$check" "$here/../../.." > /dev/null || fail "this checkout reaches the save outside the services"

# A tree whose every file is allowed.
allowed="$work/allowed"
mkdir -p "$allowed/src/services" "$allowed/src/platform/drivers/store" "$allowed/src/platform/host" "$allowed/src/puzzle" \
  "$allowed/app/diamondgrove"
echo 'void Save() { host().Store().SetInt("diamond", 1); }' > "$allowed/src/services/wallet.cpp"
echo 'KeyValueStore::~KeyValueStore() = default;' > "$allowed/src/platform/drivers/store/key_value_store.cpp"
echo 'KeyValueStore& Host::Store() const;' > "$allowed/src/platform/host/host.h"
echo 'void MenuManager::OnStore() { OpenShop(); }' > "$allowed/src/puzzle/menu_manager.cpp"
echo 'auto store = KeyValueStore::Open(folder, &problem);' > "$allowed/app/diamondgrove/main.cpp"
"$check" "$allowed" > /dev/null || fail "a tree of allowed uses was refused"

# Each case: a file (under the tree) and its one line, which the check must refuse.
n=0
while IFS='|' read -r file line; do
  n=$((n + 1))
  tree="$work/case$n"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// the line before\n%s\n' "$line" > "$tree/$file"
  if out="$("$check" "$tree" 2>&1)"; then fail "$file: \"$line\" was let through"; fi
  case "$out" in
    *"$file:2:"*) ;;
    *) fail "$file: the refusal does not name the file and line: $out" ;;
  esac
done <<'CASES'
src/tree/money_game_board.cpp|  host().Store().SetInt(stored_key::kPaypalIndex, 1);
src/cashout/novice_cash_out_view.h|  KeyValueStore& store_;
src/screens/main_manager.cpp|  KeyValueStore* s = &host().Store ( );
src/core/sound_switches.cpp|bool IsOn() { return host().Store().GetInt("Sound", 1) != 0; }
app/diamondgrove/main.cpp|  host().Store().SetString("Email", "");
CASES
echo "check_store: every case came out as it should"
