#!/bin/sh
# Runs one end-to-end case with Debian's Python, which has pyatspi: run-case.sh PROGRAM CASE
if [ ! -x /usr/bin/python3 ]; then
    echo "SKIPPED: /usr/bin/python3 is not installed (package python3)"
    exit 77
fi
exec /usr/bin/python3 "${0%/*}/vantoro_e2e.py" "$@"
