#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice:
# in the normal build (build/) and under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/).
# Between the two, the Debian package made from build/ is built and checked. Last, all of this
# runs again in a fresh Debian 13 root (scripts/check-debian13.sh), unless this is Debian 13.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$jobs")
scripts/check-package.sh

scripts/build.sh build-asan -DVANTORO_SANITIZE=ON
# The code under test checks every allocation it asks for, so huge requests fail softly.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && ctest --output-on-failure --parallel "$jobs")

# Debian 13 from a fresh root: about 6 minutes more. Inside that root this is Debian 13 already.
# Skipped, saying why, where root may not mount or the mirror cannot be reached.
if ! grep -q '^13\.' /etc/debian_version 2>/dev/null; then
    status=0
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS scripts/check-debian13.sh || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
fi
