#!/usr/bin/env bash
# The build as scripts/play and scripts/test show it (scripts/setup.sh): a few lines of
# progress, the compiler's output kept in the build's log, and on a failure the compiler
# message that explains it. Builds a one-file project in a temporary folder, once broken
# and once mended. Exits 0 when both show what they should.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../../scripts/setup.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/dg-build-progress-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "build_progress: $*" >&2
  exit 1
}

# The progress of a make build and of a ninja build, from their own lines; other lines are
# not shown, and each figure at most once.
progress="$(printf '%s\n' "[  3%] Building CXX object a.o" "warning: chatter" "[  3%] Building CXX object b.o" \
  "[ 30%] Linking CXX static library liba.a" "[ 61%] Built target a" "[100%] Built target b" | dg_show_progress demo)"
[ "$progress" = "$(printf '%s\n' "demo: building 3%" "demo: building 30%" "demo: building 61%" "demo: building 100%")" ] \
  || fail "make progress shown as: $progress"
progress="$(printf '%s\n' "[1/4] Building CXX object a.o" "[4/4] Linking CXX executable x" | dg_show_progress demo)"
[ "$progress" = "$(printf '%s\n' "demo: building 25%" "demo: building 100%")" ] || fail "ninja progress shown as: $progress"

mkdir -p "$work/src"
cat > "$work/src/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(progress_demo LANGUAGES CXX)
add_executable(demo main.cpp)
CMAKE
echo 'int main() { return undeclared_name; }' > "$work/src/main.cpp"
cmake -S "$work/src" -B "$work/build" > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure failed"; }

status=0
dg_build_in "$work/build" > "$work/out.txt" 2> "$work/err.txt" || status=$?
[ "$status" -ne 0 ] || fail "a broken build returned 0"
grep -q "main.cpp:1:.*error: .*undeclared_name" "$work/err.txt" || fail "the compiler message is not shown: $(cat "$work/err.txt")"
grep -q "all of its output: $work/build/build.log" "$work/err.txt" || fail "the log is not named: $(cat "$work/err.txt")"
grep -q "undeclared_name" "$work/build/build.log" || fail "the log does not keep the compiler's output"

echo 'int main() { return 0; }' > "$work/src/main.cpp"
dg_build_in "$work/build" > "$work/out.txt" 2> "$work/err.txt" || fail "the mended build failed: $(cat "$work/err.txt")"
[ "$(tail -1 "$work/out.txt")" = "build: built" ] || fail "the mended build ends with: $(tail -1 "$work/out.txt")"
! grep -q "Building CXX\|c++\|g++" "$work/out.txt" || fail "the compiler's lines reached the terminal: $(cat "$work/out.txt")"
[ ! -s "$work/err.txt" ] || fail "a good build wrote errors: $(cat "$work/err.txt")"
echo "build_progress: passed"
