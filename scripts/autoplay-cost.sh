#!/usr/bin/env bash
# What the pages, machines, ads and the bot cost on top of the battles, battle
# frame against battle frame: the bot plays levels 1..N headless (greedy,
# fresh save) and reports the wall and CPU time of its battle frames alone
# (--battle-timing: from each fight's start to its wipe-out); then the bare
# battle sandbox fights every one of those battles again from its battle code
# (--replay: same formations, level scene and seed) and reports its battle
# frames the same way, start-up and the settle after the wipe-out left out.
# Each battle's hash is compared: equal hashes, the same battle frame for frame.
# Repeated REPEATS times, the bot and its sandbox battles in turn (the machine
# is shared, so each repeat pairs runs made close together); prints each
# repeat, then min / median / max of the ratios and the load average.
#
#   scripts/autoplay-cost.sh [-n LEVELS] [-b BUILD_DIR] [-r REPEATS]   (default 30, build/lab, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
LEVELS=30
BUILD=build/lab
REPEATS=3
while getopts "n:b:r:" opt; do
  case $opt in
    n) LEVELS=$OPTARG ;;
    b) BUILD=$OPTARG ;;
    r) REPEATS=$OPTARG ;;
    *) sed -n 2,14p "$0"; exit 2 ;;
  esac
done
EXE="$BUILD/app/mergefront"
[ -x "$EXE" ] || { echo "autoplay-cost: no game at $EXE" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$EXE" "$WORK" "$LEVELS" "$REPEATS" <<'PY'
import os, re, statistics, subprocess, sys, time
exe, work, levels, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
LINE = re.compile(r"battle timing: code (\S+) hash (\S+) frames (\d+) wall (\S+) cpu (\S+) process (\S+)")
TOTAL = re.compile(r"battle timing: total battles (\d+) frames (\d+) wall (\S+) cpu (\S+) process (\S+)")

def load():
    return float(open("/proc/loadavg").read().split()[0])

def run(args):
    t0 = time.monotonic()
    out = subprocess.run(args, capture_output=True, text=True).stdout
    return out, time.monotonic() - t0

def total(out):
    m = TOTAL.search(out)
    if not m:
        sys.exit("autoplay-cost: no battle timing in the output:\n" + out[-2000:])
    return int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5))

rows = []
for r in range(repeats):
    load0 = load()
    storage = f"{work}/storage{r}"
    bot_out, bot_whole = run([exe, "--headless", "--quiet", "--battle-timing", "--autoplay", "greedy",
                              "--levels", str(levels), "--seed", "1", "--ads-latency-ms", "0",
                              "--storage-dir", storage])
    battles = LINE.findall(bot_out)
    bf, bw, bc, bp = total(bot_out)
    bot_frames_all = int(re.search(r"after (\d+) frames", bot_out).group(1))
    sf = sw = sc = sp = 0.0
    box_whole = 0.0
    same = 0
    for code, hash_, frames, *_ in battles:
        out, whole = run([exe, "--headless", "--quiet", "--battle-timing", "--replay", code,
                          "--storage-dir", f"{work}/sandbox"])
        box_whole += whole
        f, w, c, p = total(out)
        sf += f; sw += w; sc += c; sp += p
        m = LINE.search(out)
        same += 1 if m and m.group(2) == hash_ and int(m.group(3)) == int(frames) else 0
    load1 = load()
    row = dict(battles=len(battles), same=same, bf=bf, sf=int(sf), bot_all=bot_frames_all,
               wall=(bw / bf) / (sw / sf), cpu=(bc / bf) / (sc / sf), process=(bp / bf) / (sp / sf),
               bot_us=1e6 * bw / bf, box_us=1e6 * sw / sf, bot_cpu_us=1e6 * bc / bf, box_cpu_us=1e6 * sc / sf,
               whole=bot_whole / box_whole, load=(load0 + load1) / 2)
    rows.append(row)
    print(f"repeat {r + 1}: {row['battles']} battles, {row['same']} with the sandbox's hash and frames; "
          f"battle frames bot {bf} (of {bot_frames_all} frames), sandbox {int(sf)}")
    print(f"  per battle frame: bot {row['bot_us']:.1f} us wall / {row['bot_cpu_us']:.1f} us cpu, "
          f"sandbox {row['box_us']:.1f} us wall / {row['box_cpu_us']:.1f} us cpu")
    print(f"  bot / sandbox per battle frame: wall {row['wall']:.3f}, thread cpu {row['cpu']:.3f}, "
          f"process cpu {row['process']:.3f}; whole runs (start-up and every frame) {row['whole']:.2f}; "
          f"load {load0:.1f} -> {load1:.1f}")
    sys.stdout.flush()

def spread(key, fmt="{:.3f}"):
    v = sorted(x[key] for x in rows)
    return " / ".join(fmt.format(x) for x in (v[0], statistics.median(v), v[-1]))

print(f"over {repeats} repeats, min / median / max (goal per battle frame <= 1.1):")
print(f"  wall per battle frame, bot / sandbox        {spread('wall')}")
print(f"  thread cpu per battle frame, bot / sandbox  {spread('cpu')}")
print(f"  process cpu per battle frame, bot / sandbox {spread('process')}")
print(f"  bot us per battle frame (wall)              {spread('bot_us', '{:.1f}')}")
print(f"  sandbox us per battle frame (wall)          {spread('box_us', '{:.1f}')}")
print(f"  load average (1 min) during the repeat      {spread('load', '{:.1f}')} on {os.cpu_count()} cores")
PY
