#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any packages named as arguments
# (scripts/install-deps.sh [PACKAGE ...]), only when some are missing.
# Quiet when everything is already there.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libjpeg62-turbo-dev libgtest-dev xvfb xdg-utils)
# Handing the focus to started programs: Qt's native handles (its private headers) and the
# Wayland client library with the xdg-activation protocol.
packages+=(qt6-base-private-dev libwayland-dev wayland-protocols)
# The end-to-end tests: a window manager, the session and accessibility buses, AT-SPI for Debian's
# Python, input events, window properties and screenshots.
packages+=(openbox dbus-daemon at-spi2-core python3-pyatspi xdotool x11-utils imagemagick)
# The Debian package and its checks (package.sh, scripts/check-package.sh); the smoke test shows
# the window through Qt's xcb plugin.
packages+=(dpkg-dev file lintian desktop-file-utils appstream qt6-qpa-plugins)
# The end-to-end tests under Wayland: Qt's Wayland plugin, GNOME's compositor and sway run
# headless, grim for sway's screenshots; numpy for the area average the pixel checks compare with.
packages+=(qt6-wayland mutter sway grim python3-numpy)
# The desktops' fonts the layout is checked at: GNOME's Cantarell and KDE's Noto Sans beside
# Debian's DejaVu Sans.
packages+=(fonts-dejavu-core fonts-cantarell fonts-noto-core)
# djpeg, the floor the picture benchmark measures against.
packages+=(libjpeg-turbo-progs)
# The end-to-end tests inside desktop sessions: GNOME Shell and KWin with their Xwayland, KIO's
# command line tool to start a desktop entry, KWin's window decorations, D-Bus, GTK (the
# stand-in mail program) and X11 (start-up messages) for Debian's Python. KDE's Frameworks
# tools carry their major version: 5 on Debian 12, 6 on Debian 13, whose KDE programs need no
# Qt 5 Wayland plugin.
packages+=(gnome-shell xwayland kwin-wayland kde-cli-tools kwin-style-breeze python3-dbus python3-gi
           gir1.2-gtk-3.0 python3-xlib)
if grep -q '^VERSION_ID="12"' /etc/os-release 2>/dev/null; then
    packages+=(libkf5service-bin qtwayland5)
else
    packages+=(libkf6service-bin)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
