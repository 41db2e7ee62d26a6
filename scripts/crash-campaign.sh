#!/usr/bin/env bash
# Crash campaign: starts the crash driver (tools/crashdriver) N times and
# kills it with SIGKILL at a random moment while it saves progress, counts
# ads, stores settings and records and delivers analytics events. A last
# start delivers what is left; then every file must parse, every start must
# have found the last or the previous state, and each analytics event must
# have reached both services exactly once.
#   scripts/crash-campaign.sh N [BUILD_DIR]     (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-30}
BUILD=${2:-build/test}
DRIVER="$BUILD/tools/mf_crash_driver"
if [ ! -x "$DRIVER" ]; then
  echo "crash campaign: $DRIVER is missing (build the tools first)" >&2
  exit 2
fi
BASE=/tmp
[ -d /dev/shm ] && BASE=/dev/shm
DIR=$(mktemp -d "$BASE/mf-crash.XXXXXX")
trap 'rm -rf "$DIR"' EXIT

kills=0
aborts=0
for ((round = 1; round <= N; ++round)); do
  rm -f "$DIR/started"
  "$DRIVER" run "$DIR" "$round" 2>>"$DIR/stderr.log" &
  pid=$!
  if ((RANDOM % 4 == 0)); then
    # While starting: loading the save, the counters, the store.
    sleep "0.$(printf '%03d' $((RANDOM % 120)))"
  else
    # In the loop: saving, counting, storing and delivering events.
    waited=0
    while [ ! -e "$DIR/started" ] && [ "$waited" -lt 500 ]; do
      sleep 0.01
      waited=$((waited + 1))
    done
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  fi
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
  else
    aborts=$((aborts + 1))
    echo "round $round: the driver ended by itself with status $status" >&2
  fi
done

drain=0
"$DRIVER" drain "$DIR" 2>>"$DIR/stderr.log" || drain=$?
echo "crash campaign: $N rounds, $kills killed, $aborts ended otherwise (aborts), drain status $drain"
check=0
"$DRIVER" check "$DIR" || check=$?
if [ -s "$DIR/stderr.log" ]; then
  echo "stderr of the driver:" >&2
  head -20 "$DIR/stderr.log" >&2
fi
if [ "$aborts" -ne 0 ] || [ "$drain" -ne 0 ] || [ "$check" -ne 0 ]; then
  echo "crash campaign: FAILED" >&2
  exit 1
fi
echo "crash campaign: passed"
