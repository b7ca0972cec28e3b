#!/usr/bin/env bash
# The manual pages against the programs: every option either program's --help names, and
# every settings key the server reads (its key table in server_settings.cpp), has its entry
# in the page; each page has the sections a reader looks for.
#
#   tests/scripts/package/manual_check.sh GAME_PROGRAM SERVER_PROGRAM
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 GAME_PROGRAM SERVER_PROGRAM" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
status=0
missing() { echo "$1 has no entry for $2" >&2; status=1; }

# The page as a reader sees it, without roff's escapes and fonts.
shown() { MANWIDTH=200 man -l "$1" 2> /dev/null | col -bx; }

check_page() {
  local page="$1" program="$2" text option
  text="$(shown "$page")"
  for section in SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section" <<< "$text" || missing "$page" "the section $section"
  done
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qE -- "^ +$option( |$)" <<< "$text" || missing "$page" "the option $option"
  done
}

check_page "$root/packaging/diamondgrove.6" "$1"
check_page "$root/packaging/diamondgrove-accountd.8" "$2"
server_text="$(shown "$root/packaging/diamondgrove-accountd.8")"
keys="$(grep -oE '(Text|Integer|Real|Flag|TextList)Key\("[a-z_]+"' "$root/server/accountd/server_settings.cpp" | sed -E 's/.*"(.*)"/\1/')"
[ -n "$keys" ] || { echo "no settings keys found in server_settings.cpp" >&2; exit 1; }
for key in $keys; do
  # An entry starts a line: "port", or one of several ("cert, key").
  grep -qE "^ +([a-z_]+, )*$key(,| |$)" <<< "$server_text" || missing "diamondgrove-accountd.8" "the settings key $key"
done
[ $status -eq 0 ] && echo "manual pages: every option and settings key has its entry"
exit $status
