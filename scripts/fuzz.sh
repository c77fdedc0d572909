#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/, FUZZ_BUILD_DIR overrides it) and
# runs each for FUZZ_SECONDS (default 300) or FUZZ_RUNS executions (default
# 1,000,000), whichever comes first, FUZZ_JOBS (default 4) targets at a time.
# Arguments name the targets to run (quote_stream, xml, ...); none runs all.
#
#   scripts/fuzz.sh                    every target, 5 minutes or 1M runs each
#   FUZZ_SECONDS=60 scripts/fuzz.sh xml lzss
#
# Each target starts from its corpus in fuzz/corpus/<name>/ and grows a working
# copy in build-fuzz/corpus/<name>/ (the source corpus stays as it is). A
# finding is saved in build-fuzz/findings/<name>/; copy it into
# fuzz/corpus/<name>/ as repro-<what> once the fault is fixed, so that ./test
# replays it from then on. The run fails when any target found something.
#
# The literal charset. The project compiles with -fexec-charset=GB18030 so that
# narrow literals are GBK at run time, as in the system's files and on the
# wire. clang accepts only UTF-8 as the execution charset, so this build drops
# that flag (the compiler wrapper written below removes it): here every Chinese
# literal is UTF-8. What changes: a comparison of outside text with a Chinese
# literal (a login reply's "成功", the class folder "自定义板块") matches the
# UTF-8 spelling instead of the GBK one, so the fuzzer reaches those branches
# through other bytes. What does not: no buffer size, bound or length check
# depends on the encoding of a literal. Sizes come from the same literal at
# compile time (sizeof, strlen, CString lengths), fixed-width fields are cut to
# their width whatever the text, and every decoder treats the bytes it reads as
# opaque. The sanitizers check each access whatever bytes it touches, so a
# memory error in any path shows the same under either charset; the GBK build
# itself runs under the sanitizers in scripts/sanitize.sh, and ./test replays
# every corpus with g++ and the GBK literals.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
trap 'echo "fuzz.sh: line $LINENO: \"$BASH_COMMAND\" failed (status $?)" >&2' ERR

# clang with libFuzzer and the sanitizer runtimes come on top of the project's
# packages when missing (./test itself needs neither).
need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  need+=(libclang-rt-dev)
fi
"$here/scripts/ensure-deps.sh" "${need[@]}"

build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-300}"
runs="${FUZZ_RUNS:-1000000}"
parallel="${FUZZ_JOBS:-4}"
jobs="${JOBS:-4}"
mkdir -p "$build"

# The compiler wrapper: clang++ without the GBK execution charset (see above).
wrapper="$build/clang++-utf8"
cat > "$wrapper" <<'WRAP'
#!/usr/bin/env bash
args=()
for a in "$@"; do
  [ "$a" = "-fexec-charset=GB18030" ] || args+=("$a")
done
exec clang++ "${args[@]}"
WRAP
chmod +x "$wrapper"

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER="$wrapper" -DTVORK_FUZZ_ENGINE=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" -j "$jobs" --target fuzz_targets
  for dir in "$here"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
else
  # Named targets: only those are built.
  cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
fi

# Longest input per target: a stream holds several messages, a review file
# whole records of 4084 bytes; the rest read small files.
max_len_of() {
  case "$1" in
    quote_stream) echo 32768 ;;
    review_file) echo 16384 ;;
    bundle|zip_archive|indicator_file) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local name="$1"
  local exe="$build/fuzz/fuzz_$name"
  local corpus="$build/corpus/$name"
  local findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings" "$build/logs"
  cp -n "$here/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  # The file targets write (and sync) a scratch folder per input: in memory
  # when the machine has a shared-memory folder.
  TMPDIR="$scratch_root" \
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
  LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  QT_QPA_PLATFORM=offscreen \
    "$exe" "$corpus" -max_total_time="$seconds" -runs="$runs" -max_len="$(max_len_of "$name")" \
      -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" \
      >"$build/logs/$name.log" 2>&1
  echo "$?" >"$build/logs/$name.rc"
}
scratch_root="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
export -f run_one max_len_of
export build here seconds runs scratch_root

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

# One line per target: executions, seconds, and what it found.
status=0
printf '%-16s %12s %8s  %s\n' target executions seconds finding
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  # A target that stopped on a finding has no "Done" line: the summary goes on.
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
  secs="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1 || true)"
  rc="$(cat "$build/logs/$name.rc")"
  found="none"
  if [ "$rc" != 0 ] || ls "$build/findings/$name"/* >/dev/null 2>&1; then
    found="$(grep -m1 -E 'ERROR: |runtime error:|fuzz check failed|ERROR: libFuzzer' "$log" || echo "exit $rc")"
    status=1
  fi
  printf '%-16s %12s %8s  %s\n' "$name" "${execs:-?}" "${secs:-?}" "$found"
done
exit $status
