#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
need=()
# The graph: libchafa (needs glib for pkg-config), CUPS and libpng; its tests:
# a CUPS server, xterm under Xvfb driven by xdotool, ImageMagick's import;
# localedef and the locale sources for the program in another locale.
for pkg in cmake g++ make pkg-config libncurses-dev ncurses-bin libgtest-dev libgmock-dev libbenchmark-dev tmux clang \
  libclang-rt-14-dev libchafa-dev libglib2.0-dev libcups2-dev libpng-dev cups xterm xvfb xfonts-base xdotool \
  imagemagick python3 locales; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  echo "installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
