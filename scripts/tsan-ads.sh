#!/usr/bin/env bash
# Builds the ad SDK and ad service tests with ThreadSanitizer in a build
# directory of their own and runs them. Any reported race fails the run.
#   scripts/tsan-ads.sh            (build dir: ../build-tsan-ads next to the repo)
#   MF_TSAN_BUILD_DIR=/tmp/t scripts/tsan-ads.sh
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MF_TSAN_BUILD_DIR:-$(dirname "$repo")/build-tsan-ads}"
jobs="${MF_JOBS:-$(nproc)}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMF_TSAN=ON -DMF_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target mf_tests_engine_ads mf_tests_ads

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels map memory where TSan does not expect it unless ASLR is off.
run() {
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        setarch "$(uname -m)" -R "$@"
    else
        "$@"
    fi
}
status=0
for t in mf_tests_engine_ads mf_tests_ads; do
    echo "== $t (ThreadSanitizer)"
    (cd "$build/tests" && run "./$t" --gtest_brief=1) || status=1
done
exit $status
