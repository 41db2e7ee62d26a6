#!/usr/bin/env bash
# Balance check: the bot plays all 1000 levels for every policy and ad setting
# of the balance lab (greedy and video; seed 1 at fill rate 0.9, seed 7 at
# 0.5, no fill at all) on a Release build, and fails when any balance goal of
# content/BALANCE.md is missed. About five minutes of wall time, four games at
# a time; too long for ./test.sh, which plays levels 1-30 only.
#
#   scripts/balance-check.sh [-b RELEASE_BUILD_DIR] [-o OUT_DIR] [-j JOBS]
#
# Default: builds build/lab (Release) when needed; the report goes to
# build/balance-check/report.html.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/lab
OUT=build/balance-check
JOBS=4
while getopts "b:o:j:" opt; do
  case $opt in
    b) BUILD=$OPTARG ;;
    o) OUT=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    *) sed -n 2,12p "$0"; exit 2 ;;
  esac
done
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMF_BENCH=OFF >/dev/null
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
if [ "$type" != "Release" ]; then
  echo "balance-check: $BUILD is a '$type' build; the check needs a Release build" >&2
  exit 2
fi
cmake --build "$BUILD" -j"$(nproc)" --target mergefront >/dev/null
exec scripts/balance-lab.sh -n 1000 -p "greedy video" -r "1:0.9 7:0.5 1:0" -j "$JOBS" -b "$BUILD" -o "$OUT" -c
