#!/usr/bin/env bash
# The program's processor use while nobody touches it, on a virtual X display:
# scripts/idle-cost.sh [SECONDS]
# starts ./run under Xvfb, waits for the start screen, then for each screen
# (the start screen, the quote list "61", a stock page "600000" over the start
# screen) lets it settle and reads the processor time of the client and of the
# browser engine's helper processes over SECONDS (default 20) from /proc. Prints
# the share of one core each took. Run by hand; asserts nothing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
span="${1:-20}"
settle="${SETTLE_SECONDS:-8}"
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
export DEMO_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tvork-idle.XXXXXX")"
export XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tvork-rt.XXXXXX")"
"$here/run" >/tmp/tvork-idle-run.log 2>&1 &
run_pid=$!
trap 'kill "$run_pid" 2>/dev/null || true; wait "$run_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT

# The client is the child of ./run that runs in the demo folder.
client=""
for _ in $(seq 1 600); do
  for p in $(pgrep -P "$run_pid" 2>/dev/null || true); do
    if [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$DEMO_DIR" ] && [ "$(basename "$(readlink "/proc/$p/exe" 2>/dev/null)")" = tvork ]; then
      client="$p"
    fi
  done
  [ -n "$client" ] && break
  sleep 0.5
done
[ -n "$client" ] || { echo "The client did not start (see /tmp/tvork-idle-run.log)." >&2; exit 1; }
hz="$(getconf CLK_TCK)"

# Clock ticks of user and system time of one process, all its threads.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The client's descendants: the browser engine's zygote, renderer and GPU processes.
descendants() {
  local queue=("$1") out=() p c
  while [ "${#queue[@]}" -gt 0 ]; do
    p="${queue[0]}"; queue=("${queue[@]:1}")
    for c in $(pgrep -P "$p" 2>/dev/null || true); do out+=("$c"); queue+=("$c"); done
  done
  echo "${out[@]:-}"
}
sum_ticks() { local n=0 p; for p in "$@"; do n=$(( n + $(ticks "$p") )); done; echo "$n"; }
# The client's threads by name, summed, for the ones that took time.
thread_ticks() {
  for t in /proc/"$client"/task/*; do
    printf '%s\t%s\n' "$(cat "$t/comm" 2>/dev/null)" "$(awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null || echo 0)"
  done | sed 's/[0-9]*\t/\t/' | awk -F'\t' '{ s[$1] += $2 } END { for (k in s) print k "\t" s[k] }' | sort
}

measure() {
  local name="$1" kids c0 k0 c1 k1
  sleep "$settle"
  kids="$(descendants "$client")"
  c0="$(ticks "$client")"; k0="$(sum_ticks $kids)"
  thread_ticks >/tmp/tvork-idle-threads.0
  sleep "$span"
  c1="$(ticks "$client")"; k1="$(sum_ticks $kids)"
  thread_ticks >/tmp/tvork-idle-threads.1
  awk -v n="$name" -v c=$(( c1 - c0 )) -v k=$(( k1 - k0 )) -v hz="$hz" -v s="$span" \
    'BEGIN { printf "%-34s client %5.1f%%   engine helpers %5.1f%%   of one core\n", n, 100 * c / hz / s, 100 * k / hz / s }'
  join -t $'\t' /tmp/tvork-idle-threads.0 /tmp/tvork-idle-threads.1 |
    awk -F'\t' -v hz="$hz" -v s="$span" '{ d = $3 - $2; if (d > 0) printf "    %-28s %5.1f%%\n", $1, 100 * d / hz / s }'
}

keys() { xdotool key --delay 150 "$@"; }

# The start screen after the login.
sleep 12
measure "start screen"
keys 6 1 Return
measure "quote list (61)"
keys Escape
sleep 2
keys 6 0 0 0 0 0 Return
measure "stock page (600000)"
