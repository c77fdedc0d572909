#!/usr/bin/env bash
# Ends the X display under a running client and checks how the client ended
# and what it left in its application folder:
#   scripts/display-kill.sh STATE [RUNS]
# STATE says where the client is when its display goes:
#   start    during the start, at a delay after the client's process began
#            (DELAYS="0.05 0.3 1.2" names them, cycled; by default spread over
#            the first three seconds)
#   screen   the start screen, shown and connected
#   kline    the K-line chart of 600000
#   formula  the formula editor open over an indicator, its text edited and
#            not saved
#   account  the account book with a deposit being written (the account and a
#            first deposit are made, and saved, before)
#   unpack   a downloaded archive being unpacked: the client is held
#            (SIGSTOP) once an entry of the archive is being written, the
#            display ends, and the client goes on (SIGCONT)
# Every run has its own Xvfb and runs ./run on one application folder
# (DEMO_DIR, default a new one under /tmp, kept between the runs; a first run
# that ends normally fills it). After each kill the script reports how the
# client ended (its exit status, or the signal), compares the folder with how
# it was before the run (a file gone, or changed and no longer whole, is a
# fault; a changed file must still read), starts the client once more (the
# next start), closes it as a user would and checks again: no temporary file
# of a killed save is left, the files read, and the client told of no file it
# could not read. It ends with "N of M ended with status 1 and every file
# whole" and a non-zero status unless all did.
# SCREEN=WIDTHxHEIGHT (default 1024x768) sets the display's size; the keys
# and clicks that bring the client to a state assume that size and no window
# manager. KEEP_SHOTS=1 keeps a screenshot of the state just before each kill
# in the folder's parent (display-kill-N.png).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
state="${1:?usage: display-kill.sh start|screen|kline|formula|account|unpack [RUNS]}"
runs="${2:-3}"
case "$state" in start|screen|kline|formula|account|unpack) ;; *) echo "unknown state $state" >&2; exit 2 ;; esac
screen="${SCREEN:-1024x768}"
for tool in Xvfb xdotool md5sum; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/ensure-deps.sh installs it)." >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/display-kill.XXXXXX")"
export DEMO_DIR="${DEMO_DIR:-$work/demo}"
demo="$DEMO_DIR"
# A runtime folder of its own, so no other client's lock or socket is met.
export XDG_RUNTIME_DIR="$work/rt"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$demo"
export TVORK_STATUS_FILE="$work/status"

xvfb_pid=""
run_pid=""
client_pid=""
cleanup()
{
  [ -n "$client_pid" ] && kill -CONT "$client_pid" 2>/dev/null
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  true
}
trap cleanup EXIT

# Microseconds since the epoch.
now_us() { echo $(( ${EPOCHREALTIME/./} )); }
# How many times longer than on a quiet machine a wait may last
# (scripts/wait-scale.sh). A limit only keeps a client that never gets there
# from hanging the run.
wait_scale() { "$here/scripts/wait-scale.sh"; }
# True once the condition holds, checked every POLL seconds (default 0.05)
# for at most SECONDS (scaled to the machine, see wait_scale). The scale is
# read again every second and the busiest one seen counts, so a load that
# rises during the wait lengthens it.
wait_for()
{
  local limit="$1"; shift
  local start read_at now s scale
  start="$(now_us)"
  read_at="$start"
  scale="$(wait_scale)"
  until "$@"; do
    now="$(now_us)"
    if [ $(( now - read_at )) -ge 1000000 ]; then
      read_at="$now"
      s="$(wait_scale)"
      [ "$s" -gt "$scale" ] && scale="$s"
    fi
    [ "$now" -gt $(( start + limit * scale * 1000000 )) ] && return 1
    [ "${POLL:-0.05}" = 0 ] || sleep "${POLL:-0.05}"
  done
}

start_display()
{
  local fd="$work/displayfd"
  : >"$fd"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$fd" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 30 test -s "$fd" || { echo "Xvfb did not start." >&2; exit 2; }
  export DISPLAY=":$(head -n1 "$fd" | tr -dc 0-9)"
}

client_started() { client_pid="$(pgrep -P "$run_pid" -x tvork | head -n1)"; [ -n "$client_pid" ]; }
status_has() { grep -q "^$1" "$TVORK_STATUS_FILE" 2>/dev/null; }
painted() { grep -q '^paints=[1-9]' "$TVORK_STATUS_FILE" 2>/dev/null; }
connected() { painted && status_has "connected=1"; }

start_client()
{
  rm -f "$TVORK_STATUS_FILE"
  "$here/run" >"$work/run.log" 2>&1 &
  run_pid=$!
  # ./run builds first when it must.
  wait_for 600 client_started || { echo "the client did not start (see $work/run.log)" >&2; exit 2; }
  # A second ./run on the build tree runs on a folder of its own.
  if grep -q "Another ./run is running" "$work/run.log"; then
    echo "another ./run is running on this build tree: its folder would not be $demo" >&2
    exit 2
  fi
}

# How the client ended, into $how: "status N", "signal NAME" (./run ends
# with the client's status, or 128 + the signal that ended it), or "hung"
# when it did not end within SECONDS (it is then killed).
run_ended() { ! kill -0 "$run_pid" 2>/dev/null; }
client_end()
{
  local rc
  if ! wait_for "$1" run_ended; then
    kill -9 "$client_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
    run_pid=""
    how="hung"
    return
  fi
  wait "$run_pid"
  rc=$?
  run_pid=""
  if [ "$rc" -gt 128 ]; then
    how="signal $(kill -l $((rc - 128)))"
  else
    how="status $rc"
  fi
}

# Whether a process's main thread is asleep (waiting for its next event).
asleep() { local stat; stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1; [ "$(awk '{ print $1 }' <<<"${stat##*) }")" = S ]; }
# The client has handled what it was sent: it and the X server have been
# asleep for ten looks in a row, however long a loaded machine takes to run
# them (a dialog a key opens is up before the next key is typed).
handled()
{
  local n
  for n in 1 2 3 4 5 6 7 8 9 10; do
    asleep "$client_pid" && asleep "$xvfb_pid" || return 1
    sleep 0.03
  done
}
settle() { sleep 0.2; wait_for 30 handled || true; }
keys() { xdotool key --delay 150 "$@"; settle; }
click() { xdotool mousemove "$1" "$2" click 1; settle; }

# The files the program keeps in its folder (not the simulator's, nor the
# lock), with their checksums.
snapshot()
{
  (cd "$demo" && find . -type f ! -name ork20.lock ! -name 'simulator.*' ! -name .ports ! -name '*.tmp' -print0 |
     sort -z | xargs -0 -r md5sum) >"$1"
}

le32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
le16() { od -An -t d2 -j "$2" -N 2 "$1" | tr -d ' '; }

# Whether a file of a kind the program writes reads as that kind.
file_reads()
{
  local f="$1" size
  size=$(stat -c %s "$f")
  case "$f" in
    *.ini)
      # Every section and key the file had before is still there.
      [ -f "$work/before/$f" ] || return 0
      local line
      while IFS= read -r line; do
        line="${line%$'\r'}"
        case "$line" in
          \[*\]) grep -aqiF -- "$line" "$f" || return 1 ;;
          *=*) grep -aqiF -- "${line%%=*}=" "$f" || return 1 ;;
        esac
      done <"$work/before/$f"
      ;;
    */Group/TVGoods.dat)
      [ "$size" -ge 2 ] && [ "$size" -eq $((2 + $(le16 "$f" 0) * 653)) ] ;;
    */[Uu]ser/account/*.dat)
      [ "$size" -ge 40 ] && [ "$size" -eq $((40 + $(le32 "$f" 12))) ] && [ $(( (size - 40) % 124 )) -eq 0 ] ;;
    *) [ "$size" -gt 0 ] || [ ! -s "$work/before/$f" ] ;;
  esac
}

# Compares the folder with the snapshot taken before the run: prints each
# file lost or no longer whole.
check_folder()
{
  local before="$1" sum f
  (cd "$demo" && while read -r sum f; do
     if [ ! -f "$f" ]; then
       echo "lost $f"
     elif [ "$(md5sum <"$f" | cut -d' ' -f1)" != "$sum" ] && ! file_reads "$f"; then
       echo "not whole $f"
     fi
   done <"$before")
}

# The temporary files of saves and downloads cut short (name.<pid>.<n>.<hex>.tmp).
leftovers() { (cd "$demo" && find . -type f -name '*.tmp' | sort); }

# The warning the start shows when a file could not be read is a message
# box: a dialog window with the program's title, which stays until it is
# answered (the sector update's progress window, also a dialog, may carry
# that title for a moment, and goes by itself).
dialogs_titled()
{
  local w
  for w in $(xdotool search --onlyvisible --pid "$client_pid" --name '^TavrinOrlesk$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && echo "$w"
  done
}
dialog_shown()
{
  local first w
  first="$(dialogs_titled)"
  [ -n "$first" ] || return 1
  sleep $((5 * $(wait_scale)))
  for w in $(dialogs_titled); do
    if grep -qx "$w" <<<"$first"; then
      command -v import >/dev/null && import -window root "$work/box-$n.png" 2>/dev/null
      return 0
    fi
  done
  return 1
}

# Keeps the folder's files as they are before a run, for the checks.
keep_before()
{
  rm -rf "$work/before"
  mkdir -p "$work/before"
  (cd "$demo" && find . -type f \( -name '*.ini' -o -name '*.dat' \) ! -name 'simulator.*' -print0 |
     xargs -0 -r cp --parents -t "$work/before")
}

account_saved() { [ "$(stat -c %s "$demo/User/account/HHdemo.dat" 2>/dev/null)" = 164 ]; }

# Brings the running client to the state.
bring_to_state()
{
  case "$state" in
    start) return 0 ;;
  esac
  wait_for 60 connected || return 1
  sleep 2
  settle
  case "$state" in
    screen) ;;
    kline)
      keys 6 0 0 0 0 0 Return
      keys F5
      ;;
    formula)
      keys alt+f
      keys Down Down
      # 修改 opens the editor over the chosen indicator; its description is
      # typed into and left unsaved.
      click 657 269
      keys End x y z
      ;;
    account)
      # The account's password, 存款 (it has the keyboard), the amount.
      keys alt+t
      keys Down Down Return
      keys 1 2 3 Return
      keys Return
      keys Tab
      keys ctrl+a 5 5 5
      ;;
    unpack)
      # 盘后数据下载: 上海个股资料, 确认; held once an entry is being written.
      keys alt+F8
      click 367 351
      rm -f "$work/watching"
      hold_at_first_entry &
      local holder=$!
      wait_for 30 test -e "$work/watching" || return 1
      click 414 427
      wait "$holder" || return 1
      ;;
  esac
}

# Holds the client as soon as the first entry of the archive is in the
# folder, under its temporary name or its own (the unpack is over within
# milliseconds: the folder is watched in a tight loop).
hold_at_first_entry()
{
  python3 - "$demo/Data/shanghai/info" "$client_pid" "$work/watching" <<'PY'
import os, signal, sys, time
folder, pid = sys.argv[1], int(sys.argv[2])
open(sys.argv[3], "w").close()
end = time.monotonic() + 120
while time.monotonic() < end:
    try:
        if any(".txt" in e.name for e in os.scandir(folder)):
            os.kill(pid, signal.SIGSTOP)
            sys.exit(0)
    except FileNotFoundError:
        pass
sys.exit(1)
PY
}
# How far the unpack had come: entries written, entries being written.
unpack_progress()
{
  echo "$(find "$demo/Data/shanghai/info" -name '*.txt' | wc -l) entries written, $(find "$demo/Data/shanghai/info" -name '*.txt.*.tmp' | wc -l) being written"
}

# The first run fills the folder: the login's sector files, the account and
# its first deposit; it ends as a user ends the program.
prepare()
{
  start_display
  keep_before
  start_client
  wait_for 60 connected || { echo "the first start did not connect" >&2; exit 2; }
  sleep 3
  settle
  if [ "$state" = account ]; then
    # A new account "demo" (password 123, given twice) and a deposit of
    # 10000, confirmed.
    keys alt+t
    keys Down Down Return
    keys d e m o Tab 1 2 3 Return
    keys Return
    keys 1 2 3 Return
    keys Return
    keys Tab
    keys ctrl+a 1 0 0 0 0 Return
    keys Return
    wait_for 30 account_saved ||
      { echo "the first run did not save the account's deposit" >&2; exit 2; }
  fi
  kill -TERM "$client_pid"
  client_end 60
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  [ "$how" = "status 0" ] || { echo "the first run ended with $how (see $work/run.log)" >&2; exit 2; }
}

read -r -a delays <<<"${DELAYS:-0.05 0.1 0.15 0.2 0.25 0.3 0.4 0.5 0.6 0.8 1.0 1.2 1.5 2.0 2.5 3.0}"
echo "display-kill: $state, $runs runs, folder $demo, logs in $work"
prepare
good=0
for n in $(seq 1 "$runs"); do
  # The archive's entries come anew in each run.
  [ "$state" = unpack ] && rm -f "$demo"/Data/shanghai/info/*.txt
  snapshot "$work/before.sum"
  keep_before
  start_display
  start_client
  t0="$(now_us)"
  where="$state"
  if [ "$state" = start ]; then
    delay="${delays[$(( (n - 1) % ${#delays[@]} ))]}"
    sleep "$delay"
    where="start +$(( ($(now_us) - t0) / 1000 )) ms"
  elif ! bring_to_state; then
    echo "run $n: the client did not reach $state (see $work/run.log)" >&2
  fi
  [ "${KEEP_SHOTS:-0}" = 1 ] && command -v import >/dev/null && import -window root "$work/display-kill-$n.png" 2>/dev/null
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if [ "$state" = unpack ]; then
    where="unpack, $(unpack_progress)"
    kill -CONT "$client_pid" 2>/dev/null
  fi
  client_end 60
  cp "$work/run.log" "$work/run-$n.log"
  faults="$(check_folder "$work/before.sum")"
  left="$(leftovers | tr '\n' ' ')"
  # The next start: it sweeps what the killed run left, and reads the files.
  snapshot "$work/after.sum"
  start_display
  start_client
  told=""
  if wait_for 60 connected; then
    sleep 3
    dialog_shown && told="the next start showed a box (box-$n.png)"
  else
    told="the next start did not paint"
  fi
  kill -TERM "$client_pid"
  first="$how"
  client_end 60
  next="$how"
  how="$first"
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  faults="$faults$(check_folder "$work/after.sum")"
  still="$(leftovers | tr '\n' ' ')"
  verdict="files whole"
  [ -n "$faults" ] && verdict="FILES: $(echo "$faults" | tr '\n' ';')"
  [ -n "$still" ] && verdict="$verdict; left past the next start: $still"
  [ -n "$told" ] && verdict="$verdict; $told"
  [ "$next" = "status 0" ] || verdict="$verdict; the next start ended with $next"
  echo "run $n ($where): $how, $verdict${left:+ (temporary files before the next start: $(echo "$left" | wc -w))}"
  [ "$how" = "status 1" ] && [ "$verdict" = "files whole" ] && good=$((good + 1))
done
echo "$good of $runs ended with status 1 and every file whole"
[ "$good" -eq "$runs" ]
