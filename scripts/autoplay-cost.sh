#!/usr/bin/env bash
# What the pages, machines and the bot cost on top of the battles: the bot
# plays levels 1..N headless (greedy, fresh save), then the bare battle
# sandbox fights every one of its battles again from the same two formations
# (the player's cells when the battle began, the level's formation). Prints
# wall time per level and per frame for both and their ratios.
#
#   scripts/autoplay-cost.sh [-n LEVELS] [-b BUILD_DIR]     (default 30, build/lab)
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=30
BUILD=build/lab
while getopts "n:b:" opt; do
  case $opt in
    n) LEVELS=$OPTARG ;;
    b) BUILD=$OPTARG ;;
    *) sed -n 2,9p "$0"; exit 2 ;;
  esac
done
EXE="$BUILD/app/mergefront"
[ -x "$EXE" ] || { echo "autoplay-cost: no game at $EXE" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

t0=$(date +%s.%N)
"$EXE" --headless --quiet --autoplay greedy --levels "$LEVELS" --seed 1 --ads-latency-ms 0 \
  --storage-dir "$WORK/storage" >"$WORK/bot.log"
t1=$(date +%s.%N)
grep -a '^autoplay: level' "$WORK/bot.log" >"$WORK/lines.txt"

python3 - "$EXE" "$WORK" "$t0" "$t1" content/config/level.json <<'PY'
import json, re, subprocess, sys, time
exe, work, t0, t1, table = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
levels = {int(r["Id"]): r["Formation"] for r in json.load(open(table))}
end = open(f"{work}/bot.log").read()
bot_frames = int(re.search(r"after (\d+) frames", end).group(1))
lines = open(f"{work}/lines.txt").read().splitlines()
battles = []
for l in lines:
    lv = int(re.search(r"level (\d+)", l).group(1))
    cells = re.search(r"cells (\S+)", l).group(1)
    battles.append((cells, levels[lv]))
frames = 0
start = time.monotonic()
for p, e in battles:
    out = subprocess.run([exe, "--headless", "--quiet", "--battle", p, e, "--storage-dir", f"{work}/sandbox"],
                         capture_output=True, text=True).stdout
    frames += int(re.search(r"frames: (\d+)", out).group(1))
sand = time.monotonic() - start
bot = t1 - t0
n = len(battles)
played = len(set(int(re.search(r"level (\d+)", l).group(1)) for l in lines))
print(f"battles: {n} over {played} levels")
print(f"autoplay: {bot:.2f} s wall, {1000*bot/n:.1f} ms per battle, {bot_frames} frames, {1e6*bot/bot_frames:.1f} us per frame")
print(f"sandbox:  {sand:.2f} s wall, {1000*sand/n:.1f} ms per battle, {frames} frames, {1e6*sand/frames:.1f} us per frame "
      "(each battle a fresh process: start-up included)")
print(f"ratio per battle: {bot/sand:.2f}; ratio per frame: {(bot/bot_frames)/(sand/frames):.2f}")
PY
