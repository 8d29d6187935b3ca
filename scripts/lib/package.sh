# The release packages, written from dist/ by scripts/package (and checked by
# scripts/lib/package-tests.sh). Sourced after common.sh.
#
# Every archive is reproducible: the staged files get the commit's time
# (SOURCE_DATE_EPOCH, when set, wins), fixed permissions and owner, and go
# in sorted order; gzip stores no name or time.

package_prerequisites() {
  ensure_packages nsis zip unzip imagemagick osslsigncode openssl
}

# The effect's one identity (effect/TorvaIdentity.h): its name, version and
# the maker's name and address, into PACKAGE_NAME, PACKAGE_VERSION,
# PACKAGE_MAKER, PACKAGE_URL.
package_identity() {
  local header=$TORVA_ROOT/effect/TorvaIdentity.h body strings
  body=$(sed -n '/kTorvaIdentity = {/,/};/p' "$header")
  # The text fields in order: name, suffix, maker, URL, e-mail, category.
  mapfile -t strings < <(sed -n 's/^ *"\(.*\)",$/\1/p' <<<"$body")
  PACKAGE_NAME=${strings[0]:-}
  PACKAGE_MAKER=${strings[2]:-}
  PACKAGE_URL=${strings[3]:-}
  PACKAGE_VERSION=$(sed -n 's/.*PackVersion(\([0-9]*\), *\([0-9]*\), *\([0-9]*\)).*/\1.\2.\3/p' \
    <<<"$body")
  if [ -z "$PACKAGE_NAME" ] || [ -z "$PACKAGE_VERSION" ] || [ -z "$PACKAGE_MAKER" ] || [[ $PACKAGE_URL != http* ]]; then
    log "cannot read the version, maker and address from $header"
    return 1
  fi
}

# The time every packaged file carries: SOURCE_DATE_EPOCH, or the commit's.
package_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif ! git -C "$TORVA_ROOT" log -1 --format=%ct 2>/dev/null; then
    log "not a git checkout: set SOURCE_DATE_EPOCH to date the packages"
    return 1
  fi
}

# Where each system's deliverables come from: Linux from the release build
# (build_release_native, contract checks off), Windows from dist/.
package_dist() {
  if [ "${1%%/*}" = linux ] || [ "${1%%/*}" = bin ]; then
    echo "$TORVA_RELEASE_DIST"
  else
    echo "$TORVA_ROOT/dist"
  fi
}

# Copies dist entry $1 (a file or bundle folder) into folder $2 when it was
# built; otherwise adds the format $3 to PACKAGE_LEFT_OUT.
stage_format() {
  local dist
  dist=$(package_dist "$1")
  if [ -e "$dist/$1" ]; then
    cp -R "$dist/$1" "$2/"
  else
    PACKAGE_LEFT_OUT+=("$3 ($dist/$1 was not built)")
  fi
}

# Fixed permissions and times for everything below $1.
normalize_tree() {
  chmod -R u=rwX,go=rX "$1"
  find "$1" -exec touch -h -d "@$PACKAGE_EPOCH" {} +
}

# $1 staging folder, $2 top folder name in it, $3 archive path.
write_tar_gz() {
  tar -C "$1" --sort=name --format=gnu --mtime="@$PACKAGE_EPOCH" \
    --owner=0 --group=0 --numeric-owner -cf - "$2" | gzip -n -9 >"$3"
}

write_zip() {
  rm -f "$3"
  # zip stores local times: in UTC they are the same everywhere. -X leaves
  # out owner ids and extra time stamps.
  (cd "$1" && find "$2" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$3")
}

# The setup program's pictures, into folder $1, drawn from the editor as
# torva-snapshot shows it at twice the size (from the committed artwork):
#   TORVA.ico   the SIZE knob, 16 to 256 pixels
#   header.bmp  150 x 57, the top of the panel with the lit logo
#   side.bmp    164 x 314, the welcome and finish pages' picture: the
#               microphone over the speaker, the logo below it
# (NSIS's sizes at 96 DPI), dated like every packaged file.
setup_artwork() {
  local dir=$1 img=$TORVA_ROOT/effect/resources/img
  local editor=$dir/editor@2x.png
  mkdir -p "$dir"
  "$TORVA_ROOT/dist/bin/torva-snapshot" --scale 2 "$editor" >/dev/null || return 1
  local bmp=(-alpha off -type truecolor -depth 8)
  convert "$editor" -crop 246x94+0+0 +repage -resize '150x57!' "${bmp[@]}" "BMP3:$dir/header.bmp"
  # The lit logo is the second frame of the bypass switch.
  convert "$editor" -crop 456x872+516+0 +repage -resize '164x314!' \
    \( "$img/BYPASS@2x.png" -crop 148x48+0+48 +repage -resize 120x39 \) \
    -gravity south -geometry +0+16 -composite "${bmp[@]}" "BMP3:$dir/side.bmp"
  # Frame 45 of 61: the pointer up and to the right.
  convert "$img/SIZE@2x.png" -crop 150x150+0+6750 +repage \
    \( -clone 0 -resize 256x256 \) \( -clone 0 -resize 48x48 \) \
    \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 16x16 \) -delete 0 \
    -define png:exclude-chunks=date,time +set date:create +set date:modify "$dir/TORVA.ico"
  rm -f "$editor"
  # The setup program keeps the pictures' file times.
  normalize_tree "$dir"
}

# The Windows files are signed when a certificate is given:
#   TORVA_SIGN_PKCS12         a PKCS#12 file with the key and its certificate
#   TORVA_SIGN_PASSWORD_FILE  a file holding its password (or the password
#                             itself in TORVA_SIGN_PASSWORD)
#   TORVA_SIGN_TIMESTAMP_URL  a time-stamping server (optional)
# Writes the signing command into $1 (it signs the PE file it is given, in
# place); returns 1 without a certificate, 2 when it cannot be used.
make_signer() {
  local signer=$1
  [ -n "${TORVA_SIGN_PKCS12:-}" ] || return 1
  local pkcs12 password_file
  pkcs12=$(realpath -- "$TORVA_SIGN_PKCS12") || return 2
  [ -r "$pkcs12" ] || { log "cannot read the certificate $TORVA_SIGN_PKCS12"; return 2; }
  if [ -n "${TORVA_SIGN_PASSWORD_FILE:-}" ]; then
    password_file=$(realpath -- "$TORVA_SIGN_PASSWORD_FILE") || return 2
  else
    # Kept off the command line, where other users could read it.
    password_file=$(dirname "$signer")/sign-password
    (umask 077; printf '%s' "${TORVA_SIGN_PASSWORD:-}" >"$password_file")
  fi
  local timestamp=""
  [ -n "${TORVA_SIGN_TIMESTAMP_URL:-}" ] && timestamp="-t '$TORVA_SIGN_TIMESTAMP_URL'"
  cat >"$signer" <<SIGNER
#!/bin/sh
# Signs the Windows program or module \$1 in place.
set -e
osslsigncode sign -pkcs12 '$pkcs12' -readpass '$password_file' -h sha256 \\
  -n '$PACKAGE_NAME' -i '$PACKAGE_URL' $timestamp -in "\$1" -out "\$1.signed" >/dev/null
mv -f -- "\$1.signed" "\$1"
SIGNER
  chmod 700 "$signer"
  log "signing the Windows files with $TORVA_SIGN_PKCS12"
}

# Path $2 below folder $1, with Windows separators.
nsis_path() {
  local rel=${2#"$1"}
  echo "${rel//\//\\}"
}

# Writes the NSIS include for one format: TORVA_HAVE_<format>, and macros
# TORVA_INSTALL_<format> / TORVA_REMOVE_<format> that take the destination
# folder and install or remove exactly the files of entry $2 (a file or a
# bundle folder) of staging folder $1.
nsis_format_macros() {
  local root=$1 entry=$2 format=$3 d f
  echo "!define TORVA_HAVE_$format"
  echo "!macro TORVA_INSTALL_$format dest"
  if [ -d "$root/$entry" ]; then
    while IFS= read -r d; do
      echo "  SetOutPath \"\${dest}$(nsis_path "$root" "$d")\""
      while IFS= read -r f; do
        echo "  File \"$f\""
      done < <(find "$d" -maxdepth 1 -type f | LC_ALL=C sort)
    done < <(find "$root/$entry" -type d | LC_ALL=C sort)
  else
    echo "  SetOutPath \"\${dest}\""
    echo "  File \"$root/$entry\""
  fi
  echo "!macroend"
  echo "!macro TORVA_REMOVE_$format dest"
  while IFS= read -r f; do
    echo "  Delete \"\${dest}$(nsis_path "$root" "$f")\""
  done < <(find "$root/$entry" -type f | LC_ALL=C sort)
  # Folders deepest first; RMDir leaves a folder that holds anything else.
  while IFS= read -r d; do
    echo "  RMDir \"\${dest}$(nsis_path "$root" "$d")\""
  done < <(find "$root/$entry" -mindepth 0 -type d | LC_ALL=C sort -r)
  echo "!macroend"
}

# package_release <output folder>: the setup program, the zip, the tarball
# and SHA256SUMS from what dist/ holds now.
package_release() {
  local out=$1
  package_identity || return 1
  local version=$PACKAGE_VERSION
  PACKAGE_EPOCH=$(package_epoch) || return 1
  PACKAGE_LEFT_OUT=()
  local work=$TORVA_BUILD/package
  rm -rf "$work"
  mkdir -p "$work" "$out"
  out=$(cd "$out" && pwd)
  rm -f "$out"/TORVA-*-setup.exe "$out"/TORVA-*.zip "$out"/TORVA-*.tar.gz "$out/SHA256SUMS"

  local linux_name=TORVA-$version-linux-x86_64
  local windows_name=TORVA-$version-windows-x64
  local subst="s/@VERSION@/$version/g"

  log "staging $linux_name"
  local lin=$work/linux/$linux_name
  mkdir -p "$lin/bin"
  stage_format linux/TORVA.vst3 "$lin" VST3
  stage_format linux/TORVA.so "$lin" VST2
  stage_format linux/TORVA.clap "$lin" "CLAP (Linux)"
  stage_format linux/TORVA.lv2 "$lin" LV2
  cp "$TORVA_RELEASE_DIST/bin/torva-render" "$TORVA_RELEASE_DIST/bin/torva-snapshot" "$lin/bin/"
  mkdir -p "$lin/man"
  cp "$TORVA_ROOT/dist/man/torva-render.1" "$TORVA_ROOT/dist/man/torva-snapshot.1" "$lin/man/"
  cp "$TORVA_ROOT/packaging/linux/install.sh" "$lin/"
  sed "$subst" "$TORVA_ROOT/packaging/linux/INSTALL.txt" >"$lin/INSTALL.txt"
  normalize_tree "$work/linux"
  chmod 755 "$lin/install.sh"

  log "staging $windows_name"
  local win=$work/windows/$windows_name
  mkdir -p "$win"
  stage_format windows/TORVA.vst3 "$win" VST3
  stage_format windows/TORVA.dll "$win" VST2
  stage_format windows/TORVA.clap "$win" "CLAP (Windows)"
  sed "$subst" "$TORVA_ROOT/packaging/windows/INSTALL.txt" | sed 's/$/\r/' >"$win/INSTALL.txt"
  local signer=$work/sign signing=0 pe
  make_signer "$signer" && signing=1 || [ $? -eq 1 ] || return 1
  if [ $signing -eq 1 ]; then
    while IFS= read -r pe; do
      "$signer" "$pe" || { log "cannot sign $pe"; return 1; }
      log "signed ${pe#"$win"/}"
    done < <(find "$win" -type f \( -name '*.dll' -o -name '*.vst3' -o -name '*.clap' \) |
      LC_ALL=C sort)
  fi
  normalize_tree "$work/windows"
  # VST2 and VST3 are in every release; the formats still to come may be
  # left out.
  local required
  for required in "$lin/TORVA.vst3" "$lin/TORVA.so" "$win/TORVA.vst3" "$win/TORVA.dll"; do
    if [ ! -e "$required" ]; then
      log "$(basename "$required") is missing: build both targets and the Linux release first"
      return 1
    fi
  done

  log "writing $linux_name.tar.gz"
  write_tar_gz "$work/linux" "$linux_name" "$out/$linux_name.tar.gz"
  log "writing $windows_name.zip"
  write_zip "$work/windows" "$windows_name" "$out/$windows_name.zip"

  log "writing $windows_name-setup.exe"
  local nsh=$work/components.nsh
  {
    nsis_format_macros "$win" TORVA.vst3 VST3
    nsis_format_macros "$win" TORVA.dll VST2
    if [ -e "$win/TORVA.clap" ]; then nsis_format_macros "$win" TORVA.clap CLAP; fi
  } >"$nsh"
  local licence="" f
  for f in LICENSE LICENSE.txt LICENSE.md COPYING; do
    if [ -f "$TORVA_ROOT/$f" ]; then licence=$TORVA_ROOT/$f; break; fi
  done
  setup_artwork "$work/artwork" || { log "cannot draw the setup program's pictures"; return 1; }
  local defines=(-DVERSION="$version" -DPUBLISHER="$PACKAGE_MAKER"
    -DURL="$PACKAGE_URL" -DOUTFILE="$out/$windows_name-setup.exe"
    -DCOMPONENTS="$nsh" -DARTWORK="$work/artwork")
  [ -n "$licence" ] && defines+=(-DLICENSE="$licence")
  # makensis signs the uninstaller it embeds and the setup program it writes.
  [ $signing -eq 1 ] && defines+=(-DSIGNER="$signer")
  makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" "$TORVA_ROOT/packaging/windows/TORVA.nsi" >&2
  touch -d "@$PACKAGE_EPOCH" "$out/$windows_name-setup.exe"

  (cd "$out" && LC_ALL=C sha256sum -- TORVA-*-setup.exe TORVA-*.zip TORVA-*.tar.gz >SHA256SUMS)

  log "release $version in $out:"
  (cd "$out" && ls -l --time-style=+ SHA256SUMS TORVA-*) >&2
  if [ -z "$licence" ]; then
    log "no licence file in the tree: the setup program has no licence page"
  fi
  rm -f "$work/sign-password"
  if [ $signing -eq 1 ]; then
    log "the Windows modules, the setup program and its uninstaller are signed"
  else
    log "signing skipped: no certificate given (TORVA_SIGN_PKCS12), the Windows files are unsigned"
  fi
  if [ ${#PACKAGE_LEFT_OUT[@]} -gt 0 ]; then
    local left
    for left in "${PACKAGE_LEFT_OUT[@]}"; do log "left out: $left"; done
  else
    log "every format is in the packages"
  fi
}
