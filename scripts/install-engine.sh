#!/usr/bin/env bash
# install-engine.sh BUILD_DIR DEST_VST3_FOLDER [--bundle]
# Installs the built stand-in sound engine (BUILD_DIR/engine/Halvo2.vst3)
# into a VST3 folder, as the single file DEST/Halvo2.vst3 or, with --bundle,
# as the bundle DEST/Halvo2.vst3/Contents/<arch>/<library>. A Windows module
# goes to x86_64-win/Halvo2.vst3, a native one to x86_64-linux/Halvo2.so
# (told apart by the file's first bytes). Whatever stood at DEST/Halvo2.vst3
# before is replaced.
set -euo pipefail

usage() { echo "usage: install-engine.sh BUILD_DIR DEST_VST3_FOLDER [--bundle]" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
build=$1
dest=$2
bundle=no
if [ $# -eq 3 ]; then
  [ "$3" = --bundle ] || usage
  bundle=yes
fi

module="$build/engine/Halvo2.vst3"
if [ ! -f "$module" ]; then
  echo "install-engine: no built module at $module (build the halvo2_vst3 target first)" >&2
  exit 1
fi

case "$(head -c 4 "$module" | od -An -tx1 | tr -d ' \n')" in
  4d5a*)    arch=x86_64-win;   library=Halvo2.vst3 ;; # "MZ": a Windows DLL
  7f454c46) arch=x86_64-linux; library=Halvo2.so ;;   # ELF: a native shared object
  *) echo "install-engine: $module is neither a Windows DLL nor an ELF shared object" >&2; exit 1 ;;
esac

mkdir -p "$dest"
target="$dest/Halvo2.vst3"
rm -rf "$target"
if [ "$bundle" = yes ]; then
  mkdir -p "$target/Contents/$arch"
  cp "$module" "$target/Contents/$arch/$library"
  echo "install-engine: bundle $target (Contents/$arch/$library)"
else
  cp "$module" "$target"
  echo "install-engine: file $target"
fi
