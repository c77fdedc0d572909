#!/usr/bin/env bash
# Prints how many times longer than on a quiet machine a wait or a time limit
# may last now: 1 + the load per core (the busier of the load averages of the
# last one and five minutes), at most 16; TVORK_WAIT_SCALE=N sets it (a CI
# runner whose load its container cannot see). The cores are those this
# process may run on (its affinity: taskset narrows them). The tests' own
# waits use the same figure (testsupport::MachineScale). A limit only keeps
# what never happens from hanging a run; nothing is measured by it.
# --cores prints the number of cores the load is divided by instead.
# nproc counts the processors of the affinity, unless the OpenMP variables
# tell it otherwise: they are not this figure's.
cores="$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)"
if [ "${1:-}" = "--cores" ]; then
  echo "$cores"
  exit 0
fi
if [ -n "${TVORK_WAIT_SCALE:-}" ] && [ "$TVORK_WAIT_SCALE" -ge 1 ] 2>/dev/null; then
  echo $(( TVORK_WAIT_SCALE > 16 ? 16 : TVORK_WAIT_SCALE ))
  exit 0
fi
read -r one five _ </proc/loadavg
awk -v a="$one" -v b="$five" -v n="$cores" 'BEGIN { l = a > b ? a : b; s = 1 + int(l / n); print (s > 16 ? 16 : s) }'
