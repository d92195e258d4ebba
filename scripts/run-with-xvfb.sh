#!/usr/bin/env bash
# Runs one command against a private virtual X display, for the GUI test programs (CI has no
# display). Each run takes a free display number of its own, so any number of these can run
# side by side, as ctest --parallel does.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"

# Not Xvfb's own first free number: that is often :0, and programs without a DISPLAY (JUCE
# plug-ins inside the headless Ardour test) fall back to :0 and die when this server goes away.
# A random high number, tried again if another server has it.
display=""
for _ in $(seq 1 20); do
    number=$(( 100 + RANDOM % 30000 ))
    Xvfb ":$number" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    if read -r -t 20 display <"$fifo_dir/display"; then
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    display=""
done

[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$fifo_dir"' EXIT

DISPLAY=":$display" "$@"
