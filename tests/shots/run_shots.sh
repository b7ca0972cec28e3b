#!/usr/bin/env bash
# Every screen against its reference picture: plays the scripts below headless with fixed
# random seeds (the tour through the account server, the others from the game scene on a
# fresh store), then compares each picture under reference/ with the shot of the same name,
# shrunk to the reference's half size, within a small tolerance (tools/shotdiff). A painting
# change that moves, recolours or drops anything on a screen fails here, with a picture of
# the differing pixels left in the output folder.
#
#   tests/shots/run_shots.sh BUILD_DIR OUT_DIR            compare
#   tests/shots/run_shots.sh BUILD_DIR OUT_DIR --update   the references anew, one a shot
#   tests/shots/run_shots.sh BUILD_DIR OUT_DIR --debug    compare the shots of a build
#                                                         without NDEBUG (they show the
#                                                         debug build's ads button)
#
# Exit 0: every reference matched; 1: a script failed or a screen differs; 77 (skipped):
# started within two minutes of midnight UTC, when a run's daily counters could roll over.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [--update|--debug]" >&2
  exit 2
fi
build="$1"
out="$2"
update="${3:-}"
if [ "$update" = --debug ]; then
  # The references come from a build with NDEBUG; a debug build adds its ads button at
  # the top of every screen, which is left out of the comparison.
  update=""
  every_shot="--ignore 112,8,48,28"
elif [ -n "$update" ] && [ "$update" != --update ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [--update|--debug]" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
game="$build/app/diamondgrove/diamondgrove"
server="$build/server/accountd/diamondgrove-accountd"
shotdiff="$build/tools/shotdiff/shotdiff"
export SDL_AUDIODRIVER=dummy

seconds_of_day=$(( $(date -u +%s) % 86400 ))
if [ "$seconds_of_day" -gt $(( 86400 - 120 )) ]; then
  echo "shots: too close to midnight UTC for repeatable daily counters; skipped"
  exit 77
fi

# The runs: a name (the reference folder) and the script under tests/scripts.
runs=(demo:demo screens.panels:screens/panels screens.welcome_back:screens/welcome_back
      screens.settings_switches:screens/settings_switches screens.display_settings:screens/display_settings
      tree.money_tree:tree/money_tree
      puzzle.level1:puzzle/level1 puzzle.level_list:puzzle/level_list puzzle.hint_lesson:puzzle/hint_lesson
      puzzle.daily_streak:puzzle/daily_streak puzzle.refusals:puzzle/refusals tree.lesson_steps:tree/lesson_steps
      shape.9x21:screens/screen_shape shape.3x4:screens/screen_shape)
# The screen's pixels of a run that is not played on the 540 x 960 portrait.
declare -A size=([shape.9x21]=540x1260 [shape.3x4]=720x960)
# The same runs again in each other shipped language (the system's language set to it), into
# reference/<language>/: the screens as their players read them. Their scripts' checks of
# English wording and of numbers read back are left out (the words and digits are the
# language's there); every press, wait and shot is the same.
languages=(es:es_ES.UTF-8 zh-Hans:zh_CN.UTF-8 ar:ar_EG.UTF-8)
for entry in "${languages[@]}"; do
  for run in "${runs[@]}"; do
    language_runs+=("${entry%%:*}/${run%%:*}:${run#*:}:${entry#*:}")
  done
done
# The English runs read the game as an English system shows it, whatever this machine's own.
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8
# Areas (in reference pixels) no two runs draw alike: the history's withdrawal time.
declare -A ignore=([demo/demo_14_history]="--ignore 38,148,84,18" [es/demo/demo_14_history]="--ignore 38,148,84,18"
                   [zh-Hans/demo/demo_14_history]="--ignore 38,148,84,18" [ar/demo/demo_14_history]="--ignore 38,148,84,18")

rm -rf "$out"
mkdir -p "$out"
status=0
for run in "${runs[@]}" "${language_runs[@]}"; do
  IFS=: read -r name script_name language <<< "$run"
  script="$root/tests/scripts/$script_name.dgs"
  shots="$out/$name"
  mkdir -p "$(dirname "$shots")"
  if [ -n "$language" ]; then
    grep -v -E '^expect (text|number) ' "$script" > "$out/${name//\//.}.dgs"
    script="$out/${name//\//.}.dgs"
  fi
  if [ "${name##*/}" = demo ]; then
    LANG="${language:-$LANG}" E2E_GAME_ARGS="--seed 1" "$root/tests/scripts/e2e/run_e2e.sh" "$game" "$server" "$shots" "$script" \
      > "$out/$name.log" 2>&1 || { echo "shots: $name failed:"; cat "$out/$name.log"; status=1; continue; }
  else
    mkdir -p "$shots"
    LANG="${language:-$LANG}" "$game" --headless --scene 1 --seed 1 --size "${size[${name##*/}]:-540x960}" --script "$script" \
      --screenshots "$shots" --data "$out/$name.data" --settings /dev/null \
      > "$out/$name.log" 2>&1 || { echo "shots: $name failed:"; tail -20 "$out/$name.log"; status=1; continue; }
  fi
  refs="$here/reference/$name"
  if [ -n "${every_shot:-}" ] && [ -n "${size[${name##*/}]:-}" ]; then
    # The debug build's ads button sits elsewhere on another shape than the area left out.
    echo "shots: $name played; not compared in a debug build"
    continue
  fi
  if [ "$update" = --update ]; then
    rm -rf "$refs"
    mkdir -p "$refs"
    for shot in "$shots"/*.png; do
      [[ "$shot" == *.diff.png ]] || "$shotdiff" shrink "$shot" "$refs/$(basename "$shot")"
    done
    continue
  fi
  for ref in "$refs"/*.png; do
    shot="$shots/$(basename "$ref")"
    key="$name/$(basename "$ref" .png)"
    if [ ! -e "$shot" ]; then
      echo "shots: $key was not taken (no $shot)"
      status=1
      continue
    fi
    # shellcheck disable=SC2086  # the ignored areas are separate words
    "$shotdiff" compare ${every_shot:-} ${ignore[$key]:-} "$ref" "$shot" "$out/$name/$(basename "$ref" .png).diff.png" || status=1
  done
done
[ "$status" -eq 0 ] && echo "shots: every screen matches its reference"
exit "$status"
