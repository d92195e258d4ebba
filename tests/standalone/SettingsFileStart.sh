#!/usr/bin/env bash
# Starts the real Standalone app against crafted settings files, each in a throw-away home, and
# checks that it opens its window every time: a damaged file is set aside (renamed with
# ".damaged") and the app says so once, a good one is kept. Needs an X display
# (scripts/run-with-xvfb.sh) and xwininfo.
set -uo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Window names on the display, one per line.
windows() { xwininfo -root -tree 2>/dev/null | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/\1/p'; }

# start CASE: runs the app in $work/CASE until its main window shows (or 20 s pass), then
# records whether the notice was up and stops it.
start()
{
    local home=$work/$1
    HOME=$home XDG_CONFIG_HOME=$home/.config "$app" >"$home/log" 2>&1 &
    local pid=$!
    shown=no notice=no alive=no
    for _ in $(seq 1 100); do
        if windows | grep -qx "Thrumwell"; then
            shown=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    sleep 1 # the notice opens right after the window
    windows | grep -qx "Thrumwell settings" && notice=yes
    kill -0 "$pid" 2>/dev/null && alive=yes
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

fail() { echo "FAIL $1: $2"; sed 's/^/    /' "$work/$1/log"; failures=$((failures + 1)); }

check_damaged()
{
    local name=$1 settings=$work/$1/.config/Thrumwell.settings
    start "$name"
    [ "$shown" = yes ] && [ "$alive" = yes ] || { fail "$name" "the window did not come up"; return; }
    [ "$notice" = yes ] || fail "$name" "no notice about the damaged file"
    [ -e "$settings.damaged" ] || [ -L "$settings.damaged" ] || fail "$name" "the file was not set aside"
    [ -e "$settings" ] && fail "$name" "the damaged file is still in place"
    echo "ok   $name"
}

prepare() { mkdir -p "$work/$1/.config"; echo "$work/$1/.config/Thrumwell.settings"; }

f=$(prepare NegativeStateLength)
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="-1.AAAA"/>\n</PROPERTIES>\n' >"$f"
check_damaged NegativeStateLength

f=$(prepare DeepNesting)
python3 -c "import sys; n=300000; sys.stdout.write('<PROPERTIES>' + '<a>'*n + '</a>'*n + '</PROPERTIES>')" >"$f"
check_damaged DeepNesting

f=$(prepare InstructionAfterAnElement)
printf '<PROPERTIES><VALUE name="windowX" val="10"/><?x y?>text</PROPERTIES>\n' >"$f"
check_damaged InstructionAfterAnElement

f=$(prepare Fifo)
mkfifo "$f"
check_damaged Fifo

f=$(prepare Binary)
head -c 4096 /dev/urandom >"$f"
check_damaged Binary

# A good file stays, and no notice comes up.
f=$(prepare GoodFile)
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' >"$f"
start GoodFile
if [ "$shown" != yes ] || [ "$alive" != yes ]; then
    fail GoodFile "the window did not come up"
elif [ "$notice" = yes ] || [ -e "$f.damaged" ] || [ ! -f "$f" ]; then
    fail GoodFile "a good file was treated as damaged"
else
    echo "ok   GoodFile"
fi

exit $((failures > 0))
