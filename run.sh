#!/usr/bin/env bash
# Sets up, builds and starts the game: a window when a display is there,
# otherwise a headless session that prints what happens. Extra arguments go
# to the game (see ./run.sh --help). ./run.sh --web [--port N] builds the
# browser game and serves it on 127.0.0.1 (default port 8080).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# ./run.sh --web [--port N]: the browser game, built and served on 127.0.0.1.
if [ "${1:-}" = "--web" ]; then
  shift
  PORT=8080
  while [ $# -gt 0 ]; do
    case $1 in
      --port) PORT=${2:?--port needs a number}; shift 2 ;;
      --port=*) PORT=${1#--port=}; shift ;;
      *) echo "run.sh --web: unknown option '$1' (only --port N)" >&2; exit 2 ;;
    esac
  done
  scripts/web-build.sh "${MF_BUILD_DIR:-build/release}"
  SITE=${MF_WEB_BUILD_DIR:-build/web}/site
  echo "Mergefront in the browser: http://127.0.0.1:$PORT/ (Ctrl+C stops the server)"
  exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$SITE"
fi
BUILD=${MF_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMF_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target mergefront mf_bundles
exec "$BUILD/app/mergefront" "$@"
