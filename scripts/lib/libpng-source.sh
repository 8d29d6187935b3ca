# Debian's libpng source package, fetched and unpacked once into
# build/deps/libpng-src/src. Sourced from the repository root with TORVA_BUILD
# set, by the Windows cross-build (scripts/deps/mingw-libpng.sh), the Linux
# modules' build (scripts/deps/native-libpng-pic.sh) and by scripts/pix-fuzz,
# which compiles it with the fuzzer's instrumentation; the
# unpacked source is reused while its stamp file exists.

TORVA_LIBPNG_SRC=$TORVA_BUILD/deps/libpng-src/src
# The library's translation units in that source (no platform-specific
# filter code), for every build of it made here.
TORVA_LIBPNG_UNITS=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran
  pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil)

# Leaves the unpacked source in $TORVA_LIBPNG_SRC; fails when no version the
# source index lists can be fetched.
torva_libpng_source() {
  local work=$TORVA_BUILD/deps/libpng-src
  local stamp=$work/.unpacked
  [ -f "$stamp" ] && [ -f "$TORVA_LIBPNG_SRC/png.h" ] && return 0

  ensure_packages dpkg-dev
  torva_enable_deb_src
  rm -rf "$work"
  mkdir -p "$work"
  log "fetching Debian's libpng source package"
  if ! torva_fetch_libpng_source "$work"; then
    # Every version the index lists is gone: the index is older than the
    # mirror. Refresh it once and try again.
    if [ "$APT_UPDATED" -eq 0 ]; then
      log "apt-get update (stale source index)"
      $(torva_sudo) apt-get update -q >&2
      APT_UPDATED=1
    fi
    if ! torva_fetch_libpng_source "$work"; then
      log "could not fetch Debian's libpng source package"
      return 1
    fi
  fi
  local dsc
  dsc=$(ls "$work"/libpng1.6_*.dsc | head -n 1)
  (cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" src >&2)
  touch "$stamp"
}

torva_sudo() { [ "$(id -u)" -eq 0 ] || echo sudo; }

# Downloads libpng1.6's source into $1, trying every version the source index
# lists, newest first: a mirror can lack the newest source of a suite, and an
# older version is the same upstream release with fewer Debian fixes.
torva_fetch_libpng_source() {
  local ver
  for ver in $(apt-cache showsrc libpng1.6 2>/dev/null | sed -n 's/^Version: //p' | sort -V -r -u); do
    rm -f "$1"/libpng1.6_*
    (cd "$1" && apt-get source --download-only "libpng1.6=$ver" >&2) && return 0
  done
  return 1
}

# apt-get source needs source entries. They are derived from the machine's own
# Debian entries (same mirrors, suites and keys), written once to a file of
# ours beside them.
torva_enable_deb_src() {
  local sudo
  sudo=$(torva_sudo)
  if ! grep -qsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/torva-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list |
        $sudo tee /etc/apt/sources.list.d/torva-deb-src.list >/dev/null
    fi
  fi
  # The source index may be missing even where the entries exist.
  # grep -c reads to the end: with pipefail an early exit would fail the pipe.
  if [ "$(apt-cache showsrc libpng1.6 2>/dev/null | grep -c '^Package:')" -eq 0 ]; then
    log "apt-get update (source entries)"
    $sudo apt-get update -q >&2
    APT_UPDATED=1
  fi
}
