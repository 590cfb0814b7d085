#!/usr/bin/env bash
# Makes the Debian package vantoro_VERSION_amd64.deb: ./package.sh [FOLDER]
# Installs what is missing, builds build/ as ./run.sh does, and packs it with CPack into FOLDER
# (this folder when none is given). Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")"
out=$(realpath -m "${1:-.}")
scripts/install-deps.sh
scripts/build.sh build
if grep -q '^VANTORO_SANITIZE:BOOL=ON' build/CMakeCache.txt; then
    echo "package.sh: build/ is configured with VANTORO_SANITIZE=ON; such a build is not shipped" >&2
    exit 1
fi
staging=$PWD/build/package
rm -rf "$staging"
if ! (cd build && cpack -G DEB -B "$staging" >cpack.log 2>&1); then
    cat build/cpack.log
    exit 1
fi
mkdir -p "$out"
for deb in "$staging"/vantoro_*.deb; do
    mv "$deb" "$out/"
    echo "$out/$(basename "$deb")"
done
