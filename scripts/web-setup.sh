#!/usr/bin/env bash
# Sets up the web toolchain in build/web-toolchain (or $MF_WEB_TOOLCHAIN):
# emscripten (its architecture-independent Debian package, unpacked, running
# on the system's clang-19, lld-19 and binaryen), the libraries the game links
# built for wasm from their Debian source packages (SDL2, FreeType, HarfBuzz,
# SDL2_ttf, SDL2_mixer with WAV only, Recast/Detour) and puppeteer-core from
# npm for the browser test. Everything comes from the Debian and npm
# registries through apt and npm. Idempotent: each piece is built once and
# marked done; a second run only checks the marks. Prints the environment
# file to source on its last line ("env: <file>").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TC=${MF_WEB_TOOLCHAIN:-$ROOT/build/web-toolchain}
JOBS=${MF_WEB_JOBS:-4}
mkdir -p "$TC"
TC=$(cd "$TC" && pwd)
PREFIX=$TC/sysroot
STAMPS=$TC/stamps
mkdir -p "$STAMPS" "$PREFIX"

EMSCRIPTEN_VERSION=3.1.69+dfsg-3
RECAST_VERSION=1.5.1+git20210215.e75adf8-1
# Source packages of the system's release; the versions its -dev packages link natively.
SOURCES=(libsdl2 freetype harfbuzz libsdl2-ttf libsdl2-mixer)

fail() { echo "web-setup: $*" >&2; exit 1; }
note() { echo "web-setup: $*" >&2; }
done_mark() { [ -f "$STAMPS/$1" ]; }
mark() { touch "$STAMPS/$1"; }

# --- Debian packages of the host: the compiler emscripten drives, the wasm
# optimiser, the browser, node and npm.
PACKAGES=(clang-19 lld-19 llvm-19 binaryen chromium node-acorn dpkg-dev python3 fonts-dejavu-core)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  note "installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || fail "apt-get update failed"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || fail "cannot install ${missing[*]}"
fi

# --- A private apt configuration: the system's own Debian mirror, with the
# source lines of this release and the binary lines of the next one (for the
# emscripten package only). The system's apt set-up is not touched.
APT=$TC/apt
if ! done_mark apt-lists; then
  mirror=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk '/^URIs:/{u=$2} /^Suites:/{ for (i=2;i<=NF;i++) if ($i=="bookworm") {print u; exit} }' "$f")
    [ -n "$mirror" ] && break
  done
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1=="deb" && $0 ~ / bookworm / {for (i=2;i<=NF;i++) if ($i !~ /^\[/) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [ -n "$mirror" ] || fail "no Debian bookworm mirror in the system's apt sources"
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/etc"
  key=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$APT/etc/sources.list" <<LIST
deb-src [signed-by=$key] $mirror bookworm main
deb [signed-by=$key] $mirror trixie main
LIST
  cat >"$APT/etc/apt.conf" <<CONF
Dir::Etc::sourcelist "$APT/etc/sources.list";
Dir::Etc::sourceparts "-";
Dir::State::lists "$APT/lists";
Dir::Cache "$APT/cache";
Dir::State::status "/var/lib/dpkg/status";
APT::Sandbox::User "root";
Acquire::Languages "none";
CONF
  APT_CONFIG=$APT/etc/apt.conf apt-get update -qq -o APT::Architectures=amd64 >/dev/null ||
    fail "apt-get update of the private configuration failed"
  mark apt-lists
fi
export APT_CONFIG=$APT/etc/apt.conf
[ "$(id -u)" -eq 0 ] || note "not root: the private apt lists need a writable $APT"

# --- emscripten: unpacked, not installed.
EMSDK=$TC/emscripten
EMCC_DIR=$EMSDK/usr/share/emscripten
if ! done_mark emscripten; then
  note "fetching emscripten $EMSCRIPTEN_VERSION"
  rm -rf "$EMSDK" "$TC/deb"
  mkdir -p "$TC/deb"
  (cd "$TC/deb" && apt-get download -qq "emscripten=$EMSCRIPTEN_VERSION") || fail "cannot download emscripten"
  dpkg -x "$TC"/deb/emscripten_*.deb "$EMSDK" || fail "cannot unpack emscripten"
  rm -rf "$TC/deb"
  # binaryen 108 does not know --no-stack-ir, which emscripten 3.1.69 passes.
  mkdir -p "$TC/bin"
  cat >"$TC/bin/wasm-opt" <<'WRAP'
#!/bin/sh
# wasm-opt without the options binaryen 108 does not know.
for a in "$@"; do
  shift
  [ "$a" = "--no-stack-ir" ] && continue
  set -- "$@" "$a"
done
exec /usr/bin/wasm-opt "$@"
WRAP
  chmod +x "$TC/bin/wasm-opt"
  for t in wasm-as wasm-dis wasm-metadce wasm-emscripten-finalize wasm-ctor-eval wasm-split wasm2js wasm-reduce wasm-shell; do
    [ -x /usr/bin/$t ] && ln -sf /usr/bin/$t "$TC/bin/$t"
  done
  # The package's own cache holds its system libraries prebuilt (libc,
  # libc++, GL, ... in every variant): used in place, nothing is rebuilt.
  cat >"$TC/emscripten.config" <<CFG
import os
LLVM_ROOT = '/usr/lib/llvm-19/bin'
BINARYEN_ROOT = '$TC'
NODE_JS = '$(command -v node)'
CACHE = '$EMCC_DIR/cache'
FROZEN_CACHE = False
CFG
  mark emscripten
fi
# emscripten's JS optimiser imports acorn: Debian's node-acorn, linked into
# emscripten's own tree (node does not search /usr/share/nodejs).
if [ ! -e "$EMCC_DIR/node_modules/acorn" ] && [ -d /usr/share/nodejs/acorn ]; then
  mkdir -p "$EMCC_DIR/node_modules"
  ln -sf /usr/share/nodejs/acorn "$EMCC_DIR/node_modules/acorn"
fi
cat >"$TC/env.sh" <<ENV
export EM_CONFIG=$TC/emscripten.config
export EMCC_SKIP_SANITY_CHECK=1
export EM_CACHE=$EMCC_DIR/cache
export PATH=$EMCC_DIR:\$PATH
export MF_WEB_PREFIX=$PREFIX
export MF_WEB_TOOLCHAIN=$TC
export MF_WEB_NODE_MODULES=$TC/node/node_modules
ENV
# shellcheck disable=SC1091
. "$TC/env.sh"
[ -e "$EMCC_DIR/node_modules/acorn" ] || fail "acorn not found for emscripten (Debian package node-acorn)"
command -v emcc >/dev/null || fail "emcc not found in $EMCC_DIR"
if ! done_mark emcc-works; then
  echo 'int main(){return 0;}' >"$TC/probe.c"
  emcc -O2 "$TC/probe.c" -o "$TC/probe.js" >"$TC/probe.log" 2>&1 || { cat "$TC/probe.log" >&2; fail "emcc cannot build a probe"; }
  rm -f "$TC/probe.c" "$TC/probe.js" "$TC/probe.wasm"
  mark emcc-works
fi

# --- Library sources.
SRC=$TC/src
mkdir -p "$SRC"
fetch_source() { # name[=version] folder-glob
  local spec=$1 glob=$2
  if ! compgen -G "$SRC/$glob" >/dev/null; then
    note "fetching the source of $spec"
    (cd "$SRC" && apt-get source -qq --download-only "$spec" >/dev/null && \
      for d in *.dsc; do dpkg-source -x --no-check "$d" >/dev/null 2>&1 || true; done && \
      rm -f ./*.dsc ./*.tar.* ./*.diff.gz) || fail "cannot fetch the source of $spec"
    compgen -G "$SRC/$glob" >/dev/null || fail "no $glob after fetching $spec"
  fi
  compgen -G "$SRC/$glob" | head -n 1
}

# The unpacked source of a library not built yet (nothing when it is).
source_of() { # lib spec glob
  if done_mark "lib-$1"; then echo "-"; else fetch_source "$2" "$3"; fi
}

# The game uses wasm's own exceptions: setjmp/longjmp (FreeType's
# rasteriser) must use them too.
LIB_FLAGS="-sSUPPORT_LONGJMP=wasm"
EMCMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
  -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "-DCMAKE_C_FLAGS=-O2 $LIB_FLAGS"
  "-DCMAKE_CXX_FLAGS=-O2 $LIB_FLAGS")
cmake_lib() { # name source-dir args...
  local name=$1 dir=$2
  shift 2
  if done_mark "lib-$name"; then return; fi
  note "building $name for wasm"
  local b=$TC/build/$name
  rm -rf "$b"
  emcmake cmake -S "$dir" -B "$b" "${EMCMAKE_ARGS[@]}" "$@" >"$TC/build-$name.log" 2>&1 &&
    cmake --build "$b" -j"$JOBS" >>"$TC/build-$name.log" 2>&1 &&
    cmake --install "$b" >>"$TC/build-$name.log" 2>&1 || { tail -30 "$TC/build-$name.log" >&2; fail "building $name failed (log: $TC/build-$name.log)"; }
  rm -rf "$b"
  mark "lib-$name"
}

pc_file() { # name version cflags libs [requires]
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIX
Name: $1
Description: $1 (static, wasm)
Version: $2
Requires: ${5:-}
Cflags: $3
Libs: $4
PC
}

# The libraries build in two chains side by side (SDL2 then SDL2_mixer;
# FreeType, HarfBuzz, then Recast/Detour), SDL2_ttf after both: most of a
# library's time goes to its configure checks, one emcc link after another
# on a single core, so two chains keep two cores busy. The sources are
# fetched one after another (apt-get source unpacks into one folder).
# puppeteer-core comes from npm meanwhile.
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
pids=()
wait_all() { # fails when any background piece failed
  local pid status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  pids=()
  [ "$status" -eq 0 ] || fail "a piece of the toolchain failed to build (messages above)"
}

# --- puppeteer-core for the browser test (it drives the system's chromium).
if ! done_mark puppeteer; then
  (
    note "installing puppeteer-core from npm"
    mkdir -p "$TC/node"
    [ -f "$TC/node/package.json" ] || echo '{"name":"mergefront-web-test","private":true}' >"$TC/node/package.json"
    (cd "$TC/node" && npm install --no-audit --no-fund --silent puppeteer-core@24 >/dev/null) || fail "npm install puppeteer-core failed"
    mark puppeteer
  ) &
  pids+=($!)
fi

# SDL2 with the subsystems the game and SDL2_ttf/SDL2_mixer use: video (the
# GL context), events, audio, timers, threads' generic stubs, files, the
# filesystem paths. No renderer (the game draws with GL), joystick, haptic,
# HIDAPI, sensor, power, locale or URL opening; no disk audio or offscreen
# video driver (the dummy drivers stay for headless runs under node).
# SDL2's configure runs some 150 checks, each a full emcc link of a test
# program (about a second, most of its set-up time). Nearly all of them only
# ask whether a header declares a symbol, which compiling answers alone: its
# checks compile to a static library instead of linking a program. The four
# that need the link are given the answers the linked checks find with this
# emscripten (no -fvisibility, no -Wl,--no-undefined, iconv in libc). The
# configuration header comes out byte for byte the same.
SDL_CHECKS=(-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_GCC_FVISIBILITY= -DHAVE_NO_UNDEFINED=
  -DHAVE_LIBICONV= -DHAVE_BUILTIN_ICONV=1)
sdl_dir=$(source_of sdl2 libsdl2/bookworm 'libsdl2-2*')
mix_dir=$(source_of sdl2-mixer libsdl2-mixer/bookworm 'libsdl2-mixer-2*')
(
  cmake_lib sdl2 "$sdl_dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF "${SDL_CHECKS[@]}"
  cmake_lib sdl2-mixer "$mix_dir" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON
  done_mark pc-sdl2-mixer || { pc_file SDL2_mixer 2.6.2 "-I$PREFIX/include/SDL2" "-L$PREFIX/lib -lSDL2_mixer" sdl2; mark pc-sdl2-mixer; }
) &
pids+=($!)

ft_dir=$(source_of freetype freetype/bookworm 'freetype-2*')
hb_dir=$(source_of harfbuzz harfbuzz/bookworm 'harfbuzz-[0-9]*')
rc_dir=$(source_of recast "recastnavigation=$RECAST_VERSION" 'recastnavigation-*')
ttf_dir=$(source_of sdl2-ttf libsdl2-ttf/bookworm 'libsdl2-ttf-2*')
(
  cmake_lib freetype "$ft_dir" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

  # HarfBuzz: its single-file build, with FreeType, nothing else.
  if ! done_mark lib-harfbuzz; then
    note "building harfbuzz for wasm"
    hb_ver=$(basename "$hb_dir" | sed 's/^harfbuzz-//')
    b=$TC/build/harfbuzz
    mkdir -p "$b" "$PREFIX/include/harfbuzz"
    em++ -O2 $LIB_FLAGS -std=c++17 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT -I"$PREFIX/include/freetype2" \
      -c "$hb_dir/src/harfbuzz.cc" -o "$b/harfbuzz.o" >"$TC/build-harfbuzz.log" 2>&1 ||
      { tail -30 "$TC/build-harfbuzz.log" >&2; fail "building harfbuzz failed"; }
    emar rcs "$PREFIX/lib/libharfbuzz.a" "$b/harfbuzz.o"
    for h in "$hb_dir"/src/hb.h "$hb_dir"/src/hb-*.h; do
      case $(basename "$h") in hb-*-impl.h | hb-ot-*-table.h | *private*) ;; *) cp "$h" "$PREFIX/include/harfbuzz/" ;; esac
    done
    cp "$hb_dir"/src/hb-ot.h "$PREFIX/include/harfbuzz/"
    pc_file harfbuzz "$hb_ver" "-I$PREFIX/include/harfbuzz" "-L$PREFIX/lib -lharfbuzz" freetype2
    rm -rf "$b"
    mark lib-harfbuzz
  fi

  cmake_lib recast "$rc_dir" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
) &
pids+=($!)
wait_all

cmake_lib sdl2-ttf "$ttf_dir" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
  -DSDL2TTF_INSTALL=ON
done_mark pc-sdl2-ttf || { pc_file SDL2_ttf 2.20.1 "-I$PREFIX/include/SDL2" "-L$PREFIX/lib -lSDL2_ttf -lharfbuzz -lfreetype" sdl2; mark pc-sdl2-ttf; }

# nlohmann-json is header-only: the system's headers, copied beside the others.
if ! done_mark json; then
  [ -f /usr/include/nlohmann/json.hpp ] || fail "nlohmann-json3-dev is not installed (scripts/setup.sh)"
  rm -rf "$PREFIX/include/nlohmann"
  cp -r /usr/include/nlohmann "$PREFIX/include/nlohmann"
  mark json
fi

# The GL module's Khronos header (the desktop's, from libgl-dev): only types
# and constants; the functions are loaded at run time.
# stb's image reader (libstb-dev) is header-only as well.
if ! done_mark glheaders; then
  [ -f /usr/include/GL/glcorearb.h ] || fail "/usr/include/GL/glcorearb.h missing (libgl-dev, scripts/setup.sh)"
  [ -d /usr/include/stb ] || fail "/usr/include/stb missing (libstb-dev, scripts/setup.sh)"
  mkdir -p "$PREFIX/include/GL"
  cp /usr/include/GL/glcorearb.h "$PREFIX/include/GL/"
  rm -rf "$PREFIX/include/stb"
  cp -r /usr/include/stb "$PREFIX/include/stb"
  mark glheaders
fi

# The unpacked sources are not needed once every library is built.
rm -rf "$SRC" "$TC/build"

echo "env: $TC/env.sh"
