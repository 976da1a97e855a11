#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's own source packages, once, into
# PREFIX (static libraries and headers). Each library is pinned to the version Debian offers
# and rebuilt only when that version changes (one stamp file per library).
# usage: web/build-deps.sh DEPS_FOLDER JOBS   (emcc, emcmake and EM_CACHE set up by ./dev)
set -euo pipefail

DEPS="$1"
JOBS="${2:-4}"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
mkdir -p "$PREFIX" "$SRC" "$DEPS/stamps"

# The version apt would fetch for a source package (without downloading anything).
source_version() {
  apt-get source --print-uris "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n1
}

# Fetches the source package and unpacks its upstream tarball; prints the unpacked folder.
unpack() {
  local pkg="$1" version="$2" dir="$SRC/$1-$2"
  if [ ! -d "$dir" ]; then
    local fetch="$SRC/fetch-$pkg"
    rm -rf "$fetch" && mkdir -p "$fetch"
    (cd "$fetch" && apt-get source --download-only "$pkg" >/dev/null)
    local orig
    orig="$(ls "$fetch"/*.orig.tar.* | grep -v '\.asc$' | head -n1)"
    mkdir -p "$dir.tmp"
    tar -xf "$orig" -C "$dir.tmp" --strip-components=1
    mv "$dir.tmp" "$dir"
    rm -rf "$fetch"
  fi
  echo "$dir"
}

cmake_lib() {
  local dir="$1"; shift
  rm -rf "$dir/build-wasm"
  emcmake cmake -S "$dir" -B "$dir/build-wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/configure.log"
  cmake --build "$dir/build-wasm" -j "$JOBS" >"$dir/build.log"
  cmake --install "$dir/build-wasm" >"$dir/install.log"
}

build_zlib() {
  (cd "$1" && emconfigure ./configure --static --prefix="$PREFIX" >configure.log &&
    emmake make -j "$JOBS" libz.a >build.log && emmake make install >install.log)
}
build_libpng() {
  cmake_lib "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$PREFIX" \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}
build_pixman() {
  # Plain C: the browser build has no SSE2 or other SIMD paths of pixman's.
  (cd "$1" && emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared \
    --enable-static --disable-openmp --disable-gtk --disable-libpng --disable-mmx \
    --disable-sse2 --disable-ssse3 --disable-vmx --disable-arm-simd --disable-arm-neon \
    --disable-arm-iwmmxt --disable-mips-dspr2 --disable-loongson-mmi --disable-timers \
    --prefix="$PREFIX" >configure.log &&
    emmake make -C pixman -j "$JOBS" libpixman-1.la >build.log &&
    emmake make -C pixman install-libLTLIBRARIES install-libpixmanincludeHEADERS >install.log &&
    mkdir -p "$PREFIX/lib/pkgconfig" && cp pixman-1.pc "$PREFIX/lib/pkgconfig/")
}
build_libsdl2() {
  cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF
}
build_libsdl2-image() {
  # PNG only, through the library's built-in decoder.
  cmake_lib "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
}
build_libsdl2-mixer() {
  # MP3 only, through the library's built-in decoder (dr_mp3).
  cmake_lib "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_GME=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
}
build_pugixml() {
  cmake_lib "$1" -DPUGIXML_BUILD_TESTS=OFF
}

# In build order: libpng needs zlib, SDL_image and SDL_mixer need SDL.
for pkg in zlib libpng1.6 pixman libsdl2 libsdl2-image libsdl2-mixer pugixml; do
  version="$(source_version "$pkg")"
  [ -n "$version" ] || { echo "web deps: no source package '$pkg' (is the deb-src entry there?)" >&2; exit 1; }
  stamp="$DEPS/stamps/$pkg"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then continue; fi
  echo "web deps: building $pkg $version"
  dir="$(unpack "$pkg" "$version")"
  name="$pkg"; [ "$pkg" = libpng1.6 ] && name=libpng
  if ! "build_$name" "$dir"; then
    echo "web deps: building $pkg failed; see the logs in $dir" >&2
    exit 1
  fi
  echo "$version" >"$stamp"
done
