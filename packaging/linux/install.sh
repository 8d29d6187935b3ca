#!/bin/sh
# Installs the TORVA plug-ins (and tools) from this folder, or removes them.
#
#   ./install.sh                 for you: ~/.vst3 ~/.lxvst ~/.clap ~/.lv2, tools in ~/.local/bin
#   ./install.sh --system        for everyone: /usr/local/lib/{vst3,lxvst,clap,lv2}, /usr/local/bin
#   ./install.sh --uninstall     removes what the same kind of install put in place
#
# Nothing is copied before every destination folder is known to take it.
# Each install records what it put in place (and which folders it created)
# in a list beside it, item by item as they land, so an install stopped
# halfway leaves a list too; --uninstall removes exactly what that list names.
# Running either twice is harmless. DESTDIR, when set, is put before every
# system path (for staging a system install).
set -eu

usage() {
  echo "usage: install.sh [--system] [--uninstall]" >&2
  exit 2
}

scope=user
action=install
for arg in "$@"; do
  case $arg in
    --system) scope=system ;;
    --uninstall) action=uninstall ;;
    -h | --help)
      sed -n '2,13s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "install.sh: unknown option '$arg'" >&2
      usage
      ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)

if [ "$scope" = user ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "install.sh: refusing to install for the root user; use --system to install for everyone" >&2
    exit 1
  fi
  if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "install.sh: HOME is not set to a folder" >&2
    exit 1
  fi
  vst3_dir=$HOME/.vst3
  vst2_dir=$HOME/.lxvst
  clap_dir=$HOME/.clap
  lv2_dir=$HOME/.lv2
  bin_dir=$HOME/.local/bin
  man_dir=$HOME/.local/share/man/man1
  record_dir=$HOME/.local/share/torva
else
  root=${DESTDIR:-}
  vst3_dir=$root/usr/local/lib/vst3
  vst2_dir=$root/usr/local/lib/lxvst
  clap_dir=$root/usr/local/lib/clap
  lv2_dir=$root/usr/local/lib/lv2
  bin_dir=$root/usr/local/bin
  man_dir=$root/usr/local/share/man/man1
  record_dir=$root/usr/local/share/torva
fi
record=$record_dir/installed

say() { printf '%s\n' "$*"; }

tab=$(printf '\t')

# --- uninstall ----------------------------------------------------------------

if [ "$action" = uninstall ]; then
  if [ ! -f "$record" ]; then
    say "TORVA is not installed ($scope): nothing to remove"
    exit 0
  fi
  # Files and bundles first, then the list itself, then the folders the
  # install created (the list's own among them), deepest first; a folder
  # that holds anything else stays. What cannot be removed stays on the list,
  # so that another --uninstall (with the rights it lacked) finishes the job.
  entries=$(cat -- "$record")
  kept=""
  while IFS=$tab read -r kind path; do
    case $kind in
      file | bundle)
        if [ -e "$path" ] || [ -L "$path" ]; then
          if rm -rf -- "$path" 2>/dev/null && [ ! -e "$path" ] && [ ! -L "$path" ]; then
            say "removed $path"
          else
            echo "install.sh: cannot remove $path" >&2
            kept="$kept$kind$tab$path
"
          fi
        fi
        ;;
    esac
  done <<LIST
$entries
LIST
  if [ -n "$kept" ]; then
    printf '%s%s\n' "$kept" "$(printf '%s\n' "$entries" | grep "^dir$tab" || true)" >"$record"
    echo "install.sh: TORVA is only partly removed; what is left stays listed in $record" >&2
    exit 1
  fi
  rm -f -- "$record"
  printf '%s\n' "$entries" | sed -n "s/^dir$tab//p" | sort -r | while IFS= read -r path; do
    if [ -d "$path" ] && rmdir -- "$path" 2>/dev/null; then
      say "removed folder $path"
    fi
  done
  say "TORVA uninstalled ($scope)"
  exit 0
fi

# --- install ------------------------------------------------------------------

# What goes where: each line "what<TAB>name in this package<TAB>folder".
planned=""
missing=""
# $1: what it is, $2: the name in this package, $3: the folder it goes into.
offer() {
  if [ -e "$here/$2" ]; then
    planned="$planned$1$tab$2$tab$3
"
  else
    missing="$missing $1"
  fi
}

offer VST3 TORVA.vst3 "$vst3_dir"
offer VST2 TORVA.so "$vst2_dir"
offer CLAP TORVA.clap "$clap_dir"
offer LV2 TORVA.lv2 "$lv2_dir"
offer torva-render bin/torva-render "$bin_dir"
offer torva-snapshot bin/torva-snapshot "$bin_dir"
offer torva-render.1 man/torva-render.1 "$man_dir"
offer torva-snapshot.1 man/torva-snapshot.1 "$man_dir"

# How to get write access to folder $1, for this kind of install.
write_access_advice() {
  if [ "$scope" = system ] && [ "$(id -u)" -ne 0 ]; then
    echo "installing for everyone needs root: sudo ./install.sh --system"
  elif [ "$(id -u)" -eq 0 ]; then
    echo "it may be on a read-only file system"
  elif [ "$(stat -c %u -- "$1")" = "$(id -u)" ]; then
    echo "it is yours: chmod u+w '$1' gives you write access"
  else
    echo "it belongs to $(stat -c %U -- "$1"); take it over with: sudo chown $(id -un) '$1'"
  fi
}

# Stops before anything is copied unless folder $1 exists as a writable
# folder, or can be created in the nearest folder above it that exists; and
# unless an earlier copy $2 (when given) can be replaced.
check_destination() {
  d=$1
  while [ ! -e "$d" ] && [ ! -L "$d" ]; do d=$(dirname -- "$d"); done
  if [ ! -d "$d" ]; then
    echo "install.sh: $d is not a folder, but $1 must go there: nothing was installed. Move $d away and run install.sh again." >&2
    exit 1
  fi
  if [ ! -w "$d" ] || [ ! -x "$d" ]; then
    echo "install.sh: cannot write into $d: nothing was installed; $(write_access_advice "$d")." >&2
    exit 1
  fi
  [ -n "${2:-}" ] && [ -d "$2" ] || return 0
  # Replacing a bundle empties every folder in it.
  stuck=$(find "$2" -type d | while IFS= read -r sub; do
    { [ -w "$sub" ] && [ -x "$sub" ]; } || [ -z "$(ls -A -- "$sub" 2>/dev/null)" ] ||
      { printf '%s\n' "$sub"; break; }
  done)
  if [ -n "$stuck" ]; then
    echo "install.sh: cannot replace $2 (no write access to $stuck): nothing was installed; $(write_access_advice "$stuck")." >&2
    exit 1
  fi
}

while IFS=$tab read -r what name dir; do
  if [ -n "$what" ]; then check_destination "$dir" "$dir/$(basename "$name")"; fi
done <<LIST
$planned
LIST
check_destination "$record_dir"

new_record=$(mktemp "${TMPDIR:-/tmp}/torva-install.XXXXXX")
trap 'rm -f "$new_record"' EXIT
# What an earlier install put in place stays on the list (folders it created,
# a format this package lacks), so that one uninstall removes both.
if [ -f "$record" ]; then
  cat -- "$record" >>"$new_record"
fi

# Writes the list as it stands, whole or not at all (once its folder exists).
save_record() {
  [ -d "$record_dir" ] || return 0
  cp -- "$new_record" "$record.new" && chmod 644 "$record.new" && mv -f -- "$record.new" "$record"
}

# An install that stops after copying something keeps the list of what it
# placed, and says so.
stop() {
  echo "install.sh: $*" >&2
  if save_record && [ -s "$record" ]; then
    echo "install.sh: what was put in place is listed in $record; './install.sh$([ "$scope" = system ] && printf ' --system') --uninstall' removes it" >&2
  fi
  exit 1
}

# Creates $1 and the missing folders above it, listing each one created.
make_dir() {
  [ -d "$1" ] && return 0
  make_dir "$(dirname -- "$1")"
  mkdir -- "$1" 2>/dev/null || stop "cannot create $1"
  grep -qxF "dir	$1" "$new_record" || printf 'dir\t%s\n' "$1" >>"$new_record"
}

# Puts $1 (a file or a bundle folder of this package) into folder $2 under
# its own name, replacing what is there; says whether anything changed.
place() {
  src=$here/$1
  dest=$2/$(basename "$1")
  kind="file"
  [ -d "$src" ] && kind=bundle
  make_dir "$2"
  if [ -e "$dest" ] && diff -r -q -- "$src" "$dest" >/dev/null 2>&1; then
    say "unchanged $dest"
  else
    # Copied beside the old one and renamed over it, so a host never sees
    # half a module.
    tmp=$2/.$(basename "$1").torva-new
    rm -rf -- "$tmp"
    if ! cp -R -- "$src" "$tmp" 2>/dev/null || ! chmod -R u+rwX,go+rX,go-w -- "$tmp"; then
      rm -rf -- "$tmp"
      stop "cannot copy $src into $2"
    fi
    if [ -e "$dest" ] || [ -L "$dest" ]; then
      rm -rf -- "$dest" 2>/dev/null || stop "cannot remove the earlier $dest"
      mv -- "$tmp" "$dest" || stop "cannot put $dest in place"
      say "replaced $dest"
    else
      mv -- "$tmp" "$dest" || stop "cannot put $dest in place"
      say "installed $dest"
    fi
  fi
  grep -qxF "$kind	$dest" "$new_record" || printf '%s\t%s\n' "$kind" "$dest" >>"$new_record"
  save_record || stop "cannot write the list of installed files, $record"
}

make_dir "$record_dir"
save_record || stop "cannot write the list of installed files, $record"
while IFS=$tab read -r what name dir; do
  if [ -n "$what" ]; then place "$name" "$dir"; fi
done <<LIST
$planned
LIST
[ -n "$missing" ] && say "not in this package:$missing"
say "TORVA installed ($scope); './install.sh$([ "$scope" = system ] && printf ' --system') --uninstall' removes it"
