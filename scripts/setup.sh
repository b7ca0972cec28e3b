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
  fontconfig libfontconfig-dev fonts-dejavu-core fonts-droid-fallback
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl libpcre2-dev
  libspdlog-dev libfmt-dev libtomlplusplus-dev nlohmann-json3-dev libcpp-httplib-dev
  # the account server's HTTPS front (Boost.Asio, Boost.Beast) and its benchmark plot
  libboost-dev gnuplot-nox sqlite3
  # clang and its libFuzzer runtime build the fuzz targets (scripts/fuzz)
  clang libclang-rt-14-dev
)

dg_install_packages() {
  local missing=()
  for p in "${DG_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# dg_configure DIR [cmake options...]: configures the project into DIR with warnings as
# errors. The everyday build is optimised lightly and without debug symbols, which halves
# the compile time of a clean machine; measure benchmarks in a Release build.
dg_configure() {
  local dir="$1"; shift
  # The log lives inside the build folder, which git ignores, so set-up leaves the checkout clean.
  mkdir -p "$dir"
  cmake -S "$DG_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DDG_WERROR=ON "$@" > "$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log"; return 1; }
}

# dg_build DIR [cmake options...]: configures and builds the whole project into DIR.
dg_build() {
  dg_configure "$@"
  cmake --build "$1" -j "$(nproc)"
}
