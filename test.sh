#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a normal build with
# warnings as errors (benchmarks compiled too), an address + undefined
# behaviour sanitizer build, a thread sanitizer build of the ad tests, and
# 20 seconds of each libFuzzer target (clang build in build/fuzz); as root,
# the Debian package round trip (scripts/deb-check.sh); last, the browser
# build's tests (scripts/web-test.sh).
# Window tests run under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
JOBS=$(nproc)
export GTEST_BRIEF=1
# The games the tests start keep their run logs in the build tree: the
# user's own logs (the last five runs) stay as they are.
export XDG_STATE_HOME="$PWD/build/test-state"

XVFB=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

# Each step prints the seconds since the start, so a slow step shows in the log.
step() { echo; echo "=== $* === (${SECONDS} s)"; }

step "lint: format and static checks of every C++ file"
scripts/lint.sh

step "normal build (every header also compiled on its own)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DMF_WERROR=ON -DMF_BENCH=ON \
  -DMF_HEADER_CHECK=ON >/dev/null
cmake --build build/test -j"$JOBS"
step "normal tests"
"${XVFB[@]}" ctest --test-dir build/test -j"$JOBS" --output-on-failure --timeout 600

step "sanitizer build (address, undefined)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DMF_WERROR=ON -DMF_SANITIZE=ON -DMF_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/asan -j"$JOBS"
step "sanitizer tests"
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "${XVFB[@]}" ctest --test-dir build/asan -j"$JOBS" --output-on-failure --timeout 900

step "one battle, both builds: the battle hash of a fixed battle code"
# Battles are deterministic at a fixed step: the normal and the sanitizer
# build must fight this code's battle frame for frame alike.
REPLAY_CODE=AQEAAAAAAAAAAQAAAAEPAkkkAAAAAAAFFFAEEEEAjjjAAAAAAADp1Gvu
battle_hash() {
  "$1/app/mergefront" --headless --quiet --storage-dir "$1/replay-storage" --replay "$REPLAY_CODE" |
    grep '^battle hash: '
}
normal_hash=$(battle_hash build/test)
asan_hash=$(ASAN_OPTIONS=abort_on_error=1 battle_hash build/asan)
echo "normal build:    $normal_hash"
echo "sanitizer build: $asan_hash"
if [ -z "$normal_hash" ] || [ "$normal_hash" != "$asan_hash" ]; then
  echo "the two builds fought different battles from one battle code"
  exit 1
fi

if [ -x scripts/tsan-ads.sh ]; then
  step "thread sanitizer: ad service"
  scripts/tsan-ads.sh
fi

step "fuzzing: each libFuzzer target for 20 seconds"
scripts/fuzz.sh 20

step "crash campaign: 30 kills while saving, counting and delivering events"
scripts/crash-campaign.sh 30 build/test

step "bot: levels 1-30, greedy (fails when the bot gets stuck)"
scripts/balance-lab.sh -n 30 -p greedy -r 1:0.9 -b build/test -o build/test/balance-short

step "Debian package: build, dpkg -i, start, dpkg -r"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: scripts/deb-check.sh needs root (dpkg -i / dpkg -r); run it as root to check the package"
elif dpkg-query -W -f='${Status}' mergefront 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a mergefront package is installed on this machine; scripts/deb-check.sh would remove it"
else
  scripts/deb-check.sh build/test
fi

step "headless smoke run"
build/test/app/mergefront --headless --frames 300 --storage-dir build/test/smoke-storage --quiet

# The browser build last: its toolchain is set up (and cached in
# build/web-toolchain) on the first run; a machine where it cannot be set
# up fails here, after every native test.
step "web build: the same lines as the desktop under node, the page in headless Chromium"
scripts/web-test.sh build/test
echo
echo "all tests passed (${SECONDS} s)"
