#!/bin/sh
# Runs one end-to-end case inside a desktop session with Debian's Python, which has pyatspi,
# python3-dbus and GTK's bindings: run-session-case.sh PROGRAM CASE
if [ ! -x /usr/bin/python3 ]; then
    echo "SKIPPED: /usr/bin/python3 is not installed (package python3)"
    exit 77
fi
exec /usr/bin/python3 "${0%/*}/desktop_e2e.py" "$@"
