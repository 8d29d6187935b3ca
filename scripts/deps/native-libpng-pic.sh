# Builds libpng for the Linux modules once, as a position-independent static
# library, from Debian's source package (scripts/lib/libpng-source.sh),
# configured like Debian's own libpng (its pnglibconf.h).
# Debian's libpng16.a is compiled for executables only: it reaches the C
# library's stderr in a way a shared object cannot. The modules link this one
# with its symbols hidden (torva_private_runtime, cmake/TorvaTargets.cmake);
# pix/CMakeLists.txt reads it from build/deps/linux-libpng-pic/{include,lib}.

. "$TORVA_ROOT/scripts/lib/libpng-source.sh"

torva_native_libpng_pic() {
  local out=$TORVA_BUILD/deps/linux-libpng-pic
  local stamp=$out/.built
  [ -f "$stamp" ] && return 0
  ensure_packages gcc libpng-dev
  torva_libpng_source || return 1
  log "building a position-independent libpng for the Linux modules"
  rm -rf "$out"
  mkdir -p "$out/obj" "$out/include" "$out/lib"
  cp "$TORVA_LIBPNG_SRC/png.h" "$TORVA_LIBPNG_SRC/pngconf.h" /usr/include/libpng16/pnglibconf.h \
    "$out/include/"
  local f objs=()
  for f in "${TORVA_LIBPNG_UNITS[@]}"; do
    gcc -O2 -DNDEBUG -fPIC -fvisibility=hidden -I"$out/include" -I"$TORVA_LIBPNG_SRC" \
      -c "$TORVA_LIBPNG_SRC/$f.c" -o "$out/obj/$f.o"
    objs+=("$out/obj/$f.o")
  done
  ar rcs "$out/lib/libpng16.a" "${objs[@]}"
  rm -rf "$out/obj"
  touch "$stamp"
}

torva_native_libpng_pic
