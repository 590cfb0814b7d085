#!/usr/bin/env bash
# Runs the project's own test command in a fresh Debian 13 (trixie) root made with debootstrap:
# a clean clone of this checkout's HEAD, the project's install step, both builds, the whole
# suite with the end-to-end tests, and the package check.
#
#   scripts/check-debian13.sh [--keep DIR] [--log FILE] [--mirror URL]
#
# --keep DIR  makes the root in DIR and leaves it there; a later run with the same DIR reuses it
#             (the packages stay installed, the clone is made afresh).
# --log FILE  writes everything the run prints to FILE as well.
# --mirror    the Debian mirror (default http://deb.debian.org/debian, as a new Debian system
#             has; apt checks the signatures).
# Needs root, the right to mount and a way to the mirror; without them it says why and exits 77
# (skipped). Took about 6 minutes on 2 cores.
set -euo pipefail
cd "$(dirname "$0")/.."

keep=
log=
mirror=http://deb.debian.org/debian
while [ $# -gt 0 ]; do
    case $1 in
    --keep) keep=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --mirror) mirror=$2; shift 2 ;;
    *) echo "usage: $0 [--keep DIR] [--log FILE] [--mirror URL]" >&2; exit 2 ;;
    esac
done
skip() {
    echo "check-debian13.sh: skipped: $*" >&2
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it needs root (debootstrap, mount and chroot)"
probe=$(mktemp -d)
if ! mount -t tmpfs tmpfs "$probe" 2>/dev/null; then
    rmdir "$probe"
    skip "this system does not let root mount file systems (a container without the right?)"
fi
umount "$probe"
rmdir "$probe"
command -v debootstrap >/dev/null || scripts/install-deps.sh debootstrap
if [ -n "$log" ]; then
    exec > >(tee "$log") 2>&1
fi

if [ -n "$keep" ]; then
    root=$(realpath -m "$keep")
    mkdir -p "$root"
else
    root=$(mktemp -d /var/tmp/vantoro-debian13.XXXXXX)
fi
# The root's own folder is the system's /: users other than root (apt's _apt, the tests' nobody)
# must get through it, and mktemp makes it private.
chmod 755 "$root"

# One run per root at a time: two would share its mounts.
exec 9>"$root.lock"
flock -n 9 || { echo "check-debian13.sh: another run uses $root" >&2; exit 1; }

mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    [ -z "$keep" ] && rm -rf --one-file-system "$root" "$root.debootstrap.log"
    rm -f "$root.lock"
}
trap cleanup EXIT

if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "Making a Debian 13 root in $root"
    debootstrap --variant=minbase --include=git,ca-certificates,sudo trixie "$root" "$mirror" \
        >"$root.debootstrap.log" 2>&1 || {
        tail -20 "$root.debootstrap.log"
        skip "debootstrap could not make the root from $mirror (above)"
    }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "deb $mirror trixie main" >"$root/etc/apt/sources.list"

# Mounts into the root (mount_at PATH MOUNT-ARGUMENTS...) and remembers it for the clean-up.
mount_at() {
    local target=$root$1
    shift
    mount "$@" "$target"
    mounted+=("$target")
}
mount_at /proc -t proc proc
mount_at /sys -t sysfs sysfs
mount_at /dev --bind /dev
mount_at /dev/pts -t devpts -o newinstance,ptmxmode=0666 devpts
mount_at /dev/shm -t tmpfs tmpfs
mount_at /run -t tmpfs tmpfs

rm -rf "$root/src/vantoro"
mkdir -p "$root/src"
git clone -q "$PWD" "$root/src/vantoro"
git -C "$root/src/vantoro" checkout -q "$(git rev-parse HEAD)"

echo "Debian $(cat "$root/etc/debian_version") in $root: ./test.sh from a clean clone of $(git rev-parse --short HEAD)"
start=$(date +%s)
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    bash -c 'cd /src/vantoro && ./test.sh </dev/null'
echo "check-debian13.sh: ./test.sh passed on Debian $(cat "$root/etc/debian_version") in $(($(date +%s) - start)) s"
