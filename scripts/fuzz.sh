#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build folder build/fuzz)
# and runs each one for SECONDS (default 20), at most JOBS at a time
# (default 4). Seeds come from content/ (node trees, render assets, bundles
# packed from it) and fuzz/seeds/; each target keeps its growing corpus in
# build/fuzz/corpus/<target>. Inputs that crash, leak or time out are kept
# in build/fuzz/findings/ and make the script fail.
#
#   scripts/fuzz.sh [SECONDS] [JOBS]
# FUZZ_BUILD=<folder> builds elsewhere (a long run beside short ones);
# FUZZ_TARGETS="bundle save" runs only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-20}
PARALLEL=${2:-4}
BUILD=${FUZZ_BUILD:-build/fuzz} # another folder keeps a long run apart from short ones

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DMF_FUZZ=ON -DBUILD_TESTING=OFF -DMF_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target mf_fuzz_all

SEEDS="$BUILD/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"/{bundle,decoders,nodetrees} "$BUILD/findings" "$BUILD/logs"
# Bundles of the hand-written content (the large generated ones make slow seeds).
"$BUILD/tools/mf_packer" --out "$SEEDS/bundle" --source content --quiet ui unit gizmo projectile scene builtin model >/dev/null
find content -name '*.mat.json' -o -name '*.anim.json' -o -name '*.controller.json' | xargs -r cp -t "$SEEDS/decoders"
find content -name '*.template.json' -o -name '*.scene.json' | while read -r f; do
  cp "$f" "$SEEDS/nodetrees/$(echo "$f" | tr '/' '_')"
done

# target, max input length, seed folders
TARGETS=(
  "bigdecimal 256 fuzz/seeds/bigdecimal"
  "bundle 65536 $SEEDS/bundle"
  "decoders 16384 $SEEDS/decoders fuzz/seeds/decoders"
  "nodetrees 65536 $SEEDS/nodetrees fuzz/seeds/nodetrees"
  "save 4096 fuzz/seeds/save"
  "adcounters 1024 fuzz/seeds/adcounters"
  "prefs 1024 fuzz/seeds/prefs"
  "analytics 2048 fuzz/seeds/analytics"
  "battlecode 128 fuzz/seeds/battlecode"
)

run_one() {
  local name=$1 maxlen=$2
  shift 2
  local corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  local rc=0
  "$BUILD/fuzz/mf_fuzz_$name" -max_total_time="$SECONDS_EACH" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name-" "$corpus" "$@" >"$BUILD/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$name.rc"
}

# FUZZ_TARGETS="a b" runs only those.
if [ -n "${FUZZ_TARGETS:-}" ]; then
  chosen=()
  for t in "${TARGETS[@]}"; do
    [[ " $FUZZ_TARGETS " == *" ${t%% *} "* ]] && chosen+=("$t")
  done
  TARGETS=("${chosen[@]}")
fi

rm -f "$BUILD"/logs/*.rc
for t in "${TARGETS[@]}"; do
  read -r -a args <<<"$t"
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
    wait -n || true
  done
  run_one "${args[@]}" &
done
wait

failed=()
for t in "${TARGETS[@]}"; do
  name=${t%% *}
  log="$BUILD/logs/$name.log"
  [ "$(cat "$BUILD/logs/$name.rc" 2>/dev/null || echo 1)" = 0 ] || failed+=("$name")
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  corpus=$(find "$BUILD/corpus/$name" -type f | wc -l)
  status=ok
  [[ " ${failed[*]} " == *" $name "* ]] && status="FAILED (see $log)"
  echo "fuzz $name: $status, $runs runs in ${SECONDS_EACH}s, coverage $cov, corpus $corpus"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}; inputs in $BUILD/findings/" >&2
  exit 1
fi
