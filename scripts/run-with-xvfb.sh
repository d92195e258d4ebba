#!/usr/bin/env bash
# Runs one command against a private virtual X display, for the GUI test programs (CI has no
# display). Each run takes its own display number well above :0, so any number of these can run
# side by side, as ctest --parallel does. Never :0: a JUCE program without DISPLAY falls back to
# ":0.0", so a display-free test running at the same time would attach to ours and crash when
# it closes.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT

display=""
for attempt in $(seq 1 50); do
    candidate=$(( 100 + (RANDOM % 800) ))
    [ -e "/tmp/.X${candidate}-lock" ] && continue

    Xvfb ":$candidate" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!

    # Ready when its socket appears; gone when another run took the number first.
    for wait_step in $(seq 1 200); do
        if [ -S "/tmp/.X11-unix/X${candidate}" ]; then
            display="$candidate"
            break 2
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done

    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done

[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$display" "$@"
