#!/usr/bin/env bash
# Builds the ad SDK and ad service tests, and the audio device's opening
# on its own thread, with ThreadSanitizer in a build directory of their own
# and runs them. Any reported race fails the run.
#   scripts/tsan-ads.sh                 (build dir: build/tsan in the repo)
#   MF_TSAN_BUILD_DIR=/tmp/t scripts/tsan-ads.sh
#   MF_TSAN_APP=1 scripts/tsan-ads.sh   (also the host's ad tests: builds the whole game)
# Debug with light optimisation and line tables only, to keep compile time down.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MF_TSAN_BUILD_DIR:-$repo/build/tsan}"
jobs="${MF_JOBS:-$(nproc)}"

targets=(mf_tests_engine_ads mf_tests_ads mf_tests_engine_sdl)
# These tests read no bundles: without the app's tests the build skips the
# packer, the generators and the packing (all of them under TSan).
bundles=OFF
if [[ "${MF_TSAN_APP:-0}" == 1 ]]; then
    targets+=(mf_tests_app)
    bundles=ON
fi

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DMF_TSAN=ON -DMF_BENCH=OFF -DMF_TEST_BUNDLES="$bundles" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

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
for t in "${targets[@]}"; do
    filter='*'
    [[ "$t" == mf_tests_app ]] && filter='Ads*'
    # The audio tests only: the window tests need a display.
    [[ "$t" == mf_tests_engine_sdl ]] && filter='SdlAudio*'
    echo "== $t (ThreadSanitizer)"
    (cd "$build/tests" && run "./$t" --gtest_brief=1 --gtest_filter="$filter") || status=1
done
exit $status
