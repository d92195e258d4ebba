#!/usr/bin/env bash
# Runs one command against a private virtual X display, for the GUI test programs (CI has no
# display). Xvfb picks a free display number itself (-displayfd), so any number of these can
# run side by side, as ctest --parallel does.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$fifo_dir"' EXIT

read -r -t 20 display <"$fifo_dir/display" || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$display" "$@"
