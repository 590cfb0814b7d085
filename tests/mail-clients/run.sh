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
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ -x build/src/vantoro ] || scripts/build.sh build
exec /usr/bin/python3 tests/mail-clients/drive.py build/src/vantoro tests/corpus/baseline.jpg "$@"
