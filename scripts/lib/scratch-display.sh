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
# within 10 seconds (its output is then in $work/xvfb.log).
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || return 1
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}
