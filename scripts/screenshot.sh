#!/usr/bin/env bash
# Runs ./run on a virtual X display and saves screenshots of the whole screen:
# scripts/screenshot.sh OUT.png [SECONDS] [KEYS...]
# waits SECONDS (default 12) after the start, takes OUT.png, then for each
# further argument types it into the client (xdotool syntax: "6 1 Return",
# "F6") and takes OUT-1.png, OUT-2.png, ... two seconds later. An argument that
# starts with "@" is handed to xdotool as a whole command instead
# ("@mousemove 100 340 click 1", "@mousemove 300 200 click 3").
# SCREEN_SIZE=WxH sets the virtual screen (1280x1024 by default).
# WINDOW_MANAGER=icewm runs that window manager on the display first.
# DEMO_USER=name logs in a ten-level subscriber, DEMO_TIME=HHMMSS sets the
# simulated clock at start, DEMO_OFFER_VERSION=3.10 has the server offer a new
# version after the login (see ./run).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A failing step says which it was.
trap 'echo "screenshot.sh: line $LINENO: \"$BASH_COMMAND\" failed (status $?)" >&2' ERR
out="${1:?usage: screenshot.sh OUT.png [SECONDS] [KEYS...]}"
wait_s="${2:-12}"
shift $(( $# >= 2 ? 2 : 1 ))
# Xvfb picks a free display itself and writes its number to the pipe, so two
# runs at once never share one screen.
displayfd="$(mktemp "${TMPDIR:-/tmp}/tvork-display.XXXXXX")"
Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1280x1024}x24" 3>"$displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$displayfd" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start." >&2; exit 1; }
  sleep 0.1
done
[ -s "$displayfd" ] || { echo "Xvfb did not report its display." >&2; exit 1; }
display=":$(head -n1 "$displayfd" | tr -dc 0-9)"
rm -f "$displayfd"
export DISPLAY="$display"
wm_pid=""
if [ -n "${WINDOW_MANAGER:-}" ]; then
  "$WINDOW_MANAGER" >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi
export DEMO_DIR="${DEMO_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tvork-shot.XXXXXX")}"
# A private runtime folder: the single-instance lock lives there, so several
# screenshot runs (and a running client) do not refuse each other.
XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tvork-rt.XXXXXX")"
export XDG_RUNTIME_DIR
"$here/run" >"${out%.png}-run.log" 2>&1 &
run_pid=$!
trap 'kill "$run_pid" 2>/dev/null || true; wait "$run_pid" 2>/dev/null || true; [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
sleep "$wait_s"
import -window root "$out"
n=0
for keys in "$@"; do
  n=$((n + 1))
  if command -v xdotool >/dev/null; then
    if [ "${keys#@}" != "$keys" ]; then
      # shellcheck disable=SC2086
      xdotool ${keys#@}
    else
      # shellcheck disable=SC2086
      xdotool key --delay 150 $keys
    fi
  fi
  sleep 2
  import -window root "${out%.png}-$n.png"
done
echo "saved $out"
