#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need,
# and only those that are missing. Run as root or through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # the X event structures the program reads when another client destroys its window;
  # XKB, asked to send a held key as presses alone
  libxcb1-dev libxcb-xkb-dev
  # the start-up's questions to the D-Bus buses, at any address form
  libdbus-1-dev
  qt6-base-dev qt6-base-dev-tools
  # Qt's own texts in Russian
  qt6-translations-l10n
  # fonts the table and the dialogs ask for by name, all with Cyrillic
  fontconfig fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  # tests that drive the real program in a real X window
  xvfb xauth xdotool x11-utils x11-apps imagemagick openbox
  # the session-bus checks: a private bus, and the launcher a missing bus would start
  dbus-daemon dbus-bin dbus-x11
  # the winning-deal test starts the program at a chosen second
  faketime
  # the screen-reader test: a session bus, the AT-SPI bus read from
  # Debian's python, and Orca speaking through speech-dispatcher
  dbus at-spi2-core python3-pyatspi orca speech-dispatcher
  # benchmarks (./bench.sh): the screen poller and the in-process timings
  libx11-dev libxdamage-dev libbenchmark-dev
  # desktop integration checks and the Debian package
  desktop-file-utils appstream dpkg-dev file binutils libxml2-utils
  lintian man-db
  # Qt's native Wayland platform; the compositors that test it: weston
  # headless for the pictures, sway inside Xvfb for play with a pointer
  qt6-wayland weston sway jq
  # the end of a Wayland game checked for reads of freed memory
  valgrind
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
