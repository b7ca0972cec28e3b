#!/usr/bin/env bash
# Installs what the game needs on a fresh Debian 12 machine and builds it.
# Sourced by scripts/test and scripts/play; safe to run again (only missing packages are
# installed, and the build is incremental).
set -euo pipefail

DG_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DG_PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev librsvg2-dev
  fontconfig libfontconfig-dev fonts-dejavu-core fonts-droid-fallback fonts-noto-core
  # the texts in four languages: catalogues (gettext, Boost.Locale), right-to-left order (FriBidi)
  gettext libboost-locale-dev libfribidi-dev libharfbuzz-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl libpcre2-dev
  libspdlog-dev libfmt-dev libtomlplusplus-dev nlohmann-json3-dev libcpp-httplib-dev
  # the account server's HTTPS front (Boost.Asio, Boost.Beast) and its benchmark plot
  libboost-dev gnuplot-nox sqlite3
  # its metrics (prometheus-cpp), and the balancer its fleet test runs in front of it
  prometheus-cpp-dev haproxy
  # clang and its libFuzzer runtime build the fuzz targets (scripts/fuzz); clang-tidy and
  # clang-format check the code (scripts/tidy, scripts/format)
  clang libclang-rt-14-dev clang-tidy clang-format
  # scripts/package: the Debian packages (their PNG icons rasterised from the SVG), checked
  # by lintian, hardening-check (devscripts), desktop-file-validate, appstreamcli and
  # systemd-analyze
  dpkg-dev lintian librsvg2-bin devscripts desktop-file-utils appstream systemd
  # the manual pages checked against the programs (man, col); the window's icon read back
  # from a virtual display
  man-db bsdextrautils xvfb x11-utils
  # the account server's shared storage engine, and the throw-away cluster its tests run on;
  # the pooler its tests and scripts/bench-pool run it behind
  postgresql libpq-dev pgbouncer
  # the number formats of the shipped languages (tools/cldr_numbers)
  unicode-cldr-core
)

dg_install_packages() {
  local missing=()
  for p in "${DG_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # apt's own output goes to a log: a person needs to know what is happening, and the lines
  # that explain it when it fails.
  local log="${TMPDIR:-/tmp}/diamondgrove-install.$$.log"
  echo "installing ${#missing[@]} Debian packages (${missing[*]:0:4}${missing[4]:+ …}); log: $log"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } \
    > "$log" 2>&1; then
    echo "installing the packages failed; the end of $log:" >&2
    tail -30 "$log" >&2
    return 1
  fi
  rm -f "$log"
}

# The builds are CMakePresets.json's configure presets (plain, asan, tsan, tsan-clang, fuzz);
# the everyday one, "plain", has warnings as errors and is optimised lightly and without
# debug symbols, which halves the compile time of a clean machine (measure benchmarks in a
# Release build). Each preset builds into its own folder: build/ for plain, build-NAME for
# the others.
dg_preset_dir() {
  if [ "$1" = plain ]; then echo "$DG_ROOT/build"; else echo "$DG_ROOT/build-$1"; fi
}

# dg_configure_preset PRESET DIR [cmake options...]: configures the project as PRESET into DIR.
dg_configure_preset() {
  local preset="$1" dir="$2"; shift 2
  # The log lives inside the build folder, which git ignores, so set-up leaves the checkout clean.
  mkdir -p "$dir"
  echo "$(basename "$dir"): configuring"
  (cd "$DG_ROOT" && cmake --preset "$preset" -B "$dir" "$@") > "$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log"; return 1; }
}

# dg_configure DIR [cmake options...]: configures the project into DIR as the plain preset.
dg_configure() {
  local dir="$1"; shift
  dg_configure_preset plain "$dir" "$@"
}

# Reads a build's output and shows how far it is: one line that counts up on a terminal,
# a line at each quarter otherwise (CI logs).
dg_show_progress() {
  local label="$1" line pct last=-1 tty=0
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      pct=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      pct=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    else
      continue
    fi
    ((10#$pct > last)) || continue
    if [ $tty -eq 1 ]; then
      printf '\r%s: building %3d%%' "$label" "$pct"
    elif ((last < 0 || 10#$pct / 25 > last / 25)); then
      echo "$label: building $pct%"
    fi
    last=$((10#$pct))
  done
  [ $tty -eq 1 ] && [ $last -ge 0 ] && printf '\n'
  return 0
}

# dg_build_in DIR [--preset NAME] [cmake --build options...]: builds what is configured in
# DIR (with --preset, what that build preset names; DIR is its folder), showing its
# progress; the compiler's output goes to DIR/build.log. A failure shows the compiler
# messages that explain it (or the end of the log) and returns non-zero.
dg_build_in() {
  local dir="$1"; shift
  local label log status=0
  label="$(basename "$dir")"
  log="$dir/build.log"
  local what=("$dir")
  if [ "${1:-}" = --preset ]; then
    what=(--preset "$2")
    shift 2
  fi
  (cd "$DG_ROOT" && cmake --build "${what[@]}" -j "$(nproc)" "$@") 2>&1 | tee "$log" | dg_show_progress "$label" \
    || status=$?
  if [ $status -ne 0 ]; then
    echo "$label: the build failed (all of its output: $log):" >&2
    if grep -qE 'error:|error [A-Z]+[0-9]+|undefined reference|CMake Error' "$log"; then
      grep -E -B3 -A10 -m 5 'error:|error [A-Z]+[0-9]+|undefined reference|CMake Error' "$log" | head -80 >&2
    else
      tail -40 "$log" >&2
    fi
    return $status
  fi
  echo "$label: built"
}

# dg_build DIR [cmake options...]: configures and builds the whole project into DIR.
dg_build() {
  dg_configure "$@"
  dg_build_in "$1"
}

# dg_build_preset PRESET: configures PRESET into its own folder and builds what its build
# preset names (the whole project, or the targets its tests need).
dg_build_preset() {
  local preset="$1" dir
  dir="$(dg_preset_dir "$preset")"
  dg_configure_preset "$preset" "$dir"
  dg_build_in "$dir" --preset "$preset"
}
