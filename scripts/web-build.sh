#!/usr/bin/env bash
# Builds the browser game into build/web/site (or $MF_WEB_BUILD_DIR/site):
# sets up the web toolchain (scripts/web-setup.sh), builds the bundles and the
# icon in a native build (the first argument, default build/release; its
# packer output is shipped as it is), then the game with emscripten.
# Usage: scripts/web-build.sh [NATIVE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-${MF_NATIVE_BUILD_DIR:-build/release}}
WEB=${MF_WEB_BUILD_DIR:-build/web}
JOBS=${MF_WEB_JOBS:-4}
# -Os: the smaller download (about 10% less wasm); -O2 is the faster code.
OPT=${MF_WEB_OPT:--Os}

envline=$(scripts/web-setup.sh | tail -n 1)
case $envline in
  env:\ *) ;;
  *) echo "web-build: the web toolchain could not be set up" >&2; exit 1 ;;
esac
# shellcheck disable=SC1090
. "${envline#env: }"

if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
  cmake -S . -B "$NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMF_BENCH=OFF >/dev/null
fi
cmake --build "$NATIVE" -j"$JOBS" --target mf_bundles mf_app_icons
NATIVE=$(cd "$NATIVE" && pwd)

if [ ! -f "$WEB/CMakeCache.txt" ] || ! grep -q "^MF_HOST_BUILD_DIR:PATH=$NATIVE\$" "$WEB/CMakeCache.txt" \
  || ! grep -q "^MF_WEB_OPT:STRING=$OPT\$" "$WEB/CMakeCache.txt"; then
  emcmake cmake -S . -B "$WEB" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$OPT -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="$OPT -DNDEBUG" -DMF_WERROR=ON -DMF_BENCH=OFF -DBUILD_TESTING=OFF \
    -DMF_WEB_OPT="$OPT" -DMF_WEB_PREFIX="$MF_WEB_PREFIX" -DMF_HOST_BUILD_DIR="$NATIVE" >/dev/null
fi
cmake --build "$WEB" -j"$JOBS" --target mf_site
echo "web-build: $WEB/site"
