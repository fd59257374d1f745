#!/usr/bin/env bash
# The long form of the crash test of order entry: scripts/crashtest.sh [kills [seed]]. The child that
# enters orders is killed that many times (default 1000; CI runs 20); without a seed a random one is
# taken, and the run prints it so that a failure can be repeated. QA_BUILD=build-asan runs the build with
# AddressSanitizer and UndefinedBehaviorSanitizer (made by scripts/build.sh asan). The summary at the end
# counts the kills by the moment they hit, the lines and copies checked and the faults found.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QA_BUILD:-build}
[ -f "$top/$build/build.ninja" ] || "$top/scripts/build.sh" "$([ "$build" = build-asan ] && echo asan)"
cmake --build "$top/$build" --target tst_ordercrash
export QA_CRASH_KILLS=${1:-1000}
if [ -n "${2:-}" ]; then
  export QA_CRASH_SEED=$2
fi
if [ "$build" = build-asan ]; then
  export ASAN_OPTIONS=fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp
fi
# QtTest would stop a test function after five minutes.
QTEST_FUNCTION_TIMEOUT=86400000 QT_QPA_PLATFORM=offscreen QA_SOURCE_DIR=$top exec "$top/$build/tests/tst_ordercrash"
