# The release packages, checked as a user meets them. scripts/test runs this
# from the repository root once both targets are built (under Xvfb); it
# prints each check as "ok" or "FAIL" with its name, and a last line
# "package-counts PASSED FAILED".
set -u
. scripts/lib/common.sh
. scripts/lib/package.sh

passed=0
failed=0
# check NAME COMMAND...: one check; the command says why when it fails.
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}
why() { echo "     $*"; return 1; }

work=$TORVA_BUILD/package-test
rm -rf "$work"
mkdir -p "$work"
if ! package_prerequisites >&2; then
  echo "FAIL the packaging tools could not be installed"
  echo "package-counts 0 1"
  exit 0
fi

# --- the packages -------------------------------------------------------------

release=$work/release
if ! package_release "$release" 2>"$work/package.log"; then
  cat "$work/package.log"
  echo "FAIL scripts/package wrote no release"
  echo "package-counts $passed $((failed + 1))"
  exit 0
fi
version=$PACKAGE_VERSION
cp -R "$TORVA_BUILD/package/artwork" "$work/release-artwork"
linux_name=TORVA-$version-linux-x86_64
windows_name=TORVA-$version-windows-x64
tarball=$release/$linux_name.tar.gz
zipfile=$release/$windows_name.zip
setup=$release/$windows_name-setup.exe
grep '^== left out' "$work/package.log" || true

same_release_twice() {
  local again=$work/again f ok=0
  # Another run, a second later, staged and written elsewhere: nothing of the
  # moment or the place may reach the packages.
  sleep 1
  TORVA_BUILD=$work/elsewhere package_release "$again" 2>/dev/null ||
    { why "the second run failed"; return 1; }
  for f in "$linux_name.tar.gz" "$windows_name.zip" "$windows_name-setup.exe" SHA256SUMS; do
    cmp -s "$release/$f" "$again/$f" || { why "$f differs between two runs"; ok=1; }
  done
  return $ok
}
check "two runs write byte-identical packages" same_release_twice

sums_verify() {
  local listed
  (cd "$release" && sha256sum --check --strict --quiet SHA256SUMS) || { why "sha256sum --check failed"; return 1; }
  listed=$(awk '{print $2}' "$release/SHA256SUMS" | tr '\n' ' ')
  [ "$listed" = "$windows_name-setup.exe $windows_name.zip $linux_name.tar.gz " ] ||
    { why "SHA256SUMS lists '$listed'"; return 1; }
  # A damaged package must not pass.
  cp -R "$release" "$work/damaged"
  printf 'x' >>"$work/damaged/$linux_name.tar.gz"
  ! (cd "$work/damaged" && sha256sum --check --quiet SHA256SUMS >/dev/null 2>&1) ||
    { why "a damaged tarball passed the check"; return 1; }
}
check "SHA256SUMS verifies the three packages" sums_verify

# The files a package must hold: what dist/ has of each format, the tools and
# the texts. $1 = linux|windows.
expected_files() {
  local d top entry
  d=$(package_dist "$1")
  if [ "$1" = linux ]; then
    top=$linux_name
    echo "$top/INSTALL.txt"
    echo "$top/install.sh"
    echo "$top/bin/torva-render"
    echo "$top/bin/torva-snapshot"
    echo "$top/man/torva-render.1"
    echo "$top/man/torva-snapshot.1"
    for entry in TORVA.vst3 TORVA.so TORVA.clap TORVA.lv2; do
      [ -e "$d/linux/$entry" ] && (cd "$d/linux" && find "$entry" -type f | sed "s|^|$top/|")
    done
  else
    top=$windows_name
    echo "$top/INSTALL.txt"
    for entry in TORVA.vst3 TORVA.dll TORVA.clap; do
      [ -e "$d/windows/$entry" ] && (cd "$d/windows" && find "$entry" -type f | sed "s|^|$top/|")
    done
  fi | LC_ALL=C sort
}

tarball_contents() {
  local listing
  listing=$(tar -tzf "$tarball" | grep -v '/$' | LC_ALL=C sort)
  [ "$listing" = "$(expected_files linux)" ] ||
    { why "the tarball holds:"; echo "$listing" | sed 's/^/       /'; return 1; }
  # Every entry root-owned, dated at the commit, not writable by others.
  local odd
  odd=$(tar -tvzf "$tarball" --numeric-owner --full-time |
    awk -v t="$(TZ=UTC date -d "@$PACKAGE_EPOCH" '+%Y-%m-%d %H:%M:%S')" \
      '$2 != "0/0" || ($4 " " $5) != t || substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"')
  [ -z "$odd" ] || { why "entries with another owner, time or mode: $odd"; return 1; }
}
TZ=UTC check "the Linux tarball holds the formats built, the tools and their manual pages, install.sh and INSTALL.txt" tarball_contents

zip_contents() {
  local listing
  listing=$(unzip -Z1 "$zipfile" | grep -v '/$' | LC_ALL=C sort)
  [ "$listing" = "$(expected_files windows)" ] ||
    { why "the zip holds:"; echo "$listing" | sed 's/^/       /'; return 1; }
}
check "the Windows zip holds the formats built and INSTALL.txt" zip_contents

unpacked=$work/unpacked
mkdir -p "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
unzip -q "$zipfile" -d "$unpacked"
linux_dir=$unpacked/$linux_name
windows_dir=$unpacked/$windows_name

# --- what the Windows files say about themselves -------------------------------

says_signing_skipped() {
  grep -qF "signing skipped: no certificate given" "$work/package.log" ||
    { tail -n 5 "$work/package.log"; why "scripts/package did not say that it skipped signing"; return 1; }
  if osslsigncode verify -in "$setup" >/dev/null 2>&1; then
    why "the unsigned setup program has a signature"
    return 1
  fi
}
check "without a certificate scripts/package says it skipped signing, and signs nothing" \
  says_signing_skipped

# The version resource of the zip's modules and of the setup program, read
# back under Wine against the effect's identity (test_version_resource).
version_resources() {
  local out
  out=$(cd "$windows_bin" && TORVA_MODULE_DIR=$windows_dir TORVA_SETUP_PROGRAM=$setup \
    timeout 300 "$WINE64" test_version_resource.exe 2>&1 | tr -d '\r')
  grep -qE '^\[  PASSED  \] 4 tests' <<<"$out" && ! grep -q SKIPPED <<<"$out" ||
    { echo "$out" | grep -E 'FAILED|Failure|Expected|Which is|Value of|SKIPPED|has no' | head -n 30
      why "the version resources are not all there and right"; return 1; }
}

# The setup program shows TORVA's icon: each picture of TORVA.ico is one of
# its icon resources, byte for byte.
setup_has_our_icon() {
  python3 - "$work/release-artwork/TORVA.ico" "$setup" <<'PY' || return 1
import struct, sys
ico = open(sys.argv[1], "rb").read()
exe = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<HHH", ico, 0)[2]
sizes = []
for i in range(count):
    w, h, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    if ico[offset:offset + size] not in exe:
        print("     the %dx%d picture of TORVA.ico is not in the setup program" % (w or 256, h or 256))
        sys.exit(1)
    sizes.append(w or 256)
if sorted(sizes) != [16, 32, 48, 256]:
    print("     TORVA.ico holds the sizes %s" % sizes)
    sys.exit(1)
PY
}

# --- the Linux modules as shipped ---------------------------------------------

mapfile -t linux_modules < <(cd "$linux_dir" && find . -type f \( -name '*.so' -o -name '*.clap' \) |
  sed 's|^\./||' | LC_ALL=C sort)

# Only glibc, libX11 and the font libraries; no C++ runtime, libgcc, libpng or
# zlib from the system, and none of their symbols exported.
modules_stand_alone() {
  local m needed extra exported ok=0
  local allowed=" libc.so.6 libm.so.6 ld-linux-x86-64.so.2 libX11.so.6 libfreetype.so.6 libfontconfig.so.1 "
  [ ${#linux_modules[@]} -ge 2 ] || { why "no Linux modules in the tarball"; return 1; }
  for m in "${linux_modules[@]}"; do
    needed=$(objdump -p "$linux_dir/$m" | awk '$1 == "NEEDED" {print $2}')
    for extra in $needed; do
      [[ $allowed == *" $extra "* ]] || { why "$m needs $extra"; ok=1; }
    done
    if objdump -T "$linux_dir/$m" | grep -qE 'GLIBCXX_|CXXABI_|GCC_[0-9]'; then
      why "$m needs symbols of the system's C++ runtime or libgcc"
      ok=1
    fi
    exported=$(nm -D --defined-only "$linux_dir/$m" | awk '{print $3}' |
      grep -E '^(_Z|png_|deflate|inflate|crc32|adler32|__cxa|__gxx|_Unwind)' | head -n 3)
    [ -z "$exported" ] || { why "$m exports $exported"; ok=1; }
  done
  return $ok
}
check "the Linux modules need only glibc, libX11 and the font libraries" modules_stand_alone

# A broken contract check (our own bug) must never stop a user's host: the
# shipped modules of both systems are built with the checks off, so none
# carries the check's text.
modules_without_checks() {
  local m ok=0 found=0
  while IFS= read -r m; do
    found=$((found + 1))
    if strings -a "$m" | grep -qE 'contract broken|lock is not held'; then
      why "${m#"$unpacked"/} carries a contract check"
      ok=1
    fi
  done < <(find "$linux_dir" "$windows_dir" -type f \( -name '*.so' -o -name '*.clap' -o -name '*.dll' \
    -o -name '*.vst3' \) | LC_ALL=C sort)
  [ $found -ge 4 ] || { why "only $found modules in the packages"; return 1; }
  return $ok
}
check "no packaged module carries a contract check that could stop the host" modules_without_checks

# What can never open an editor (the LV2 plug-in binary, the renderer) ships
# without its images; the LV2 UI binary, which shows them, proves the search.
editorless_without_images() {
  local expect="$linux_dir/bin/torva-render=none"
  if [ -e "$linux_dir/TORVA.lv2/TORVA.so" ]; then
    expect+=",$linux_dir/TORVA.lv2/TORVA.so=none,$linux_dir/TORVA.lv2/TORVA_ui.so=some"
  fi
  cmake "-DEXPECT=$expect" -P "$TORVA_ROOT/tests/deliverables/CheckEmbeddedImages.cmake" >"$work/images.log" 2>&1 ||
    { sed -n 's/^-- /     /p' "$work/images.log"; return 1; }
}
check "the tarball's editor-less binaries carry no images" editorless_without_images

for m in "${linux_modules[@]}"; do
  glibc=$(objdump -T "$linux_dir/$m" | grep -o 'GLIBC_[0-9.]*' | sort -V -u | tail -n 1)
  echo "     $m needs $glibc at least"
done

# A test host's cases against the unpacked modules. $1: the test program,
# $2: the module folder, $3: a gtest filter; wine for a Windows program.
host_cases_pass() {
  local program=$1 dir=$2 filter=$3 out rc
  if [[ $program == *.exe ]]; then
    out=$(cd "$(dirname "$program")" && TORVA_MODULE_DIR=$dir timeout 600 "$WINE64" "$program" \
      --gtest_filter="$filter" 2>&1 | tr -d '\r')
  else
    out=$(TORVA_MODULE_DIR=$dir timeout 600 "$program" --gtest_filter="$filter" 2>&1)
  fi
  rc=$?
  if [ $rc -ne 0 ] || ! grep -qE '^\[  PASSED  \] [1-9][0-9]* test' <<<"$out"; then
    echo "$out" | grep -E 'FAILED|Failure|error' | head -n 20
    why "$(basename "$program") failed on the modules in $dir"
    return 1
  fi
}

linux_bin=$TORVA_BUILD/linux/tests-bin
windows_bin=$TORVA_BUILD/windows/tests-bin
# The load, lifecycle, audio and state cases; the editor and thread cases
# need nothing the archive changes.
vst2_filter='-*Thread*:*Editor*'
vst3_filter='-*Thread*:*View*:*Editor*'
check "the tarball's VST2 module passes the VST2 test host" \
  host_cases_pass "$linux_bin/test_vst2_host" "$linux_dir" "$vst2_filter"
check "the tarball's VST3 bundle passes the VST3 test host" \
  host_cases_pass "$linux_bin/test_vst3" "$linux_dir" "$vst3_filter"
wine_prepare
check "the zip's VST2 module passes the VST2 test host under Wine" \
  host_cases_pass "$windows_bin/test_vst2_host.exe" "$windows_dir" "$vst2_filter"
check "the zip's VST3 bundle passes the VST3 test host under Wine" \
  host_cases_pass "$windows_bin/test_vst3.exe" "$windows_dir" "$vst3_filter"
check "the zip's modules and the setup program carry TORVA's version resource" version_resources
check "the setup program carries TORVA's icon" setup_has_our_icon
wine_stop

# --- install.sh ---------------------------------------------------------------

# Runs install.sh (of the unpacked package, or of the folder $package_dir)
# as an ordinary user (nobody, when the tests run as root) with HOME=$1 and
# the options after it; output in $work/install.out.
package_dir=$linux_dir
as_user() {
  local home=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
      env HOME="$home" PATH=/usr/bin:/bin sh "$package_dir/install.sh" "$@" >"$work/install.out" 2>&1
  else
    HOME=$home sh "$package_dir/install.sh" "$@" >"$work/install.out" 2>&1
  fi
}
tree_of() { (cd "$1" && find . | LC_ALL=C sort); }
# A new home for the user install.sh runs as, with the folders given made.
new_home() {
  local home d
  home=$(mktemp -d "$work/home.XXXXXX")
  for d in "$@"; do mkdir -p "$home/$d"; done
  chmod -R a+rwX "$home"
  [ "$(id -u)" -ne 0 ] || chown -R "$(id -u nobody):$(id -g nobody)" "$home"
  echo "$home"
}
# Takes the user's write access to folder $1 away.
unwritable() {
  if [ "$(id -u)" -eq 0 ]; then
    chown root:root "$1" && chmod 755 "$1"
  else
    chmod 555 "$1"
  fi
}

# Where each file of the package goes for one user.
user_destinations() {
  local home=$1
  echo "$home/.vst3/TORVA.vst3/Contents/x86_64-linux/TORVA.so:TORVA.vst3/Contents/x86_64-linux/TORVA.so"
  echo "$home/.lxvst/TORVA.so:TORVA.so"
  echo "$home/.local/bin/torva-render:bin/torva-render"
  echo "$home/.local/bin/torva-snapshot:bin/torva-snapshot"
  echo "$home/.local/share/man/man1/torva-render.1:man/torva-render.1"
  echo "$home/.local/share/man/man1/torva-snapshot.1:man/torva-snapshot.1"
  [ -e "$linux_dir/TORVA.clap" ] && echo "$home/.clap/TORVA.clap:TORVA.clap"
  if [ -d "$linux_dir/TORVA.lv2" ]; then
    (cd "$linux_dir" && find TORVA.lv2 -type f) | sed "s|^\(.*\)$|$home/.lv2/\1:\1|"
  fi
}

installed_like_package() {
  local pair dest src
  while IFS= read -r pair; do
    dest=${pair%%:*}
    src=${pair#*:}
    cmp -s "$linux_dir/$src" "$dest" || { why "$dest is not the package's $src"; return 1; }
  done < <(user_destinations "$1")
}

user_install_round_trip() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  # Someone else's plug-in in a folder that exists already: it stays.
  mkdir -p "$home/.vst3/Other.vst3"
  echo other >"$home/.vst3/Other.vst3/other.so"
  chmod -R a+rwX "$home"
  [ "$(id -u)" -ne 0 ] || chown -R "$(id -u nobody):$(id -g nobody)" "$home"
  local before
  before=$(tree_of "$home")

  as_user "$home" || { cat "$work/install.out"; why "install.sh failed"; return 1; }
  installed_like_package "$home" || return 1
  grep -q "^installed $home/.vst3/TORVA.vst3$" "$work/install.out" ||
    { cat "$work/install.out"; why "install.sh did not report the VST3 bundle"; return 1; }
  local installed
  installed=$(tree_of "$home")

  as_user "$home" || { cat "$work/install.out"; why "a second install.sh failed"; return 1; }
  [ "$(tree_of "$home")" = "$installed" ] || { why "a second install changed the files"; return 1; }
  ! grep -qE '^(installed|replaced) ' "$work/install.out" ||
    { cat "$work/install.out"; why "a second install copied again"; return 1; }
  grep -q "^unchanged $home/.lxvst/TORVA.so$" "$work/install.out" ||
    { cat "$work/install.out"; why "a second install did not report the unchanged files"; return 1; }

  as_user "$home" --uninstall || { cat "$work/install.out"; why "install.sh --uninstall failed"; return 1; }
  [ "$(tree_of "$home")" = "$before" ] ||
    { diff <(echo "$before") <(tree_of "$home") | head; why "uninstall left the home changed"; return 1; }
  as_user "$home" --uninstall || { why "a second uninstall failed"; return 1; }
  grep -q "nothing to remove" "$work/install.out" || { why "a second uninstall did not say so"; return 1; }
}
check "install.sh installs into a home, again without change, and uninstalls to the home as it was" \
  user_install_round_trip

# A folder the user cannot write: install.sh stops before copying anything,
# with one line naming the folder and how to get write access, and an
# uninstall afterwards finds nothing. Cases: the tools' folder above
# ~/.local/bin, one format's folder, an earlier bundle that cannot be replaced.
refuses_unwritable_destination() {
  local blocked=$1 home before
  home=$(new_home .local .clap .lv2/TORVA.lv2/old)
  # Someone else's file in it, which only write access could remove.
  echo other >"$home/$blocked/other"
  unwritable "$home/$blocked"
  before=$(tree_of "$home")
  if as_user "$home"; then
    cat "$work/install.out"
    why "install.sh succeeded with $blocked not writable"
    return 1
  fi
  [ "$(wc -l <"$work/install.out")" -eq 1 ] && grep -qF "$home/$blocked" "$work/install.out" &&
    grep -qE 'nothing was installed; .*(chown|chmod)' "$work/install.out" &&
    ! grep -q -- --system "$work/install.out" ||
    { cat "$work/install.out"; why "not one error naming $home/$blocked and how to fix it"; return 1; }
  [ "$(tree_of "$home")" = "$before" ] ||
    { diff <(echo "$before") <(tree_of "$home") | head; why "the refused install changed the home"; return 1; }
  as_user "$home" --uninstall && grep -q "nothing to remove" "$work/install.out" &&
    [ "$(tree_of "$home")" = "$before" ] ||
    { cat "$work/install.out"; why "the uninstall after a refused install did not find nothing"; return 1; }
}
check "install.sh installs nothing when ~/.local is not writable, and says which folder" \
  refuses_unwritable_destination .local
check "install.sh installs nothing when one format's folder is not writable" \
  refuses_unwritable_destination .clap
check "install.sh installs nothing when an earlier bundle cannot be replaced" \
  refuses_unwritable_destination .lv2/TORVA.lv2/old

# A copy that fails halfway (here a package file the user cannot read, the
# last one copied): install.sh stops with an error, what it placed is on its
# list, and --uninstall takes the home back to how it was.
halfway_install_is_recorded() {
  local home before damaged=$work/damaged-package
  rm -rf "$damaged"
  cp -R "$linux_dir" "$damaged"
  chmod 000 "$damaged/bin/torva-snapshot"
  home=$(new_home)
  before=$(tree_of "$home")
  local rc=0
  package_dir=$damaged as_user "$home" || rc=$?
  [ $rc -ne 0 ] || { cat "$work/install.out"; why "install.sh succeeded without torva-snapshot"; return 1; }
  grep -qF "cannot copy $damaged/bin/torva-snapshot" "$work/install.out" ||
    { cat "$work/install.out"; why "the error does not name the file it could not copy"; return 1; }
  local record=$home/.local/share/torva/installed
  grep -qF "$home/.local/bin/torva-render" "$record" && [ -f "$home/.local/bin/torva-render" ] ||
    { why "what was copied before the failure is not on the list"; return 1; }
  ! grep -qF torva-snapshot "$record" || { why "the file never copied is on the list"; return 1; }
  package_dir=$damaged as_user "$home" --uninstall ||
    { cat "$work/install.out"; why "--uninstall failed after the stopped install"; return 1; }
  [ "$(tree_of "$home")" = "$before" ] ||
    { diff <(echo "$before") <(tree_of "$home") | head; why "--uninstall left part of it"; return 1; }
}
check "install.sh stopped halfway lists what it placed, and --uninstall removes all of it" \
  halfway_install_is_recorded

refuses_root_without_system() {
  local home
  home=$(mktemp -d "$work/roothome.XXXXXX")
  if HOME=$home sh "$linux_dir/install.sh" >"$work/install.out" 2>&1; then
    why "install.sh installed for root"
    return 1
  fi
  grep -q -- "--system" "$work/install.out" || { why "the refusal does not name --system"; return 1; }
  [ -z "$(ls -A "$home")" ] || { why "the refused install wrote into the home"; return 1; }
}
if [ "$(id -u)" -eq 0 ]; then
  check "install.sh refuses to install for root without --system" refuses_root_without_system
fi

system_install_round_trip() {
  local root
  root=$(mktemp -d "$work/system.XXXXXX")
  DESTDIR=$root sh "$linux_dir/install.sh" --system >"$work/install.out" 2>&1 ||
    { cat "$work/install.out"; why "install.sh --system failed"; return 1; }
  local f
  for f in lib/vst3/TORVA.vst3/Contents/x86_64-linux/TORVA.so lib/lxvst/TORVA.so bin/torva-render \
           bin/torva-snapshot share/man/man1/torva-render.1 share/man/man1/torva-snapshot.1; do
    [ -f "$root/usr/local/$f" ] || { why "no $root/usr/local/$f"; return 1; }
  done
  DESTDIR=$root sh "$linux_dir/install.sh" --system --uninstall >"$work/install.out" 2>&1 ||
    { cat "$work/install.out"; why "install.sh --system --uninstall failed"; return 1; }
  [ -z "$(ls -A "$root")" ] || { why "the system uninstall left $(cd "$root" && find . | head -n 3)"; return 1; }
}
check "install.sh --system installs below /usr/local and uninstalls (staged with DESTDIR)" \
  system_install_round_trip

# After a user install, man finds each tool's page through the tool's folder
# on PATH (bin/ -> share/man), and the page is the tool's own help.
man_pages_after_install() {
  local home tool page text ok=0
  home=$(new_home)
  as_user "$home" || { cat "$work/install.out"; why "install.sh failed"; return 1; }
  for tool in torva-render torva-snapshot; do
    page=$(env -u MANPATH HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" man -w "$tool" 2>&1)
    [ "$page" = "$home/.local/share/man/man1/$tool.1" ] ||
      { why "man -w $tool finds '$page'"; ok=1; continue; }
    text=$(LC_ALL=C MANWIDTH=100 man -l "$page" 2>/dev/null | col -bx)
    grep -q "^NAME" <<<"$text" && grep -qE "^ +$tool +- " <<<"$text" ||
      { why "the page of $tool has no NAME line"; ok=1; }
    while IFS= read -r option; do
      grep -qF -- "$option" <<<"$text" || { why "the page of $tool lacks $option"; ok=1; }
    done < <("$linux_dir/bin/$tool" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//')
    grep -qF "$("$linux_dir/bin/$tool" --version)" <<<"$text" ||
      { why "the page of $tool does not name its version"; ok=1; }
  done
  as_user "$home" --uninstall || { why "install.sh --uninstall failed"; return 1; }
  [ ! -e "$home/.local/share/man" ] || { why "uninstall left $home/.local/share/man"; ok=1; }
  return $ok
}
check "man torva-render and man torva-snapshot work after install.sh (temporary home)" \
  man_pages_after_install

# --- the setup program in a fresh Wine prefix ----------------------------------

prefix=$TORVA_BUILD/wineprefix-package
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TORVA]'

# The values of the Uninstall key in the prefix's registry file, one per line.
uninstall_entry() {
  KEY=$uninstall_key awk 'index($0, ENVIRON["KEY"]) == 1 {on = 1; next} /^\[/ {on = 0} on && /^"/' \
    "$prefix/system.reg"
}

setup_round_trip() (
  export WINEPREFIX=$prefix
  rm -rf "$prefix"
  wine_prepare
  local pf="$prefix/drive_c/Program Files"
  # Someone else's plug-in in the VST3 folder: it stays.
  mkdir -p "$pf/Common Files/VST3/Other.vst3"
  echo other >"$pf/Common Files/VST3/Other.vst3/other.vst3"
  local before
  before=$(tree_of "$prefix/drive_c/Program Files")

  timeout 300 "$WINE64" "$setup" /S >/dev/null 2>&1 || { why "the setup program failed"; return 1; }
  "$WINESERVER" -w
  local pair
  for pair in "Common Files/VST3/TORVA.vst3/Contents/x86_64-win/TORVA.vst3:TORVA.vst3/Contents/x86_64-win/TORVA.vst3" \
              "VSTPlugins/TORVA.dll:TORVA.dll"; do
    cmp -s "$windows_dir/${pair#*:}" "$pf/${pair%%:*}" || { why "no $pf/${pair%%:*}"; return 1; }
  done
  if [ -e "$windows_dir/TORVA.clap" ]; then
    cmp -s "$windows_dir/TORVA.clap" "$pf/Common Files/CLAP/TORVA.clap" || { why "no CLAP module"; return 1; }
  fi
  [ -f "$pf/$PACKAGE_MAKER/TORVA/Uninstall.exe" ] || { why "no uninstaller"; return 1; }
  local entry value
  entry=$(uninstall_entry)
  for value in '"DisplayName"="TORVA"' "\"DisplayVersion\"=\"$version\"" \
               "\"Publisher\"=\"$PACKAGE_MAKER\"" '"EstimatedSize"=dword:' \
               '"QuietUninstallString"=' '"UninstallString"='; do
    grep -qF "$value" <<<"$entry" || { echo "$entry"; why "the Uninstall key lacks $value"; return 1; }
  done
  local size
  size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)/\1/p' <<<"$entry")
  [ $((16#$size)) -ge $(($(stat -c %s "$windows_dir/TORVA.dll") / 1024)) ] ||
    { why "EstimatedSize $((16#$size)) KiB is less than the VST2 module alone"; return 1; }

  # Again, over the first install, with the VST2 module in a folder of the
  # user's: the old one goes, the new folder is made.
  timeout 300 "$WINE64" "$setup" /S '/VST2DIR=C:\Plugins\VST2' >/dev/null 2>&1 ||
    { why "the second setup failed"; return 1; }
  "$WINESERVER" -w
  [ ! -e "$pf/VSTPlugins" ] || { why "the second install left the first VST2 folder"; return 1; }
  cmp -s "$windows_dir/TORVA.dll" "$prefix/drive_c/Plugins/VST2/TORVA.dll" ||
    { why "no VST2 module in the folder given by /VST2DIR"; return 1; }

  timeout 300 "$WINE64" "C:\\Program Files\\$PACKAGE_MAKER\\TORVA\\Uninstall.exe" /S >/dev/null 2>&1 ||
    { why "the uninstaller failed"; return 1; }
  # The uninstaller runs on from a copy of itself: wait for every process.
  "$WINESERVER" -w
  [ "$(tree_of "$prefix/drive_c/Program Files")" = "$before" ] ||
    { diff <(echo "$before") <(tree_of "$prefix/drive_c/Program Files") | head;
      why "the uninstaller left Program Files changed"; return 1; }
  [ ! -e "$prefix/drive_c/Plugins" ] || { why "the uninstaller left C:\\Plugins"; return 1; }
  if grep -qF "$uninstall_key" "$prefix/system.reg"; then
    why "the Uninstall key is still there"
    return 1
  fi
)
check "the setup program installs silently, registers, reinstalls elsewhere and uninstalls everything" \
  setup_round_trip

# The setup program opens on its welcome page, TORVA's picture at its left,
# as it looks on screen (the tests run under Xvfb, with no window manager:
# the dialog's X window is its client area). The screen goes to
# $work/setup-welcome.png.
setup_welcome_page() (
  export WINEPREFIX=$prefix
  wine_prepare
  command -v xdotool >/dev/null || ensure_packages xdotool >/dev/null || { why "no xdotool"; return 1; }
  timeout 120 "$WINE64" "$setup" >/dev/null 2>&1 &
  local window="" i
  for i in $(seq 60); do
    window=$(xdotool search --onlyvisible --name "^TORVA $version Setup\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 1
  done
  [ -n "$window" ] || { "$WINESERVER" -k; why "no window 'TORVA $version Setup' appeared"; return 1; }
  sleep 2
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  import -window root "$work/setup-welcome.png"
  "$WINESERVER" -k
  # The page stretches the picture to its control, whose height follows the
  # dialog font: the picture ends a row above the white line over the
  # buttons (its left column is dark down to there).
  local height
  height=$(convert "$work/setup-welcome.png" -crop "1x600+$((X + 5))+$Y" +repage -colorspace gray \
    -depth 8 txt:- | sed -n 's/^0,\([0-9]*\): .*gray(\([0-9]*\)).*/\1 \2/p' |
    awk '$1 > 100 && $2 >= 250 {print $1 - 1; exit}')
  [ -n "$height" ] || { why "no welcome picture found at $X,$Y"; return 1; }
  convert "$work/setup-welcome.png" -crop "164x$height+$X+$Y" +repage -alpha off "$work/welcome-shown.png"
  convert "$work/release-artwork/side.bmp" -resize "164x$height!" "$work/welcome-expected.png"
  local rmse
  rmse=$(compare -metric RMSE "$work/welcome-shown.png" "$work/welcome-expected.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  awk -v e="$rmse" 'BEGIN {exit !(e != "" && e < 0.03)}' ||
    { why "the welcome page at $X,$Y does not show TORVA's picture (RMS difference ${rmse:-?})"; return 1; }
)
check "the setup program opens on a welcome page with TORVA's picture" setup_welcome_page

# --- signing --------------------------------------------------------------------

# A release signed with a throwaway certificate made here: every module in
# the zip, the setup program and the uninstaller it writes verify against it
# with osslsigncode, and a file changed after signing does not.
signed_release() (
  local keys=$work/signer signed=$work/signed f
  mkdir -p "$keys"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=TORVA package test" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/cert.pem" \
    >/dev/null 2>&1 &&
    openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -passout pass:throwaway \
      -out "$keys/signer.p12" >/dev/null 2>&1 || { why "openssl could not make a certificate"; return 1; }
  printf throwaway >"$keys/password"
  TORVA_SIGN_PKCS12=$keys/signer.p12 TORVA_SIGN_PASSWORD_FILE=$keys/password \
    TORVA_BUILD=$work/signing package_release "$signed" 2>"$work/signed.log" ||
    { tail -n 20 "$work/signed.log"; why "the signed release failed"; return 1; }
  grep -q "are signed" "$work/signed.log" || { why "scripts/package did not say it signed"; return 1; }
  (cd "$signed" && sha256sum --check --strict --quiet SHA256SUMS) ||
    { why "SHA256SUMS does not match the signed packages"; return 1; }
  local unpacked_signed=$work/signed-unpacked
  unzip -q "$signed/$windows_name.zip" -d "$unpacked_signed"
  local verified=()
  while IFS= read -r f; do verified+=("$f"); done < <(find "$unpacked_signed" -type f \
    \( -name '*.dll' -o -name '*.vst3' -o -name '*.clap' \) | LC_ALL=C sort)
  [ ${#verified[@]} -ge 2 ] || { why "no modules in the signed zip"; return 1; }
  verified+=("$signed/$windows_name-setup.exe")
  # The uninstaller as the signed setup program writes it.
  export WINEPREFIX=$prefix
  wine_prepare
  timeout 300 "$WINE64" "$signed/$windows_name-setup.exe" /S >/dev/null 2>&1 ||
    { why "the signed setup program failed"; return 1; }
  "$WINESERVER" -w
  local uninstaller="$prefix/drive_c/Program Files/$PACKAGE_MAKER/TORVA/Uninstall.exe"
  cp "$uninstaller" "$work/Uninstall.exe" || { why "the signed setup wrote no uninstaller"; return 1; }
  timeout 300 "$WINE64" "C:\\Program Files\\$PACKAGE_MAKER\\TORVA\\Uninstall.exe" /S >/dev/null 2>&1
  "$WINESERVER" -w
  verified+=("$work/Uninstall.exe")
  for f in "${verified[@]}"; do
    osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" >"$work/verify.out" 2>&1 ||
      { tail -n 5 "$work/verify.out"; why "${f#"$work"/} does not verify"; return 1; }
  done
  # A signature that cannot fail would prove nothing: one byte changed in
  # the signed module, and it must not verify.
  cp "${verified[0]}" "$work/tampered"
  printf '\x01' | dd of="$work/tampered" bs=1 seek=4096 conv=notrunc status=none
  if osslsigncode verify -CAfile "$keys/cert.pem" -in "$work/tampered" >/dev/null 2>&1; then
    why "a changed module still verifies"
    return 1
  fi
)
check "scripts/package signs the modules, the setup program and its uninstaller when given a certificate" \
  signed_release

echo "package-counts $passed $failed"
