#!/usr/bin/env bash
# Style and static checks of the engine core (nodes, world, routines,
# machines: the code every callback passes through). clang-format must leave
# the files as they are; clang-tidy (checks in .clang-tidy) must find nothing.
# Uses a compile database of its own (configure only, no unity batches).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
files=(engine/core/*.h engine/core/*.cpp)
clang-format --dry-run --Werror "${files[@]}"
cmake -S . -B build/lint -DMF_UNITY=OFF -DMF_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
printf '%s\n' engine/core/*.cpp | xargs -P "$JOBS" -n 1 clang-tidy -p build/lint --quiet --warnings-as-errors='*' 2>/dev/null
echo "lint: engine/core clean"
