#!/usr/bin/env bash
# Balance lab: the bot plays levels 1..N headless for each policy, one process
# per policy with its own storage folder, and scripts/balance-report.py turns
# the level lines into build/balance/report.html (inline SVG) and lines.csv.
#
#   scripts/balance-lab.sh [-n LEVELS] [-p "greedy video"] [-b BUILD_DIR] [-o OUT_DIR] [-s SEED]
#
# Default: 1000 levels, greedy and video, a Release build in build/lab (built
# here when missing). Exits 1 when any policy got stuck (the report is still
# written). The ad SDK starts and loads at once (no wall-clock latency), so a
# run is reproducible.
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=1000
POLICIES="greedy video"
BUILD=""
OUT=build/balance
SEED=1
while getopts "n:p:b:o:s:" opt; do
  case $opt in
    n) LEVELS=$OPTARG ;;
    p) POLICIES=$OPTARG ;;
    b) BUILD=$OPTARG ;;
    o) OUT=$OPTARG ;;
    s) SEED=$OPTARG ;;
    *) sed -n 2,12p "$0"; exit 2 ;;
  esac
done
if [ -z "$BUILD" ]; then
  BUILD=build/lab
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMF_BENCH=OFF >/dev/null
  fi
  cmake --build "$BUILD" -j"$(nproc)" --target mergefront >/dev/null
fi
EXE="$BUILD/app/mergefront"
[ -x "$EXE" ] || { echo "balance-lab: no game at $EXE" >&2; exit 2; }

mkdir -p "$OUT"
START=$(date +%s.%N)
declare -A PIDS
for p in $POLICIES; do
  rm -rf "$OUT/storage-$p"
  mkdir -p "$OUT/storage-$p"
  echo '{"initLatencyMs": 0}' >"$OUT/storage-$p/AdsSdk.json"
  "$EXE" --headless --quiet --autoplay "$p" --levels "$LEVELS" --seed "$SEED" --ads-seed "$SEED" \
    --ads-latency-ms 0 --storage-dir "$OUT/storage-$p" >"$OUT/$p.log" 2>"$OUT/$p.err" &
  PIDS[$p]=$!
done

# Progress: the level each policy has reached, on one line.
running=1
while [ $running -eq 1 ]; do
  running=0
  line=""
  for p in $POLICIES; do
    if kill -0 "${PIDS[$p]}" 2>/dev/null; then running=1; fi
    last=$({ grep -a '^autoplay: level' "$OUT/$p.log" || true; } | tail -n 1 | awk '{print $3}')
    line+="$p ${last:-0}/$LEVELS  "
  done
  elapsed=$(awk -v s="$START" -v e="$(date +%s.%N)" 'BEGIN{printf "%.0f", e-s}')
  if [ -t 1 ]; then printf '\r%s %ss ' "$line" "$elapsed"; else echo "$line ${elapsed}s"; fi
  [ $running -eq 1 ] && sleep 2
done
echo

status=0
for p in $POLICIES; do
  if wait "${PIDS[$p]}"; then
    echo "$p: $(tail -n 1 "$OUT/$p.log")"
  else
    echo "$p: STUCK: $({ grep -a 'stuck' "$OUT/$p.err" || true; } | tail -n 1)"
    status=1
  fi
done
WALL=$(awk -v s="$START" -v e="$(date +%s.%N)" 'BEGIN{printf "%.1f", e-s}')
echo "wall time ${WALL} s for ${LEVELS} levels x { $POLICIES }"
ARGS=()
for p in $POLICIES; do ARGS+=("$p=$OUT/$p.log"); done
python3 scripts/balance-report.py --out "$OUT" --levels "$LEVELS" --wall "$WALL" "${ARGS[@]}"
exit $status
