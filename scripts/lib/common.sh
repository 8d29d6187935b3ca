# Shared by scripts/build and scripts/test. Sourced with the repository root
# as the working directory.

TORVA_ROOT=$(pwd)
TORVA_BUILD=$TORVA_ROOT/build
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
export WINEPREFIX=$TORVA_BUILD/wineprefix
# The Windows editor on a 200 % screen is tested in a prefix of its own, so
# the one above stays at 96 DPI.
WINEPREFIX_192DPI=$TORVA_BUILD/wineprefix-192dpi
export WINEDEBUG=-all

log() { printf '== %s\n' "$*" >&2; }

APT_UPDATED=0
# Installs the named Debian packages that are not installed yet.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ $APT_UPDATED -eq 0 ]; then
    log "apt-get update"
    $sudo apt-get update -q -o DPkg::Lock::Timeout=600 >&2
    APT_UPDATED=1
  fi
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 \
    "${missing[@]}" >&2
}

install_prerequisites() {
  ensure_packages g++ cmake make googletest libgtest-dev libbenchmark-dev \
    libpng-dev zlib1g-dev libsndfile1-dev libcli11-dev libkissfft-dev \
    libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
    wine64 xvfb xauth imagemagick ccache \
    libx11-dev libxtst-dev libxdamage-dev libxres-dev
  # scripts/format-check, run by scripts/test.
  ensure_packages clang-format
  # The tools' manual pages, made from their own --help; man-db to read them
  # in the package checks.
  ensure_packages help2man man-db
  # The LV2 bundle: LV2's headers; lilv, its command-line hosts and the Turtle
  # checker (lv2_validate runs sordi's sord_validate) for the tests; jalv and
  # a JACK server to try the bundle in a real host.
  ensure_packages lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
  # The peer cabinet simulators bench/peer measures TORVA against.
  ensure_packages mda-lv2 guitarix-lv2
  # MPFR: the correctly rounded reference of the signal path's math tests.
  ensure_packages libmpfr-dev
  # Third-party libraries that have to be cross-built for Windows.
  local dep
  for dep in "$TORVA_ROOT"/scripts/deps/*.sh; do
    [ -e "$dep" ] || continue
    # shellcheck disable=SC1090
    . "$dep"
  done
}

JOBS=$(nproc 2>/dev/null || echo 2)

# ccache shares compiled objects between checkouts of the tree: paths below
# the root are hashed relative to it.
export CCACHE_BASEDIR=$TORVA_ROOT CCACHE_NOHASHDIR=1
compiler_launcher() {
  command -v ccache >/dev/null 2>&1 || return 0
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
}

build_native() {
  log "building native (build/linux)"
  cmake -S "$TORVA_ROOT" -B "$TORVA_BUILD/linux" -DCMAKE_BUILD_TYPE=Release $(compiler_launcher) >&2
  cmake --build "$TORVA_BUILD/linux" -j "$JOBS" >&2
}

# The Linux modules and tools the packages ship: a build of their own with the
# contract checks off, so that a broken check (our bug) can never stop a
# user's host; the test build above keeps them on. Its dist/ is
# $TORVA_RELEASE_DIST. (The Windows cross-build has them off already.)
TORVA_RELEASE_DIST=$TORVA_BUILD/linux-release/dist
build_release_native() {
  log "building the Linux release modules (build/linux-release, contract checks off)"
  cmake -S "$TORVA_ROOT" -B "$TORVA_BUILD/linux-release" -DCMAKE_BUILD_TYPE=Release \
    -DTORVA_CHECKS=OFF -DTORVA_DIST_DIR="$TORVA_RELEASE_DIST" $(compiler_launcher) >&2
  cmake --build "$TORVA_BUILD/linux-release" -j "$JOBS" --target torva_deliverables >&2
}

build_windows() {
  log "building Windows x86-64 (build/windows)"
  cmake -S "$TORVA_ROOT" -B "$TORVA_BUILD/windows" -DCMAKE_BUILD_TYPE=Release $(compiler_launcher) \
    -DCMAKE_TOOLCHAIN_FILE="$TORVA_ROOT/cmake/mingw-w64-x86_64.cmake" >&2
  cmake --build "$TORVA_BUILD/windows" -j "$JOBS" >&2
}

# Creates the Wine prefix ($WINEPREFIX) on first use. With a DPI the prefix's
# screen gets that density: Wine takes it from LogPixels under
# "HKCU\Control Panel\Desktop" (before the machine-wide value under
# HKLM\...\Hardware Profiles\Current\Software\Fonts).
wine_prepare() {
  local dpi=${1:-}
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating Wine prefix"
    mkdir -p "$WINEPREFIX"
    timeout 300 "$WINE64" wineboot -i >/dev/null 2>&1 || true
    # wineboot returns while the prefix is still being set up in the
    # background; a window opened before that ends fails to appear, so wait
    # for the server to finish and write the registry.
    timeout 300 "$WINESERVER" -w >/dev/null 2>&1 || true
  fi
  # Set once; the marker says it was written (a run stopped halfway sets it
  # again).
  if [ -n "$dpi" ] && [ ! -f "$WINEPREFIX/.torva-dpi-$dpi" ]; then
    timeout 120 "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d "$dpi" /f >/dev/null 2>&1 || return 1
    timeout 120 "$WINESERVER" -w >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.torva-dpi-$dpi"
  fi
}

wine_stop() { "$WINESERVER" -k >/dev/null 2>&1 || true; }
