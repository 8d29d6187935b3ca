# Cross-builds libpng for Windows x86-64 once, from Debian's libpng source
# package (scripts/lib/libpng-source.sh), against Debian's mingw-w64 zlib.
# Sourced by scripts/build and scripts/test from the repository root with
# TORVA_BUILD set; the result is cached in build/deps/mingw-libpng/{include,lib}
# and reused while its stamp file exists. The Windows build of pix/ reads it
# from there.

. "$TORVA_ROOT/scripts/lib/libpng-source.sh"

torva_mingw_libpng() {
  local out=$TORVA_BUILD/deps/mingw-libpng
  local stamp=$out/.built
  [ -f "$stamp" ] && return 0

  ensure_packages libz-mingw-w64-dev g++-mingw-w64-x86-64-posix
  torva_libpng_source || return 1

  log "cross-building libpng with mingw-w64"
  local src=$TORVA_LIBPNG_SRC cc=x86_64-w64-mingw32-gcc-posix
  local obj=$TORVA_BUILD/deps/mingw-libpng-obj
  rm -rf "$out" "$obj"
  mkdir -p "$obj" "$out/include" "$out/lib"
  # The configuration header goes beside the objects, so that the unpacked
  # source stays as Debian ships it for every build that reads it.
  cp "$src/scripts/pnglibconf.h.prebuilt" "$obj/pnglibconf.h"
  local f objs=()
  for f in "${TORVA_LIBPNG_UNITS[@]}"; do
    $cc -O2 -DNDEBUG -I"$obj" -I"$src" -I/usr/x86_64-w64-mingw32/include \
      -c "$src/$f.c" -o "$obj/$f.o"
    objs+=("$obj/$f.o")
  done
  x86_64-w64-mingw32-ar rcs "$out/lib/libpng16.a" "${objs[@]}"
  cp "$src/png.h" "$src/pngconf.h" "$obj/pnglibconf.h" "$out/include/"
  rm -rf "$obj"
  touch "$stamp"
}

torva_mingw_libpng
