#!/usr/bin/env bash
# The browser build's tests: builds it (scripts/web-build.sh) against a
# native build, then
#  1. under node, the game's headless runs print the same lines as the
#     native game: --headless --frames 900, the README's --battle, and
#     --autoplay greedy --levels 30 --ads-fill-rate 0 (the ad SDK's lines
#     arrive after wall-clock latencies and are left out, as are wall times);
#  2. in headless Chromium (puppeteer-core): the page loads, level 1's guide
#     played by pointer input reaches level 2's prepare page, a reload goes
#     on there, a touch drag moves a unit, a second tab is refused while the
#     first one plays (scripts/web-browser-test.js).
# Usage: scripts/web-test.sh [NATIVE_BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-build/test}
WEB=${MF_WEB_BUILD_DIR:-build/web}
scripts/web-build.sh "$NATIVE"
SITE=$WEB/site
GAME=$NATIVE/app/mergefront
[ -x "$GAME" ] || { echo "web-test: $GAME is not built" >&2; exit 1; }
OUT=$WEB/parity
rm -rf "$OUT"
mkdir -p "$OUT"

# Lines of the ad SDK and wall-clock figures: the same in kind, not in number
# or place, between any two runs.
comparable() {
  grep -v -E 'No fill|加载失败|OnAdFailedToLoad|Initialization complete|^Adapter: |first frame after|no display found' "$1" |
    sed -E 's/, [0-9.]+ s wall in the bot$//'
}

run_pair() { # name args...
  local name=$1
  shift
  local storage=$OUT/$name-storage
  mkdir -p "$storage"
  local t0 t1 t2
  t0=$(date +%s.%N)
  "$GAME" --headless --storage-dir "$storage" "$@" >"$OUT/$name.native" 2>&1 || { echo "web-test: native $name failed"; exit 1; }
  t1=$(date +%s.%N)
  (cd "$SITE" && node mergefront.js --headless "$@") >"$OUT/$name.web" 2>&1 || { echo "web-test: node $name failed"; cat "$OUT/$name.web" | tail -20; exit 1; }
  t2=$(date +%s.%N)
  if ! diff <(comparable "$OUT/$name.native") <(comparable "$OUT/$name.web") >"$OUT/$name.diff"; then
    echo "web-test: $name: the browser build printed other lines than the native game:"
    head -40 "$OUT/$name.diff"
    exit 1
  fi
  local lines
  lines=$(comparable "$OUT/$name.web" | wc -l)
  printf 'web-test: %-9s same %4d lines (native %.2f s, node %.2f s)\n' "$name" "$lines" \
    "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)"
}

run_pair frames --frames 900
run_pair battle --battle "0|2004|2004|2004|0|0|0|0|0|0|0|1005|1005|1005|0" \
  "1004|1004|1004|1004|0|2003|2003|2003|0|0|0|0|0|0|0"
run_pair autoplay --autoplay greedy --levels 30 --ads-fill-rate 0
grep -q '^battle hash: ' "$OUT/battle.web" || { echo "web-test: no battle hash under node"; exit 1; }
[ "$(grep -c '^autoplay: level' "$OUT/autoplay.web")" -ge 30 ] || { echo "web-test: the bot did not play 30 levels under node"; exit 1; }

TC=${MF_WEB_TOOLCHAIN:-build/web-toolchain}
MF_WEB_NODE_MODULES=$(cd "$TC/node/node_modules" && pwd) node scripts/web-browser-test.js "$SITE"
echo "web-test: all passed"
