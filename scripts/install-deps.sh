#!/usr/bin/env bash
# Installs the Debian packages that are missing, with apt-get as root or
# through sudo otherwise.
#
#   install-deps.sh        what building and running the editor need
#   install-deps.sh test   those and the tools of the checks: clang and its
#                          sanitizer runtime, the benchmark library, a virtual
#                          display and the accessibility bus, the formatter
#                          and the package checkers
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqscintilla2-qt6-dev
  # draws the editor's own SVG icon
  libqt6svg6
  # fetch, patch and build the editing component from its source package
  # (scripts/build-qscintilla.sh); the system's library above is the fallback
  curl patch qmake6
)
case "${1:-run}" in
  run) ;;
  test)
    packages+=(
      libbenchmark-dev clang libclang-rt-14-dev clang-format
      xvfb xauth fonts-dejavu-core
      # a session bus and the accessibility bus for the screen reader test
      dbus-daemon at-spi2-core
      lintian appstream desktop-file-utils man-db
      neovim
    )
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
