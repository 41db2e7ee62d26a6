#!/usr/bin/env bash
# The Debian package round trip: builds the .deb with cpack from a build
# folder (default build/test), installs it with dpkg -i, starts the installed
# game (--version, then a headless session of 300 frames on a storage folder
# of its own), removes it with dpkg -r and checks that the installed files are
# gone while everything the game stored for the player is still there. Needs root (dpkg); refuses to
# run when a mergefront package is already installed, which it would remove.
#   scripts/deb-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/test}

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-check: needs root (dpkg -i / dpkg -r)" >&2
  exit 2
fi
if dpkg-query -W -f='${Status}' mergefront 2>/dev/null | grep -q "install ok installed"; then
  echo "deb-check: a mergefront package is installed already; remove it first (dpkg -r mergefront)" >&2
  exit 2
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  echo "deb-check: $BUILD is not a configured build folder" >&2
  exit 2
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then dpkg -r mergefront >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$BUILD" --target mergefront mf_bundles mf_app_icons -j"$(nproc)" >/dev/null 2>&1
(cd "$BUILD" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/mergefront_*.deb)
echo "deb-check: built $(basename "$deb")"
echo "deb-check: depends: $(dpkg-deb -f "$deb" Depends)"

dpkg -i "$deb" >/dev/null
installed=1
for f in /usr/bin/mergefront /usr/share/mergefront/ui /usr/share/applications/org.mergefront.Mergefront.desktop \
         /usr/share/metainfo/org.mergefront.Mergefront.metainfo.xml \
         /usr/share/icons/hicolor/512x512/apps/org.mergefront.Mergefront.png; do
  [ -f "$f" ] || { echo "deb-check: $f is not installed" >&2; exit 1; }
done
/usr/bin/mergefront --version
mkdir -p "$work/storage" "$work/state"
XDG_STATE_HOME="$work/state" /usr/bin/mergefront --headless --frames 300 --storage-dir "$work/storage" --quiet \
  >/dev/null
grep -q "data /usr/share/mergefront" "$work"/state/mergefront/*.log \
  || { echo "deb-check: the installed game did not read /usr/share/mergefront" >&2; exit 1; }
stored=$(cd "$work/storage" && find . -type f | sort)
[ -n "$stored" ] || { echo "deb-check: the game stored nothing" >&2; exit 1; }

dpkg -r mergefront >/dev/null
installed=0
for f in /usr/bin/mergefront /usr/share/mergefront /usr/share/applications/org.mergefront.Mergefront.desktop; do
  [ ! -e "$f" ] || { echo "deb-check: $f is left after dpkg -r" >&2; exit 1; }
done
[ "$(cd "$work/storage" && find . -type f | sort)" = "$stored" ] \
  || { echo "deb-check: dpkg -r touched the player's files" >&2; exit 1; }
echo "deb-check: installed, started and removed cleanly; the player's files are kept"
