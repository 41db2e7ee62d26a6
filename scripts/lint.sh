#!/usr/bin/env bash
# Style and static checks over every C++ file that ships: the engine, the
# game's folders, app/, tools/, tests/, bench/ and fuzz/ (formatting only: the
# fuzz targets build with clang in their own step). clang-format must leave
# the files as they are; clang-tidy (checks in .clang-tidy) must find nothing.
# clang-tidy reads the unity batches of a configure-only build (build/lint),
# so each batch's headers are parsed once: the whole tree in a few CPU minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
mapfile -t files < <(git ls-files '*.h' '*.cpp')
clang-format --dry-run --Werror "${files[@]}"
echo "lint: clang-format clean (${#files[@]} files)"

cmake -S . -B build/lint -DMF_UNITY=ON -DMF_BENCH=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
root=$(pwd)
folders=$(git ls-files '*.h' '*.cpp' | cut -d/ -f1 | sort -u | paste -sd'|')
mapfile -t units < <(find build/lint -path '*/Unity/unity_*.cxx' | sort)
out=build/lint/tidy.log
printf '%s\n' "${units[@]}" | xargs -P "$JOBS" -n 1 clang-tidy -p build/lint --quiet \
  --extra-arg=-Wno-unknown-warning-option --header-filter="^$root/($folders)/" >"$out" 2>/dev/null || true
if grep -q "warning:\|error:" "$out"; then
  grep -E "warning:|error:" "$out" | sort -u
  echo "lint: clang-tidy findings above (full output in $out)"
  exit 1
fi
echo "lint: clang-tidy clean (${#units[@]} unity batches)"
