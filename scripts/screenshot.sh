#!/usr/bin/env bash
# Runs ./run on a virtual X display and saves screenshots of the whole screen:
# scripts/screenshot.sh OUT.png [SECONDS] [KEYS...]
# waits SECONDS (default 12) after the start, takes OUT.png, then for each
# further argument types it into the client (xdotool syntax: "6 1 Return",
# "F6") and takes OUT-1.png, OUT-2.png, ... two seconds later. An argument that
# starts with "@" is handed to xdotool as a whole command instead
# ("@mousemove 100 340 click 1", "@mousemove 300 200 click 3").
# DEMO_USER=name logs in a ten-level subscriber, DEMO_TIME=HHMMSS sets the
# simulated clock at start, DEMO_OFFER_VERSION=3.10 has the server offer a new
# version after the login, DEMO_SIM_ARGS adds simulator options ("--push-ms 30")
# (see ./run).
# SCREEN=WIDTHxHEIGHT sets the screen size (default 1280x1024); WM=icewm runs
# that window manager (with its task bar) on the display before the client,
# as a desktop has one; without WM no window manager runs. NOTRAY=1 turns the
# window manager's notification area off (a desktop without a tray).
# SHOT_SIZE and SCREEN_SIZE are other names of SCREEN, SHOT_WM and WINDOW_MANAGER of WM.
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
screen="${SCREEN:-${SHOT_SIZE:-${SCREEN_SIZE:-1280x1024}}}"
case "$screen" in
  [0-9]*x[0-9]*) ;;
  *) echo "SCREEN must be WIDTHxHEIGHT, not \"$screen\"." >&2; exit 1 ;;
esac
Xvfb -displayfd 3 -screen 0 "${screen}x24" 3>"$displayfd" >/dev/null 2>&1 &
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
export DEMO_DIR="${DEMO_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tvork-shot.XXXXXX")}"
# A private runtime folder, so several screenshot runs (and a running client)
# never share one (each run has its own application folder, where the
# single-instance lock lives).
XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tvork-rt.XXXXXX")"
export XDG_RUNTIME_DIR
wm_pid=""
WM="${WM:-${SHOT_WM:-${WINDOW_MANAGER:-}}}"
if [ -n "$WM" ]; then
  command -v "$WM" >/dev/null || { echo "window manager $WM not found (scripts/ensure-deps.sh installs icewm)." >&2; exit 1; }
  # The window manager's own settings folder, so that a run never reads or
  # writes the user's.
  ICEWM_PRIVCFG="$(mktemp -d "${TMPDIR:-/tmp}/tvork-wm.XXXXXX")"
  export ICEWM_PRIVCFG
  : >"$ICEWM_PRIVCFG/preferences"
  [ "${NOTRAY:-0}" = 1 ] && echo "TaskBarEnableSystemTray=0" >>"$ICEWM_PRIVCFG/preferences"
  # Title bars and task bar buttons in a font that has the Chinese
  # characters, as a Chinese desktop sets them: icewm's own font has none
  # and would show a dialog's caption with its Chinese left out.
  cjk_font="$(fc-list :lang=zh family 2>/dev/null | sed 's/,.*//' | sort | grep -m1 -i 'hei\|sans' || true)"
  if [ -n "$cjk_font" ]; then
    for key in TitleFontNameXft MenuFontNameXft StatusFontNameXft NormalTaskBarFontNameXft \
               ActiveTaskBarFontNameXft ToolTipFontNameXft; do
      echo "$key=\"$cjk_font:size=12\"" >>"$ICEWM_PRIVCFG/preferences"
    done
  fi
  "$WM" >"${out%.png}-wm.log" 2>&1 &
  wm_pid=$!
  # It is ready once it has put its check window on the root window.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm_pid" 2>/dev/null || { echo "$WM did not start (see ${out%.png}-wm.log)." >&2; exit 1; }
    sleep 0.1
  done
fi
trap 'kill $wm_pid "$xvfb_pid" 2>/dev/null || true' EXIT
"$here/run" >"${out%.png}-run.log" 2>&1 &
run_pid=$!
trap 'kill "$run_pid" 2>/dev/null || true; wait "$run_pid" 2>/dev/null || true; kill $wm_pid "$xvfb_pid" 2>/dev/null || true' EXIT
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
