#!/usr/bin/env python3
"""Balance lab report: reads the bot's level lines of each run and writes
lines.csv (every battle) and report.html (headline numbers, the balance goals
and inline SVG plots). Standard library only.

    balance-report.py --out DIR --levels N [--wall SECONDS] [--check] RUN=LOGFILE ...

RUN is POLICY or POLICY-sSEED-fFILL (as scripts/balance-lab.sh names its runs);
a video run is compared with the greedy run of the same seed and fill rate.
With --check the exit code is 1 when a goal of content/BALANCE.md is missed.
"""
import argparse
import csv
import html
import math
import os
import re
import sys

LINE = re.compile(
    r"^autoplay: level (\d+) attempt (\d+) (won|lost) share ([\d.]+) gold (\S+) -> (\S+) "
    r"prices (\S+) (\S+) army (\S+) enemy (\S+) time ([\d.]+) s log10 ([\d.-]+) ([\d.-]+) ([\d.-]+)"
    r"(?: taps (\d+))? cells (\S+)")
FIELDS = ["policy", "level", "attempt", "won", "share", "gold_before", "gold_after", "melee_price",
          "ranged_price", "army_value", "enemy_value", "game_seconds", "log10_gold", "log10_melee",
          "log10_ranged", "taps", "cells"]
COLOURS = {"greedy": "#1f77b4", "video": "#d62728", "tutorial": "#2ca02c"}
EXTRA = ["#9467bd", "#8c564b", "#17becf"]


def read_log(path):
    rows = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for text in f:
            m = LINE.match(text)
            if not m:
                continue
            g = m.groups()
            rows.append({
                "level": int(g[0]), "attempt": int(g[1]), "won": g[2] == "won", "share": float(g[3]),
                "gold_before": g[4], "gold_after": g[5], "melee_price": g[6], "ranged_price": g[7],
                "army_value": float(g[8]), "enemy_value": float(g[9]), "game_seconds": float(g[10]),
                "log10_gold": float(g[11]), "log10_melee": float(g[12]), "log10_ranged": float(g[13]),
                "taps": int(g[14] or 0), "cells": g[15],
            })
    return rows


def stuck_reason(path):
    err = os.path.splitext(path)[0] + ".err"
    if not os.path.exists(err):
        return ""
    with open(err, encoding="utf-8", errors="replace") as f:
        for text in f:
            if "autoplay stuck" in text:
                return text.split("autoplay stuck:", 1)[1].strip()
    return ""


class Summary:
    def __init__(self, name, rows, levels, stuck):
        self.name = name
        self.rows = rows
        self.stuck = stuck
        self.attempts = {}      # level -> battles fought on it
        self.won = {}           # level -> won at last
        self.last = {}          # level -> last line of the level
        for r in rows:
            lv = r["level"]
            self.attempts[lv] = max(self.attempts.get(lv, 0), r["attempt"])
            self.won[lv] = self.won.get(lv, False) or r["won"]
            self.last[lv] = r
        self.finished = sorted(lv for lv, w in self.won.items() if w)
        self.reached = (max(self.finished) + 1) if self.finished else 1
        self.complete = self.reached > levels
        won_levels = [self.attempts[lv] for lv in self.finished]
        self.total_attempts = sum(won_levels)
        # Over every level played: a level never won counts against it.
        played = len(self.attempts)
        self.within3 = sum(1 for a in won_levels if a <= 3) / played if played else 0.0
        self.max_attempts = max(self.attempts.values()) if self.attempts else 0
        # Longest run of levels whose gold after the claim stays below the cheaper price.
        self.stall = 0
        self.stall_at = 0
        run = 0
        for lv in self.finished:
            r = self.last[lv]
            if r["log10_gold"] < min(r["log10_melee"], r["log10_ranged"]) and r["gold_after"] != "MAX":
                run += 1
                if run > self.stall:
                    self.stall, self.stall_at = run, lv
            else:
                run = 0
        self.game_seconds = sum(r["game_seconds"] for r in rows)
        self.policy, self.setting = (name.split("-", 1) + [""])[:2]
        self.first = sum(1 for lv in self.finished if self.attempts[lv] == 1) / len(self.finished) \
            if self.finished else 0.0
        # Highest grade of each kind seen on the grid so far, per level; unlocks.
        self.grades = {}
        best = [0, 0]
        self.unlocks = []
        for r in rows:
            for cell in r["cells"].split("|"):
                unit = int(cell) if cell.isdigit() else 0
                kind = unit // 1000 - 1
                if kind in (0, 1) and unit % 1000 > best[kind]:
                    best[kind] = unit % 1000
                    self.unlocks.append(r["level"])
            self.grades[r["level"]] = tuple(best)
        self.taps = {}
        for r in rows:
            self.taps[r["level"]] = self.taps.get(r["level"], 0) + r["taps"]
        self.mean_taps = sum(self.taps.values()) / len(self.taps) if self.taps else 0.0
        # Gold after the claim over the cheaper price, log10, on the levels won.
        self.gold_ratio = {lv: self.last[lv]["log10_gold"] - min(self.last[lv]["log10_melee"],
                                                               self.last[lv]["log10_ranged"])
                           for lv in self.finished}
        self.cannot_afford = sum(1 for v in self.gold_ratio.values() if v < -1e-9)
        self.under50 = sum(1 for v in self.gold_ratio.values() if v < math.log10(50)) / len(self.gold_ratio) \
            if self.gold_ratio else 0.0

    def army_at(self, level):
        r = self.last.get(level)
        return r["army_value"] if r else 0.0


def goals(s, levels, by_name):
    """(goal, met, figure) for one run."""
    out = []
    g = s.grades.get(max(s.grades), (0, 0)) if s.grades else (0, 0)
    gap = (max(s.unlocks) / len(s.unlocks)) if s.unlocks else float("inf")
    if s.policy == "greedy" or s.policy == "video":
        out.append((f"reaches level {levels + 1}", s.complete, f"reached {s.reached}"))
    if s.policy == "greedy":
        out.append(("no level needs more than 3 attempts", s.max_attempts <= 3, f"most {s.max_attempts}"))
        out.append(("90-99 % of levels won at the first attempt", 0.90 <= s.first <= 0.99,
                    f"{100 * s.first:.1f} %"))
        top = max((lv for lv in s.grades if lv <= min(levels, 1000)), default=0)
        gt = s.grades.get(top, (0, 0))
        grade_goal = min(levels, 1000) < 1000 or gt == (20, 20)
        out.append(("grade 20 of each kind before level 1000", grade_goal, f"melee {gt[0]}, ranged {gt[1]}"))
        out.append(("a new grade at least every 60 levels on average", gap <= 60, f"every {gap:.1f} levels"))
        out.append(("at most 12 taps per level on average", s.mean_taps <= 12, f"{s.mean_taps:.1f}"))
        out.append(("after every level a unit is affordable", s.cannot_afford == 0,
                    f"{s.cannot_afford} levels short"))
        out.append(("gold below 50 prices on 90 % of levels", s.under50 >= 0.90, f"{100 * s.under50:.1f} %"))
    if s.policy == "video" and not s.setting.endswith("f0"):
        greedy = by_name.get("greedy" + ("-" + s.setting if s.setting else ""))
        if greedy:
            marks = [lv for lv in (250, 500, 750, 1000) if lv <= levels]
            ratios = [s.army_at(lv) / greedy.army_at(lv) if greedy.army_at(lv) else 0.0 for lv in marks]
            fewer = s.complete and greedy.complete and s.total_attempts <= 0.85 * greedy.total_attempts
            met = (bool(ratios) and min(ratios) >= 1.3) or fewer
            out.append(("videos worth it: army 1.3 x greedy at 250/500/750/1000 or 15 % fewer attempts", met,
                        "army x " + ", ".join(f"{r:.2f}" for r in ratios) +
                        f"; attempts {s.total_attempts} vs {greedy.total_attempts}"))
    return out


# ---- SVG ------------------------------------------------------------------------------------

W, H, ML, MR, MT, MB = 860, 300, 60, 20, 20, 40


def nice_ticks(lo, hi, count=6):
    if hi <= lo:
        hi = lo + 1
    step = 10 ** math.floor(math.log10((hi - lo) / count))
    for m in (1, 2, 5, 10):
        if (hi - lo) / (step * m) <= count:
            step *= m
            break
    t = math.ceil(lo / step) * step
    out = []
    while t <= hi + 1e-9:
        out.append(round(t, 10))
        t += step
    return out


def plot(series, xlabel, ylabel, xmax=None, ymin=None, ymax=None, bars=False, marks=()):
    """series: list of (label, colour, [(x, y)], dash). Returns an <svg> string."""
    xs = [x for _, _, pts, _ in series for x, _ in pts] or [0, 1]
    ys = [y for _, _, pts, _ in series for _, y in pts] or [0, 1]
    x0, x1 = 0, xmax if xmax else max(xs)
    y0 = min(ys) if ymin is None else ymin
    y1 = max(ys) if ymax is None else ymax
    if y1 <= y0:
        y1 = y0 + 1
    if x1 <= x0:
        x1 = x0 + 1

    def sx(x):
        return ML + (x - x0) / (x1 - x0) * (W - ML - MR)

    def sy(y):
        return H - MB - (y - y0) / (y1 - y0) * (H - MT - MB)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect x="{ML}" y="{MT}" width="{W-ML-MR}" height="{H-MT-MB}" fill="#fafafa" stroke="#999"/>']
    for t in nice_ticks(y0, y1):
        out.append(f'<line x1="{ML}" x2="{W-MR}" y1="{sy(t):.1f}" y2="{sy(t):.1f}" stroke="#e3e3e3"/>'
                   f'<text x="{ML-4}" y="{sy(t)+4:.1f}" text-anchor="end">{t:g}</text>')
    for t in nice_ticks(x0, x1, 10):
        out.append(f'<text x="{sx(t):.1f}" y="{H-MB+14}" text-anchor="middle">{t:g}</text>')
    out.append(f'<text x="{(ML+W-MR)/2}" y="{H-6}" text-anchor="middle">{html.escape(xlabel)}</text>')
    out.append(f'<text x="14" y="{(MT+H-MB)/2}" text-anchor="middle" '
               f'transform="rotate(-90 14 {(MT+H-MB)/2})">{html.escape(ylabel)}</text>')
    nser = max(1, len(series))
    for i, (label, colour, pts, dash) in enumerate(series):
        if bars:
            bw = max(1.0, (W - ML - MR) / max(1, (x1 - x0)) / nser)
            for x, y in pts:
                out.append(f'<rect x="{sx(x) - bw*nser/2 + i*bw:.1f}" y="{sy(y):.1f}" width="{bw:.1f}" '
                           f'height="{max(0.0, sy(y0)-sy(y)):.1f}" fill="{colour}" opacity="0.8"/>')
        elif pts:
            d = " ".join(f"{sx(x):.1f},{sy(y):.1f}" for x, y in pts)
            dash_attr = f' stroke-dasharray="{dash}"' if dash else ""
            out.append(f'<polyline points="{d}" fill="none" stroke="{colour}" stroke-width="1.3"{dash_attr}/>')
        out.append(f'<rect x="{ML+10+i*150}" y="{MT+6}" width="12" height="4" fill="{colour}"/>'
                   f'<text x="{ML+26+i*150}" y="{MT+11}">{html.escape(label)}</text>')
    for x, colour, label in marks:
        out.append(f'<line x1="{sx(x):.1f}" x2="{sx(x):.1f}" y1="{MT}" y2="{H-MB}" stroke="{colour}" '
                   f'stroke-width="2" stroke-dasharray="4 3"/>'
                   f'<text x="{sx(x)+3:.1f}" y="{MT+28}" fill="{colour}">{html.escape(label)}</text>')
    out.append("</svg>")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--levels", type=int, required=True)
    ap.add_argument("--wall", type=float, default=0.0)
    ap.add_argument("--check", action="store_true", help="exit 1 when a balance goal is missed")
    ap.add_argument("runs", nargs="+", help="POLICY=LOGFILE")
    a = ap.parse_args()

    summaries = []
    for i, run in enumerate(a.runs):
        name, _, path = run.partition("=")
        if not path or not os.path.exists(path):
            sys.exit(f"balance-report: no log file for '{run}'")
        summaries.append(Summary(name, read_log(path), a.levels, stuck_reason(path)))
    colour = {s.name: COLOURS.get(s.name, EXTRA[i % len(EXTRA)]) for i, s in enumerate(summaries)}
    palette = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#17becf", "#e377c2"]
    if len(summaries) > 1:
        colour = {s.name: palette[i % len(palette)] for i, s in enumerate(summaries)}

    os.makedirs(a.out, exist_ok=True)
    with open(os.path.join(a.out, "lines.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(FIELDS)
        for s in summaries:
            for r in s.rows:
                w.writerow([s.name] + [int(r["won"]) if k == "won" else r[k] for k in FIELDS[1:]])

    xmax = max([a.levels] + [s.reached for s in summaries])
    by_name = {s.name: s for s in summaries}
    rows = []
    goal_rows = []
    missed = 0
    for s in summaries:
        rows.append(
            f"<tr><td>{html.escape(s.name)}</td><td>{s.reached}</td>"
            f"<td>{html.escape(s.stuck) or ('-' if s.complete else 'stopped')}</td>"
            f"<td>{100 * s.first:.1f} %</td><td>{s.max_attempts}</td><td>{s.total_attempts}</td>"
            f"<td>{s.grades.get(max(s.grades), (0, 0))[0] if s.grades else 0} / "
            f"{s.grades.get(max(s.grades), (0, 0))[1] if s.grades else 0}</td>"
            f"<td>{s.mean_taps:.1f}</td><td>{100 * s.under50:.1f} %</td><td>{s.cannot_afford}</td>"
            f"<td>{s.game_seconds / 3600:.1f} h</td></tr>")
        for goal, met, figure in goals(s, a.levels, by_name):
            missed += 0 if met else 1
            goal_rows.append(f"<tr><td>{html.escape(s.name)}</td><td>{html.escape(goal)}</td>"
                             f"<td>{'met' if met else '<b>missed</b>'}</td><td>{html.escape(figure)}</td></tr>")

    def lg(v):
        return math.log10(v) if v > 0 else 0.0

    plots = []
    plots.append(("Attempts per level", "Battles fought on each level (1 = won at the first try).",
                  plot([(s.name, colour[s.name], sorted(s.attempts.items()), "") for s in summaries],
                       "level", "attempts", xmax=xmax, ymin=0)))
    grades = []
    for s in summaries:
        grades.append((s.name + " melee", colour[s.name], [(lv, g[0]) for lv, g in sorted(s.grades.items())], ""))
        grades.append((s.name + " ranged", colour[s.name], [(lv, g[1]) for lv, g in sorted(s.grades.items())],
                       "4 3"))
    plots.append(("Grade reached per level", "Highest melee (solid) and ranged (dashed) grade on the grid so far.",
                  plot(grades, "level", "grade", xmax=xmax, ymin=0, ymax=20)))
    taps = []
    for s in summaries:
        pts = sorted(s.taps.items())
        # Mean over blocks of ten levels: single levels jump with unlock popups and ads.
        block = {}
        for lv, t in pts:
            block.setdefault((lv - 1) // 10, []).append(t)
        taps.append((s.name, colour[s.name], [(k * 10 + 5, sum(v) / len(v)) for k, v in sorted(block.items())], ""))
    plots.append(("Taps per level", "Taps and drags of the bot per level (all attempts, ads closed included), "
                  "mean per block of ten levels.", plot(taps, "level", "taps", xmax=xmax, ymin=0)))
    ratio = [(s.name, colour[s.name], sorted(s.gold_ratio.items()), "") for s in summaries]
    plots.append(("Gold on hand / cheapest price", "log10 of the gold after the claim over the cheaper unit price "
                  "(0 = one unit affordable, 1.7 = 50 units).", plot(ratio, "level", "log10 gold / price", xmax=xmax)))
    strength = []
    for s in summaries:
        strength.append((s.name, colour[s.name], [(lv, lg(r["army_value"]) - lg(r["enemy_value"]))
                                                  for lv, r in sorted(s.last.items())], ""))
    plots.append(("Army value / enemy value", "log10 of the sum of Hp x Atk of the player's army over that of "
                  "the enemy formation in the level's last battle.", plot(strength, "level", "log10 ratio",
                                                                          xmax=xmax)))
    value = []
    for s in summaries:
        value.append((s.name + " army", colour[s.name],
                      [(lv, lg(s.last[lv]["army_value"])) for lv in sorted(s.last)], ""))
        value.append((s.name + " enemy", colour[s.name],
                      [(lv, lg(s.last[lv]["enemy_value"])) for lv in sorted(s.last)], "4 3"))
    plots.append(("Army value against enemy value",
                  "log10 of the sum of Hp x Atk of the player's army (solid) and of the enemy formation (dashed) "
                  "in the level's last battle.", plot(value, "level", "log10 Hp x Atk", xmax=xmax)))
    marks = [(s.reached, colour[s.name], f"{s.name} stuck on {s.reached}") for s in summaries if not s.complete]
    reach = [(s.name, colour[s.name], [(0, 0)] + [(lv, lv) for lv in s.finished], "") for s in summaries]
    plots.append(("Where each run got stuck",
                  "Levels won against the level played; a dashed mark where a run stopped without reaching "
                  f"level {a.levels + 1}." + ("" if marks else " No run got stuck."),
                  plot(reach, "level", "levels won", xmax=xmax, ymin=0, marks=marks)))

    page = ["<!doctype html><html><head><meta charset='utf-8'><title>Mergefront balance lab</title>",
            "<style>body{font-family:sans-serif;margin:24px;max-width:900px}table{border-collapse:collapse}"
            "td,th{border:1px solid #bbb;padding:3px 8px;font-size:13px}</style></head><body>",
            f"<h1>Balance lab: levels 1-{a.levels}</h1>",
            f"<p>Wall time {a.wall:.0f} s, one process per run.</p>" if a.wall else "",
            "<table><tr><th>run</th><th>reached</th><th>stuck</th><th>won at the first attempt</th>"
            "<th>most attempts</th><th>attempts</th><th>grades melee / ranged</th><th>taps per level</th>"
            "<th>gold below 50 prices</th><th>levels without an affordable unit</th><th>game time</th></tr>",
            "\n".join(rows), "</table>",
            "<h2>Goals</h2><table><tr><th>run</th><th>goal</th><th></th><th>figure</th></tr>",
            "\n".join(goal_rows), "</table>"]
    for title, note, svg in plots:
        page.append(f"<h2>{html.escape(title)}</h2><p>{html.escape(note)}</p>{svg}")
    page.append("<p>Raw data: lines.csv (one row per battle).</p></body></html>")
    with open(os.path.join(a.out, "report.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(page))

    for s in summaries:
        print(f"{s.name}: reached {s.reached}, first attempt {100 * s.first:.1f} %, most attempts "
              f"{s.max_attempts}, attempts {s.total_attempts}, taps {s.mean_taps:.1f}, gold < 50 prices "
              f"{100 * s.under50:.1f} %" + (f", stuck: {s.stuck}" if s.stuck else ""))
        for goal, met, figure in goals(s, a.levels, by_name):
            print(f"  {'met   ' if met else 'MISSED'} {goal}: {figure}")
    print(f"report: {os.path.join(a.out, 'report.html')}")
    if a.check and missed:
        sys.exit(f"balance-report: {missed} goal(s) missed")


if __name__ == "__main__":
    main()
