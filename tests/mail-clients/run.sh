#!/usr/bin/env bash
# Send by e-mail against real mail programs from Debian: installs them (as root, or through
# sudo) with Xvfb and the tools that drive the window, builds Vantoro when build/ has none, and
# runs drive.py, which prints a table per mail program and the measured times.
#
#   tests/mail-clients/run.sh [claws] [thunderbird] [evolution] [sylpheed]   (default: all four)
#
# Exit status: 0 when every cell passed, 1 when one failed, 77 when no mail program could run.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(thunderbird claws-mail sylpheed evolution dbus-daemon xvfb xdotool x11-apps imagemagick
    python3 xdg-utils)
scripts/install-deps.sh "${packages[@]}"

[ -x build/src/vantoro ] || scripts/build.sh build
exec /usr/bin/python3 tests/mail-clients/drive.py build/src/vantoro tests/corpus/baseline.jpg "$@"
