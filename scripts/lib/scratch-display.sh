# Sourced by the scripts that start Vantoro on a display of their own.
# Gives them a scratch folder $work, removed on exit together with what they started
# (the program's pid in $app, Xvfb's in $xvfb), and start_xvfb, which starts Xvfb on a free
# display number and exports DISPLAY.

work=$(mktemp -d)
xvfb=
app=
# Stops what is still running; the program may have ended by itself.
scratch_cleanup() {
    for pid in $app $xvfb; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap scratch_cleanup EXIT

# Starts Xvfb 1280x800 on a free display and exports DISPLAY; returns 1 when it does not start
# (its output is then in $work/xvfb.log). The tests' desktop helper starts it, and writes the
# display's number into the pipe once the server takes connections.
start_xvfb() {
    mkfifo "$work/display"
    python3 "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/desktop_session.py" xvfb 1280x800 \
        >"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    local number
    read -r number <"$work/display" || return 1
    DISPLAY=:$number
    export DISPLAY
}
