#!/usr/bin/env bash
# Balance lab: the bot plays levels 1..N headless for every policy and ad
# setting, each run in its own process with its own storage folder, at most
# JOBS at a time, and scripts/balance-report.py turns the level lines into
# build/balance/report.html (inline SVG) and lines.csv.
#
#   scripts/balance-lab.sh [-n LEVELS] [-p "greedy video"] [-r "1:0.9 7:0.5 1:0"]
#                          [-s SEED] [-j JOBS] [-b BUILD_DIR] [-o OUT_DIR] [-c]
#
# -r lists the ad settings as SEED:FILL_RATE (seed of the game and of the ad
# SDK, share of ad requests that fill); -s SEED is short for -r SEED:0.9.
# A run is named POLICY-sSEED-fFILL. Default: 1000 levels, greedy and video,
# the three settings above (six runs), 4 at a time, a Release build in
# build/lab (built here when missing). Exits 1 when any run got stuck, and
# with -c also when a balance goal of content/BALANCE.md is missed (the
# report is written either way). The ad SDK starts and loads at once (no
# wall-clock latency), so a run is reproducible.
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=1000
POLICIES="greedy video"
RUNS="1:0.9 7:0.5 1:0"
JOBS=4
BUILD=""
OUT=build/balance
CHECK=()
while getopts "n:p:r:s:j:b:o:c" opt; do
  case $opt in
    n) LEVELS=$OPTARG ;;
    p) POLICIES=$OPTARG ;;
    r) RUNS=$OPTARG ;;
    s) RUNS="$OPTARG:0.9" ;;
    j) JOBS=$OPTARG ;;
    b) BUILD=$OPTARG ;;
    o) OUT=$OPTARG ;;
    c) CHECK=(--check) ;;
    *) sed -n 2,18p "$0"; exit 2 ;;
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

NAMES=()
declare -A ARGS_OF
for p in $POLICIES; do
  for r in $RUNS; do
    seed=${r%%:*}
    fill=${r#*:}
    name="$p-s$seed-f$fill"
    NAMES+=("$name")
    ARGS_OF[$name]="--autoplay $p --seed $seed --ads-seed $seed --ads-fill-rate $fill"
  done
done

mkdir -p "$OUT"
START=$(date +%s.%N)
declare -A PIDS
start_run() {
  local name=$1
  rm -rf "$OUT/storage-$name"
  mkdir -p "$OUT/storage-$name"
  echo '{"initLatencyMs": 0}' >"$OUT/storage-$name/AdsSdk.json"
  # shellcheck disable=SC2086
  "$EXE" --headless --quiet ${ARGS_OF[$name]} --levels "$LEVELS" --ads-latency-ms 0 \
    --storage-dir "$OUT/storage-$name" >"$OUT/$name.log" 2>"$OUT/$name.err" &
  PIDS[$name]=$!
}

# Runs start as slots free up; one progress line: the level each run has reached.
next=0
running=1
while [ $running -eq 1 ]; do
  active=0
  for name in "${!PIDS[@]}"; do
    if kill -0 "${PIDS[$name]}" 2>/dev/null; then active=$((active + 1)); fi
  done
  while [ $active -lt "$JOBS" ] && [ $next -lt ${#NAMES[@]} ]; do
    start_run "${NAMES[$next]}"
    next=$((next + 1))
    active=$((active + 1))
  done
  running=0
  [ $active -gt 0 ] && running=1
  line=""
  for name in "${NAMES[@]}"; do
    if [ -z "${PIDS[$name]:-}" ]; then line+="$name - "; continue; fi
    last=$({ grep -a '^autoplay: level' "$OUT/$name.log" || true; } | tail -n 1 | awk '{print $3}')
    line+="$name ${last:-0} "
  done
  elapsed=$(awk -v s="$START" -v e="$(date +%s.%N)" 'BEGIN{printf "%.0f", e-s}')
  if [ -t 1 ]; then printf '\r%s/%s %ss ' "$line" "$LEVELS" "$elapsed"; else echo "$line/$LEVELS ${elapsed}s"; fi
  [ $running -eq 1 ] && sleep 2
done
echo

status=0
for name in "${NAMES[@]}"; do
  if wait "${PIDS[$name]}"; then
    echo "$name: $(tail -n 1 "$OUT/$name.log")"
  else
    echo "$name: STUCK: $({ grep -a 'stuck' "$OUT/$name.err" || true; } | tail -n 1)"
    status=1
  fi
done
WALL=$(awk -v s="$START" -v e="$(date +%s.%N)" 'BEGIN{printf "%.1f", e-s}')
echo "wall time ${WALL} s for ${LEVELS} levels x { ${NAMES[*]} }"
ARGS=()
for name in "${NAMES[@]}"; do ARGS+=("$name=$OUT/$name.log"); done
python3 scripts/balance-report.py --out "$OUT" --levels "$LEVELS" --wall "$WALL" "${CHECK[@]}" "${ARGS[@]}" || status=1
exit $status
