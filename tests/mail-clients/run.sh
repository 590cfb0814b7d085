#!/usr/bin/env bash
# Send by e-mail against real mail programs from Debian: installs them (as root, or through
# sudo) with Xvfb and the tools that drive the window, builds Vantoro when build/ has none, and
# runs drive.py, which prints a table per mail program and the measured times.
#
#   tests/mail-clients/run.sh [claws] [thunderbird] [evolution] [sylpheed] [geary] [kmail]
#                                                                       (default: all six)
#
# Exit status: 0 when every cell passed, 1 when one failed, 77 when no mail program could run.
#
# Runs on Debian 12 and 13, also inside a chroot (as scripts/check-debian13.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/../.."

# WebKitGTK's sandbox (bubblewrap, for Evolution and Geary) fails when / is not a mount point,
# as in a chroot. Then the run goes on in a private mount namespace whose root is a bind mount:
# a recursive bind of / onto a folder of the /run mount, made private first so that nothing
# reaches the outer system, and chroot into it. Outside root, or without a /run mount, do it
# yourself: unshare -m sh -c 'mount --rbind ROOT ROOT && chroot ROOT ...'.
if ! mountpoint -q / && [ "$(id -u)" -eq 0 ] && mountpoint -q /run; then
    exec unshare -m --propagation unchanged /bin/bash -c '
        set -e
        mount --make-rprivate /run
        bound=$(mktemp -d /run/vantoro-root.XXXXXX)
        mount --rbind / "$bound"
        status=0
        chroot "$bound" /bin/bash -c "cd \"\$1\" && shift && exec \"\$@\"" - "$PWD" "$@" ||
            status=$?
        umount -R "$bound"
        rmdir "$bound"
        exit $status' - "$PWD/tests/mail-clients/run.sh" "$@"
fi

# The packages of each mail program, and what drives them.
declare -A client_packages=(
    [claws]=claws-mail [thunderbird]=thunderbird [evolution]=evolution
    [sylpheed]=sylpheed [geary]="geary dovecot-imapd gnome-keyring libsecret-tools"
    [kmail]="kmail akonadi-backend-mysql")
packages=(dbus-daemon xvfb xdotool x11-apps imagemagick python3 xdg-utils)
for client in "${@:-claws thunderbird evolution sylpheed geary kmail}"; do
    for word in $client; do
        [ -n "${client_packages[$word]:-}" ] || { echo "unknown mail program: $word" >&2; exit 2; }
        read -ra more <<<"${client_packages[$word]}"
        packages+=("${more[@]}")
    done
done
scripts/install-deps.sh "${packages[@]}"

[ -x build/src/vantoro ] || scripts/build.sh build
exec /usr/bin/python3 tests/mail-clients/drive.py build/src/vantoro tests/corpus/baseline.jpg "$@"
