#!/usr/bin/env bash
# Storage check: the greedy bot plays LEVELS levels headless (Release build)
# on a fresh storage folder while the game's resident memory is sampled. It
# reports the storage folder's disk use at the end and the growth of the
# resident memory from the warm-up level on (the pages, sounds and first
# battle scenes have been loaded by then) to the end, and fails when either
# is over its goal. Part of the growth is the first use of assets that only
# later levels show (unit icons and models of higher grades): the level-by-
# level figures tell that from growth that goes on.
#
#   scripts/storage-check.sh [-n LEVELS] [-b BUILD_DIR] [-w WARMUP_LEVEL]
#
# Defaults: 400 levels, a Release build in build/storage-check (built here
# when missing), warm-up level 20. Goals: disk <= 2048 KB, growth <= 1024 KB.
# Exit 0 when both goals hold, 1 when one is missed, 2 when the run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=400
BUILD=""
WARMUP=20
DISK_GOAL_KB=2048
RSS_GOAL_KB=1024
while getopts "n:b:w:" opt; do
  case $opt in
    n) LEVELS=$OPTARG ;;
    b) BUILD=$OPTARG ;;
    w) WARMUP=$OPTARG ;;
    *) sed -n 2,15p "$0"; exit 2 ;;
  esac
done
if [ -z "$BUILD" ]; then
  BUILD=build/storage-check
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMF_BENCH=OFF >/dev/null
  fi
  cmake --build "$BUILD" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target mergefront >/dev/null
fi
EXE="$BUILD/app/mergefront"
[ -x "$EXE" ] || { echo "storage-check: no game at $EXE" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mf-storage-check.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
STORAGE="$WORK/storage"
mkdir -p "$STORAGE"
# The ad SDK starts and loads at once, so the run does not wait on wall time.
echo '{"initLatencyMs": 0}' >"$STORAGE/AdsSdk.json"

"$EXE" --headless --quiet --autoplay greedy --levels "$LEVELS" --seed 1 --ads-seed 1 --ads-latency-ms 0 \
  --storage-dir "$STORAGE" >"$WORK/out.log" 2>"$WORK/err.log" &
PID=$!

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }
level_now() { { grep -a '^autoplay: level' "$WORK/out.log" || true; } | tail -n 1 | awk '{print $3}'; }

START_RSS=""
WARM_RSS=""
MID_RSS=""
LAST_RSS=""
PEAK_RSS=0
MID=$((LEVELS / 2))
while kill -0 "$PID" 2>/dev/null; do
  r=$(rss_kb "$PID")
  if [ -n "$r" ]; then
    lvl=$(level_now)
    [ -z "$START_RSS" ] && [ -n "$lvl" ] && START_RSS=$r
    [ -z "$WARM_RSS" ] && [ -n "$lvl" ] && [ "$lvl" -ge "$WARMUP" ] && WARM_RSS=$r
    [ -z "$MID_RSS" ] && [ -n "$lvl" ] && [ "$lvl" -ge "$MID" ] && MID_RSS=$r
    if [ -n "$WARM_RSS" ]; then
      LAST_RSS=$r
      [ "$r" -gt "$PEAK_RSS" ] && PEAK_RSS=$r
    fi
  fi
  sleep 0.2
done
status=0
wait "$PID" || status=$?
if [ "$status" -ne 0 ]; then
  echo "storage-check: the game ended with status $status" >&2
  tail -n 5 "$WORK/err.log" >&2
  exit 2
fi
if [ -z "$WARM_RSS" ] || [ -z "$LAST_RSS" ]; then
  echo "storage-check: the run ended before level $WARMUP could be sampled" >&2
  exit 2
fi

DISK_KB=$(du -sk "$STORAGE" | awk '{print $1}')
GROWTH_KB=$((LAST_RSS - WARM_RSS))
echo "storage-check: $(tail -n 1 "$WORK/out.log")"
echo "storage folder after $LEVELS levels: ${DISK_KB} KB on disk (goal <= ${DISK_GOAL_KB} KB)"
(cd "$STORAGE" && du -ak . | sort -rn | head -n 8 | sed 's/^/  /')
echo "resident memory: ${START_RSS:-?} KB at level 1, ${WARM_RSS} KB at level $WARMUP, ${MID_RSS:-?} KB at level" \
  "$MID, ${LAST_RSS} KB at the end (peak ${PEAK_RSS} KB): growth ${GROWTH_KB} KB (goal <= ${RSS_GOAL_KB} KB)"
fail=0
if [ "$DISK_KB" -gt "$DISK_GOAL_KB" ]; then
  echo "storage-check: FAILED: the storage folder uses ${DISK_KB} KB" >&2
  fail=1
fi
if [ "$GROWTH_KB" -gt "$RSS_GOAL_KB" ]; then
  echo "storage-check: FAILED: resident memory grew by ${GROWTH_KB} KB" >&2
  fail=1
fi
[ "$fail" -eq 0 ] && echo "storage-check: passed"
exit "$fail"
