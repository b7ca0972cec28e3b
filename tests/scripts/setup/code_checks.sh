#!/usr/bin/env bash
# The code checks of scripts/test on a small checkout of their own (a copy of the scripts,
# .clang-tidy and .clang-format, a two-file project, a main branch and a branch off it):
# scripts/tidy checks the files the branch changed (a header through the .cpp beside it),
# fails naming a finding, passes a clean change, says when nothing changed and names what a
# cap leaves out, and on main checks the last commit (a merge's whole branch);
# scripts/format --check names the files out of layout, and scripts/format puts them right.
# Exits 0 when every case does what it should.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../../.."
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-code-checks-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "code_checks: $*" >&2
  exit 1
}

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/src"
cp "$root/scripts/setup.sh" "$root/scripts/tidy" "$root/scripts/format" "$repo/scripts/"
cp "$root/.clang-tidy" "$root/.clang-format" "$repo/"
cat > "$repo/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(checks_demo LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_library(demo STATIC src/ratio.cpp src/total.cpp)
CMAKE
printf '#pragma once\nint Ratio(int a, int b);\n' > "$repo/src/ratio.h"
printf '#include "ratio.h"\n\nint Ratio(int a, int b) { return a / b; }\n' > "$repo/src/ratio.cpp"
printf 'int Total(int a, int b) { return a + b; }\n' > "$repo/src/total.cpp"
printf 'build*/\n' > "$repo/.gitignore"
git -C "$repo" init -q -b main
git -C "$repo" -c user.name=t -c user.email=t@localhost add -A
git -C "$repo" -c user.name=t -c user.email=t@localhost commit -qm "the start"
git -C "$repo" checkout -qb topic
cmake -S "$repo" -B "$repo/build" > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure failed"; }

tidy() { (cd "$repo" && scripts/tidy "$@") > "$work/out.txt" 2>&1; }

# Nothing changed since main.
tidy || fail "an unchanged branch failed: $(cat "$work/out.txt")"
grep -q "no C++ file of the build changed" "$work/out.txt" || fail "an unchanged branch said: $(cat "$work/out.txt")"

# A finding in a changed file fails, named by file and line; a clean change passes.
printf 'double Half(int a) { return a / 2; }\n' > "$repo/src/total.cpp"
! tidy || fail "a finding passed: $(cat "$work/out.txt")"
grep -q "src/total.cpp:1:.*bugprone-integer-division" "$work/out.txt" || fail "the finding is not named: $(cat "$work/out.txt")"
grep -q "checking 1 files" "$work/out.txt" || fail "more than the changed file was checked: $(cat "$work/out.txt")"
printf 'int Total(int a, int b) { return a - -b; }\n' > "$repo/src/total.cpp"
tidy || fail "a clean change failed: $(cat "$work/out.txt")"
grep -q "tidy: no findings" "$work/out.txt" || fail "a clean change said: $(cat "$work/out.txt")"

# A changed header is checked through the .cpp beside it; a cap names what it leaves out.
printf '#pragma once\nint Ratio(int a, int b);  // a over b\n' > "$repo/src/ratio.h"
DG_TIDY_MAX_FILES=1 tidy || fail "a capped clean change failed: $(cat "$work/out.txt")"
grep -q "2 files changed; checking the first 1" "$work/out.txt" || fail "the cap is not said: $(cat "$work/out.txt")"
grep -qx "  src/total.cpp" "$work/out.txt" || fail "the file left out is not named: $(cat "$work/out.txt")"
tidy || fail "the header's change failed: $(cat "$work/out.txt")"
grep -q "checking 2 files" "$work/out.txt" || fail "the header was not checked through ratio.cpp: $(cat "$work/out.txt")"

# The layout: the file out of it is named, and scripts/format puts it right.
printf 'int   Total(int a,int b){return a+b;}\n' > "$repo/src/total.cpp"
! (cd "$repo" && scripts/format --check) > "$work/out.txt" 2>&1 || fail "a file out of layout passed"
grep -qx "  src/total.cpp" "$work/out.txt" || fail "the file out of layout is not named: $(cat "$work/out.txt")"
! grep -q "ratio" "$work/out.txt" || fail "a file in layout is named: $(cat "$work/out.txt")"
(cd "$repo" && scripts/format) || fail "scripts/format failed"
(cd "$repo" && scripts/format --check) > "$work/out.txt" 2>&1 || fail "formatted, the check still fails: $(cat "$work/out.txt")"
[ "$(cat "$repo/src/total.cpp")" = "int Total(int a, int b) { return a + b; }" ] || fail "formatted as: $(cat "$repo/src/total.cpp")"
# On main, the last commit: a merge brings its whole branch.
git -C "$repo" -c user.name=t -c user.email=t@localhost commit -qam "the change"
git -C "$repo" checkout -q main
git -C "$repo" -c user.name=t -c user.email=t@localhost merge -q --no-ff -m "Merge topic" topic
tidy || fail "the merge failed: $(cat "$work/out.txt")"
# (total.cpp is back as it started; the branch leaves only the header changed)
grep -q "checking 1 files" "$work/out.txt" || fail "the merge's files were not checked: $(cat "$work/out.txt")"
echo "code_checks: passed"
