#!/bin/sh
# Installs what the Windows build needs, when any is missing: Debian's MinGW-w64 and Wine, and the
# libraries the program links, cross-built from Debian's source packages of them (the versions
# Debian builds its own packages from, with Debian's patches). The sources come through a private
# apt configuration made here (its own sources.list with deb-src entries, its own lists); the
# system's apt configuration is not touched.
#
#   tools/install_windows_deps.sh [CACHE]
#
# Each library is built once into CACHE/<source package>-<Debian source version>/ (default CACHE:
# ${XDG_CACHE_HOME:-$HOME/.cache}/tarvel-windows-deps), outside the clone, so a second build of
# the program finds them at once. Prints the installed prefixes, separated by ';', on standard
# output (for CMAKE_FIND_ROOT_PATH); everything else goes to standard error.
#
# All of them are static libraries. The program links SDL2 (zlib licence), libopenmpt (BSD),
# libpng (libpng licence) and zlib (zlib licence); the video module links FFmpeg (LGPL, GPL with
# x264), x264 (GPL), libvpx (BSD) and libopus (BSD), and xxHash (BSD) the recorder.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvel-windows-deps}
jobs=${TARVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Raised when a recipe below changes, so that what was built by an older one is built again.
recipe=1

PACKAGES="g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 nasm \
dpkg-dev xz-utils bzip2 make cmake pkg-config"

# shellcheck disable=SC2086
"$here/tools/install_packages.sh" $PACKAGES

host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib \
  STRIP=$host-strip WINDRES=$host-windres NM=$host-nm
# Nothing of the build machine's own libraries or pkg-config files may leak into a cross build.
export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

# The private apt configuration: the suite of the running release, as source entries. Its lists
# are fetched when missing or a day old; without a network, the lists already there answer.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$apt_dir/sources.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
EOF
papt() {
  apt-get -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources' -mtime -1 2>/dev/null)" ]; then
  papt update >/dev/null 2>&1 || [ -n "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources')" ] ||
    { echo "cannot fetch Debian's source lists" >&2; exit 1; }
fi

# The Debian source version apt would fetch for a source package ("1.6.39-2+deb12u5").
source_version() {
  v=$(papt source --print-uris "$1" 2>/dev/null |
    sed -n "s|^'[^']*/$1_\([^']*\)\.dsc'.*|\1|p" | sed 's/%2[bB]/+/g; s/%3[aA]/:/g' | head -n 1)
  [ -n "$v" ] || { echo "no source package $1 in Debian's lists" >&2; exit 1; }
  echo "$v"
}

# fetch PACKAGE VERSION: unpacks the source, Debian's patches applied, into $work/tree.
fetch() {
  work="$cache/work/$1-$2"
  rm -rf "$work"
  mkdir -p "$work/src"
  echo "Fetching the source of $1 $2" >&2
  (cd "$work/src" && papt source --download-only "$1" >/dev/null 2>&1 &&
    dpkg-source --no-check -x ./*.dsc "$work/tree" >/dev/null 2>&1) ||
    { echo "cannot fetch the source of $1 $2" >&2; exit 1; }
}

# licences PREFIX FILES...: copies the licence texts into PREFIX/share/licenses/.
licences() {
  dest=$1
  shift
  mkdir -p "$dest/share/licenses"
  for f in "$@"; do cp "$f" "$dest/share/licenses/"; done
}

# A build's log is kept beside it; a failure shows its end.
quiet() {
  "$@" >>"$work/log" 2>&1 || { tail -n 30 "$work/log" >&2; exit 1; }
}

# The recipes. Each runs in $work/tree and installs into $prefix.
build_zlib() {
  # Debian's tarball has no win32/ folder: the static library from the sources themselves.
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    quiet "$CC" -O2 -D_LARGEFILE64_SOURCE=1 -c $c.c -o $c.o
  done
  quiet "$AR" rcs libz.a ./*.o
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp zlib.h zconf.h "$prefix/include/"
  cp libz.a "$prefix/lib/"
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: $(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' zlib.h)
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
  licences "$prefix" LICENSE
  mv "$prefix/share/licenses/LICENSE" "$prefix/share/licenses/zlib.txt"
}

autotools() {  # autotools [configure options]: a static library for the host
  quiet ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static "$@"
  quiet make -j "$jobs"
  quiet make install
}

build_libpng1_6() {
  z=$(dep_prefix zlib)
  autotools CPPFLAGS="-I$z/include" LDFLAGS="-L$z/lib"
  licences "$prefix" LICENSE
  mv "$prefix/share/licenses/LICENSE" "$prefix/share/licenses/libpng.txt"
}

build_libsdl2() {
  autotools
  licences "$prefix" LICENSE.txt
  mv "$prefix/share/licenses/LICENSE.txt" "$prefix/share/licenses/SDL2.txt"
}

# The module formats need none of libopenmpt's optional decoders, as in the page's build.
build_libopenmpt() {
  autotools --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sdl2 \
    --without-sndfile --without-flac --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc
  licences "$prefix" LICENSE
  mv "$prefix/share/licenses/LICENSE" "$prefix/share/licenses/libopenmpt.txt"
}

# 8-bit only: the recorder gives x264 8-bit pictures, which an all-depths build codes alike.
build_x264() {
  quiet ./configure --host=$host --cross-prefix=$host- --prefix="$prefix" --enable-static \
    --disable-cli --disable-opencl --bit-depth=8 --disable-avs --disable-swscale --disable-lavf \
    --disable-ffms --disable-gpac --disable-lsmash
  quiet make -j "$jobs"
  quiet make install-lib-static
  licences "$prefix" COPYING
  mv "$prefix/share/licenses/COPYING" "$prefix/share/licenses/x264.txt"
}

# The VP9 encoder only: WebM recordings are all the program asks of it.
build_libvpx() {
  quiet ./configure --target=x86_64-win64-gcc --prefix="$prefix" --enable-static --disable-shared \
    --disable-vp8 --disable-vp9-decoder --enable-vp9-encoder --disable-examples --disable-tools \
    --disable-docs --disable-unit-tests
  quiet make -j "$jobs"
  quiet make install
  licences "$prefix" LICENSE PATENTS
  mv "$prefix/share/licenses/LICENSE" "$prefix/share/licenses/libvpx.txt"
  mv "$prefix/share/licenses/PATENTS" "$prefix/share/licenses/libvpx-PATENTS.txt"
}

build_opus() {
  autotools --disable-doc --disable-extra-programs --disable-stack-protector
  # Its build fortifies the C library's calls, whose checked forms MinGW-w64 keeps in libssp.
  sed -i 's/^Libs.private:.*/& -lssp/' "$prefix/lib/pkgconfig/opus.pc"
  licences "$prefix" COPYING
  mv "$prefix/share/licenses/COPYING" "$prefix/share/licenses/opus.txt"
}

# What --record uses and nothing more: the encoders and muxers of the recipes, over the
# recorder's own output callbacks (no devices or filters; the file protocol only for MP4's
# second pass, which moves its index to the front).
build_ffmpeg() {
  pc=""
  for d in x264 libvpx opus; do pc="$pc${pc:+:}$(dep_prefix $d)/lib/pkgconfig"; done
  PKG_CONFIG_LIBDIR=$pc quiet ./configure --prefix="$prefix" --enable-cross-compile \
    --arch=x86_64 --target-os=mingw32 --cross-prefix=$host- --cc="$CC" --cxx="$CXX" \
    --pkg-config=pkg-config --pkg-config-flags=--static --enable-gpl --enable-static \
    --disable-shared --disable-autodetect --enable-w32threads --disable-debug --disable-doc \
    --disable-programs --disable-network --disable-avdevice --disable-avfilter --disable-swscale \
    --disable-swresample --disable-postproc --disable-everything --enable-libx264 \
    --enable-libvpx --enable-libopus \
    --enable-encoder=libx264,libx264rgb,aac,ffv1,flac,libvpx_vp9,libopus \
    --enable-muxer=mp4,matroska,webm --enable-bsfs --enable-protocol=file
  quiet make -j "$jobs"
  quiet make install
  licences "$prefix" COPYING.GPLv2 COPYING.LGPLv2.1 LICENSE.md
  for f in COPYING.GPLv2 COPYING.LGPLv2.1 LICENSE.md; do
    mv "$prefix/share/licenses/$f" "$prefix/share/licenses/ffmpeg-$f.txt"
  done
}

# The library as Debian builds it: the hash and its x86 dispatcher (the widest vector unit of the
# processor, picked at run time), which the recorder calls.
build_xxhash() {
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  quiet "$CC" -O3 -c xxhash.c -o xxhash.o
  quiet "$CC" -O3 -c xxh_x86dispatch.c -o xxh_x86dispatch.o
  quiet "$AR" rcs "$prefix/lib/libxxhash.a" xxhash.o xxh_x86dispatch.o
  cp xxhash.h xxh3.h xxh_x86dispatch.h "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/libxxhash.pc" <<EOF
prefix=$prefix
Name: xxhash
Description: extremely fast hash algorithm
Version: $(echo "$ver" | sed 's/-.*//')
Libs: -L\${prefix}/lib -lxxhash
Cflags: -I\${prefix}/include
EOF
  licences "$prefix" LICENSE
  mv "$prefix/share/licenses/LICENSE" "$prefix/share/licenses/xxHash.txt"
}

# The packages, each after those it builds against.
PACKAGES="zlib libpng1.6 libsdl2 libopenmpt x264 libvpx opus ffmpeg xxhash"
deps_of() {
  case $1 in
    libpng1.6) echo zlib ;;
    ffmpeg) echo x264 libvpx opus ;;
  esac
}

dep_prefix() {  # the prefix of a package already settled below
  eval "echo \"\$prefix_$(echo "$1" | tr -c 'a-z0-9\n' _)\""
}

prefixes=""
for p in $PACKAGES; do
  ver=$(source_version "$p")
  prefix="$cache/$p-$ver"
  want="recipe $recipe"
  for d in $(deps_of "$p"); do want="$want; $(basename "$(dep_prefix "$d")")"; done
  if ! [ -f "$prefix/.built" ] || [ "$(cat "$prefix/.built")" != "$want" ]; then
    fetch "$p" "$ver"
    rm -rf "$prefix"
    echo "Building $p $ver for Windows into $prefix" >&2
    start=$(date +%s)
    (cd "$work/tree" && "build_$(echo "$p" | tr -c 'a-z0-9\n' _)")
    echo "$want" >"$prefix/.built"
    echo "Built $p in $(($(date +%s) - start)) s" >&2
    rm -rf "$work"
  fi
  eval "prefix_$(echo "$p" | tr -c 'a-z0-9\n' _)=\$prefix"
  prefixes="$prefixes${prefixes:+;}$prefix"
done
echo "$prefixes"
