#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder (build-sanitize/, SANITIZE_BUILD_DIR overrides it)
# and runs the test suite under them. Any report fails the run: UB stops the
# program at once, ASan at its first error, LeakSanitizer at exit.
# Extra arguments go to ctest (for example -R data). A program a test starts
# (the simulator, a helper; testsupport::ChildProcess) writes its reports to a
# folder of its own (log_path added to these options), and the test fails with
# each report it finds there once the program has ended.
#
# The project's own compiler builds it (g++ keeps the GBK literal charset), so
# the tests run exactly as under ./test. The suppression file beside this
# script holds only caches third-party libraries keep for the life of the
# process or of a thread (the font libraries, the browser engine, libdbus,
# GLib's per-thread slice cache under Qt's event dispatcher); each is
# explained there.
#
# One test runs with one check less: app_program_test starts the program,
# whose embedded browser (the system's QtWebEngine library, no frame of ours)
# frees memory with a delete that does not match its allocation. ASan would
# abort the program there and nothing of ours would be tested, so that test
# alone gets new_delete_type_mismatch=0 appended to ASAN_OPTIONS through its
# ENVIRONMENT_MODIFICATION property (tests/app/CMakeLists.txt, sanitized
# builds only); every other check stays on for it, and every test else runs
# with them all. The same engine's classes carry no type information, which
# the application-wide event filters meet with every key typed into a web
# page: the files of the filters that call on such an object are built
# without UBSan's dynamic-type (vptr) check (src/platform/CMakeLists.txt), so
# the program can be used by hand here.
#
# SANITIZER=thread builds with ThreadSanitizer instead (in build-tsan/, the
# same SANITIZE_BUILD_DIR override) and runs the tests named by the ctest
# arguments under it; any data race or lock-order report fails the test.
# Its suppression file (tsan-suppressions.txt beside this script) names only
# libraries built without ThreadSanitizer, whose own locks it cannot see
# (the browser engine among them: only the calls its own library makes are
# ignored); each entry says why. Qt is not among them: the threads Qt and its
# browser engine start for themselves go unchecked (cmake/TsanQtThreads.cpp),
# so the program's own work runs on std::thread, never on a thread Qt starts;
# every other thread's calls into Qt stay checked.
#
#   SANITIZER=thread scripts/sanitize.sh -R 'net_download|level2'
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A failing step says which it was.
trap 'echo "sanitize.sh: line $LINENO: \"$BASH_COMMAND\" failed (status $?)" >&2' ERR
"$here/scripts/ensure-deps.sh"
jobs="${JOBS:-4}"
if [ "${SANITIZER:-address}" = thread ]; then
  build="${SANITIZE_BUILD_DIR:-$here/build-tsan}"
  sanitizers="thread"
else
  build="${SANITIZE_BUILD_DIR:-$here/build-sanitize}"
  sanitizers="address,undefined"
fi
flags="-fsanitize=$sanitizers -fno-omit-frame-pointer"
[ "$sanitizers" = thread ] || flags+=" -fno-sanitize-recover=undefined"
# Warnings do not stop this build: g++'s flow warnings (maybe-uninitialized,
# stringop-overflow) also look at the sanitizers' checks and report paths the
# program never takes; ./test's build is the one kept free of warnings.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVORK_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
if [ "$sanitizers" = thread ]; then
  export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$here/scripts/tsan-suppressions.txt"
  cd "$build"
  ctest --output-on-failure -j "$jobs" "$@"
  exit 0
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# Sanitized programs run a few times slower: the tests' waits for something to
# happen (testsupport::PumpUntil, a child's ready line, ...) and the watchdog
# that ends a test program that hangs (./test says how) allow four times as
# long in this build (testsupport::WaitScale), and all of them grow with the
# machine's load while they run.
ctest --output-on-failure -j "$jobs" "$@"
