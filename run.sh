#!/usr/bin/env bash
# Sets up, builds and starts the game: a window when a display is there,
# otherwise a headless session that prints what happens. Extra arguments go
# to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
BUILD=${MF_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMF_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target mergefront mf_bundles
exec "$BUILD/app/mergefront" "$@"
