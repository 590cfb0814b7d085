#!/bin/sh
# Stands in for a program in tests. Each run records its arguments, one per line, in a file of
# its own next to it, "$0.run-N" with N counting the runs from 1, the launch variables it was
# given in "$0.run-N.env", and then makes "$0.run-N.done" to say that the record is complete. It prints "$0.output" when there is one and exits with
# the number in "$0.exit", or 0. Only shell built-ins: a test may leave nothing else on PATH.
n=1
set -C
until true 2>/dev/null >"$0.run-$n"; do
    [ -e "$0.run-$n" ] || exit 126
    n=$((n + 1))
done
set +C
for argument in "$@"; do printf '%s\n' "$argument"; done >"$0.run-$n"
# The launch variables by which a desktop lets a started program take the focus.
for name in DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN; do
    eval "set=\${$name+set} value=\${$name-}"
    [ "$set" = set ] && printf '%s=%s\n' "$name" "$value"
done >"$0.run-$n.env"
true >"$0.run-$n.done"
if [ -f "$0.output" ]; then
    while IFS= read -r line; do printf '%s\n' "$line"; done <"$0.output"
fi
code=0
[ -f "$0.exit" ] && read -r code <"$0.exit"
exit "$code"
