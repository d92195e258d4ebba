#!/usr/bin/env bash
# Runs one command against a private virtual X display, for the GUI test programs (CI has no
# display). Any number of these may run side by side, as ctest --parallel does: each Xvfb takes
# a random high display number, and the X server's own lock file makes a taken number fail at
# once, so the next one is tried.
#
# High numbers, because a JUCE plug-in without DISPLAY falls back to :0: a test server there
# would be picked up by the headless DAW test and vanish under it.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

fifo_dir=$(mktemp -d)
xvfb_pid=""
cleanup()
{
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$fifo_dir"
}
trap cleanup EXIT

display=""
for attempt in $(seq 1 30); do
    candidate=$(( 100 + RANDOM % 900 ))
    fifo="$fifo_dir/ready-$attempt"
    mkfifo "$fifo"

    # -displayfd writes the number once the server accepts connections; a server that can't
    # take the number exits, which closes the pipe without writing.
    Xvfb ":$candidate" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!

    if read -r -t 20 display <"$fifo" && [ -n "$display" ]; then
        break
    fi

    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    display=""
done

if [ -z "$display" ]; then
    echo "run-with-xvfb: no virtual display could be started" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
