#!/bin/sh
# Installs the TORVA plug-ins (and tools) from this folder, or removes them.
#
#   ./install.sh                 for you: ~/.vst3 ~/.lxvst ~/.clap ~/.lv2, tools in ~/.local/bin
#   ./install.sh --system        for everyone: /usr/local/lib/{vst3,lxvst,clap,lv2}, /usr/local/bin
#   ./install.sh --uninstall     removes what the same kind of install put in place
#
# Each install records what it put in place (and which folders it created)
# in a list beside it; --uninstall removes exactly what that list names.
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
      sed -n '2,12s/^# \{0,1\}//p' "$0"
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

# --- uninstall ----------------------------------------------------------------

if [ "$action" = uninstall ]; then
  if [ ! -f "$record" ]; then
    say "TORVA is not installed ($scope): nothing to remove"
    exit 0
  fi
  # Files and bundles first, then the list itself, then the folders the
  # install created (the list's own among them), deepest first; a folder
  # that holds anything else stays.
  entries=$(cat -- "$record")
  printf '%s\n' "$entries" | while IFS='	' read -r kind path; do
    case $kind in
      file | bundle)
        if [ -e "$path" ] || [ -L "$path" ]; then
          rm -rf -- "$path"
          say "removed $path"
        fi
        ;;
    esac
  done
  rm -f -- "$record"
  printf '%s\n' "$entries" | sed -n 's/^dir	//p' | sort -r | while IFS= read -r path; do
    if [ -d "$path" ] && rmdir -- "$path" 2>/dev/null; then
      say "removed folder $path"
    fi
  done
  say "TORVA uninstalled ($scope)"
  exit 0
fi

# --- install ------------------------------------------------------------------

new_record=$(mktemp "${TMPDIR:-/tmp}/torva-install.XXXXXX")
trap 'rm -f "$new_record"' EXIT
# What an earlier install put in place stays on the list (folders it created,
# a format this package lacks), so that one uninstall removes both.
if [ -f "$record" ]; then
  cat -- "$record" >>"$new_record"
fi

# Creates $1 and the missing folders above it, listing each one created.
make_dir() {
  [ -d "$1" ] && return 0
  make_dir "$(dirname "$1")"
  if ! mkdir -- "$1" 2>/dev/null; then
    echo "install.sh: cannot create $1 (for everyone, run as root with --system)" >&2
    exit 1
  fi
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
    if ! cp -R -- "$src" "$tmp" 2>/dev/null; then
      rm -rf -- "$tmp"
      echo "install.sh: cannot write into $2 (for everyone, run as root with --system)" >&2
      exit 1
    fi
    chmod -R u+rwX,go+rX,go-w -- "$tmp"
    if [ -e "$dest" ]; then
      rm -rf -- "$dest"
      mv -- "$tmp" "$dest"
      say "replaced $dest"
    else
      mv -- "$tmp" "$dest"
      say "installed $dest"
    fi
  fi
  grep -qxF "$kind	$dest" "$new_record" || printf '%s\t%s\n' "$kind" "$dest" >>"$new_record"
}

missing=""
# $1: what it is, $2: the name in this package, $3: the folder it goes into.
offer() {
  if [ -e "$here/$2" ]; then
    place "$2" "$3"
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

make_dir "$record_dir"
cp -- "$new_record" "$record"
chmod 644 "$record"
[ -n "$missing" ] && say "not in this package:$missing"
say "TORVA installed ($scope); './install.sh$([ "$scope" = system ] && printf ' --system') --uninstall' removes it"
