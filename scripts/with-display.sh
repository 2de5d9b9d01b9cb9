#!/usr/bin/env bash
# Runs a command on a display of its own: a 24-bit Xvfb screen with openbox, a click-to-focus
# window manager, as on users' desktops. Xvfb picks a free display number itself (-displayfd),
# so several runs can share the machine.
set -euo pipefail

tmp=$(mktemp -d)
xvfb="" wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2> /dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$tmp/display" > "$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

DISPLAY=$DISPLAY openbox --sm-disable --startup "touch $tmp/ready" > "$tmp/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do [ -e "$tmp/ready" ] && break; sleep 0.1; done
[ -e "$tmp/ready" ] || { cat "$tmp/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }

rc=0
"$@" || rc=$?
exit "$rc"
