#!/usr/bin/env bash
# Cross-builds the project's third-party libraries for 32-bit Windows (mingw-w64 i686)
# from Debian source packages (Debian's patches applied) into a cache outside the checkout.
#
#   tools/build-deps.sh            build what is missing, then print the path of the checkout's
#                                  build/zeb2-deps.cmake naming the prefixes it builds against
#
# Cache root: ${ZEB2_DEPS_CACHE:-/var/cache/zeb2-deps}. Every library gets its own prefix
# named <source package>-<Debian version without epoch> holding include/, lib/ and, for DLLs,
# bin/. A prefix counts as built only when its stamp file exists and records the same recipe;
# anything else is wiped and rebuilt. Sources and build trees live under $CACHE/src/.
# Progress goes to stderr; the last line of stdout is the path of the generated cmake file.
set -euo pipefail

CACHE=${ZEB2_DEPS_CACHE:-/var/cache/zeb2-deps}
SRC=$CACHE/src
LOGS=$SRC/logs
STAMP=.zeb2-built
JOBS=$(nproc)

TRIPLE=i686-w64-mingw32
CC_X=$TRIPLE-gcc-posix
CXX_X=$TRIPLE-g++-posix
AR_X=$TRIPLE-ar
RANLIB_X=$TRIPLE-ranlib
OPT="-O2 -msse2 -mfpmath=sse"
# The codec libraries: -O3 encodes a tenth faster (no maths reordered: same output), and
# as they never read errno after a maths call, lrintf and sqrt become single SSE
# instructions (same results) instead of calls into the C runtime. (Without trapping
# maths floor would inline too, but the encoder's min/max scans turn into slow
# conditional moves.)
OPT_CODEC="-O3 -msse2 -mfpmath=sse -fno-math-errno"
BUILD_TRIPLE=$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)

# Upstream versions this project is written against (Debian revision looked up below).
declare -A WANT=(
  [libogg]=1.3.5 [opus]=1.3.1 [opusfile]=0.12 [tinyxml]=2.6.2 [ffmpeg]=5.1 [googletest]=1.12
)

log() { echo "build-deps: $*" >&2; }
die() { log "error: $*"; exit 1; }

for tool in "$CC_X" "$CXX_X" "$AR_X" "$RANLIB_X" "$TRIPLE-objdump" gcc cmake ninja make dpkg-source nasm; do
  command -v "$tool" >/dev/null || die "$tool not found (run tools/setup-system.sh as root)"
done

mkdir -p "$CACHE"
# One run at a time per cache (several checkouts or CI may share a machine). The lock sits
# beside the cache, not in it, so that removing the cache never leaves two runs unlocked.
exec 9>"${CACHE%/}.lock"
if ! flock -n 9; then
  log "waiting for another build-deps run to finish"
  flock 9
fi
mkdir -p "$CACHE" "$SRC" "$LOGS"

# ---------------------------------------------------------------- versions

apt_updated=0
apt_update_once() {
  [ $apt_updated -eq 0 ] || return 0
  apt_updated=1
  log "apt-get update (source index missing or stale)"
  apt-get update -qq >&2 || die "apt-get update failed"
}

# Newest Debian version of a source package known to apt ('' if none).
showsrc_version() {
  local best='' v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p')
  printf '%s' "$best"
}

# The single Debian version of a package's completed prefixes in the cache ('' if none or
# several; one version may have several prefixes, such as FFmpeg's with and without assembly).
cached_version() {
  local pkg=$1 found=() d
  for d in "$CACHE/$pkg"-*/"$STAMP"; do
    [ -f "$d" ] && found+=("$(sed -n 's/^debian-version=//p' "$d")")
  done
  mapfile -t found < <(printf '%s\n' "${found[@]}" | sed '/^$/d' | sort -u)
  [ ${#found[@]} -eq 1 ] && printf '%s' "${found[0]}"
  return 0
}

# Debian version (with epoch) of the source package to build.
source_version() {
  local pkg=$1 v
  v=$(showsrc_version "$pkg")
  [ -n "$v" ] || v=$(cached_version "$pkg")
  if [ -z "$v" ]; then apt_update_once; v=$(showsrc_version "$pkg"); fi
  [ -n "$v" ] || die "no source package '$pkg' known to apt (deb-src entry missing? run tools/setup-system.sh)"
  check_upstream "$pkg" "$v"
  printf '%s' "$v"
}

check_upstream() {
  local up=${2#*:}; up=${up%-*}
  case "$up" in
    "${WANT[$1]}"|"${WANT[$1]}".*) ;;
    *) die "$1: Debian offers $up, expected ${WANT[$1]}" ;;
  esac
}

noepoch() { printf '%s' "${1#*:}"; }

# ---------------------------------------------------------------- helpers

# Is $1 (prefix) complete for recipe $2?
is_built() { [ -f "$1/$STAMP" ] && [ "$(sed -n 's/^recipe=//p' "$1/$STAMP")" = "$2" ]; }

mark_built() { # prefix debian-version recipe
  printf 'debian-version=%s\nrecipe=%s\n' "$2" "$3" > "$1/$STAMP.tmp"
  mv "$1/$STAMP.tmp" "$1/$STAMP"
}

# Downloads a Debian source package once into its work directory under $SRC.
fetch_source() { # pkg debian-version
  local pkg=$1 ver=$2 work
  work=$SRC/$pkg-$(noepoch "$ver")
  [ -f "$work/${pkg}_$(noepoch "$ver").dsc" ] && return 0
  mkdir -p "$work"
  log "$pkg: fetching source $ver"
  if ! (cd "$work" && apt-get source -qq --download-only "$pkg=$ver") >>"$LOGS/$pkg.log" 2>&1; then
    apt_update_once
    (cd "$work" && apt-get source -qq --download-only "$pkg=$ver") >>"$LOGS/$pkg.log" 2>&1 \
      || die "$pkg: apt-get source failed (see $LOGS/$pkg.log)"
  fi
}

# Freshly unpacks a fetched source package with Debian's patches applied; sets SRCDIR.
unpack_source() { # pkg debian-version
  local pkg=$1 ver=$2 work
  work=$SRC/$pkg-$(noepoch "$ver")
  fetch_source "$pkg" "$ver"
  SRCDIR=$work/tree
  rm -rf "$SRCDIR" "$work/build"
  # dpkg-source applies debian/patches (3.0 quilt) while unpacking.
  dpkg-source --no-check -x "$work/${pkg}_$(noepoch "$ver").dsc" "$SRCDIR" >>"$LOGS/$pkg.log" 2>&1 \
    || die "$pkg: unpacking failed (see $LOGS/$pkg.log)"
}

# Drop the unpacked tree and build dir after a success; the downloaded files stay.
clean_work() { rm -rf "$SRC/$1-$(noepoch "$2")/tree" "$SRC/$1-$(noepoch "$2")/build"; }

# Runs a build step with output to the package's log; on failure show the log's tail.
run() { # pkg cmd...
  local pkg=$1; shift
  if ! "$@" >>"$LOGS/$pkg.log" 2>&1; then
    tail -n 40 "$LOGS/$pkg.log" >&2
    die "$pkg: '$*' failed (full log: $LOGS/$pkg.log)"
  fi
}

start_build() { # pkg prefix
  log "$1: building into $2"
  : > "$LOGS/$1.log"
  rm -rf "$2"
  mkdir -p "$2"
}

autotools_build() { # pkg prefix configure-args...
  local pkg=$1 prefix=$2; shift 2
  mkdir -p "$SRCDIR/../build"
  local b; b=$(cd "$SRCDIR/../build" && pwd)
  (
    cd "$b"
    run "$pkg" "$SRCDIR/configure" --build="$BUILD_TRIPLE" --host="$TRIPLE" --prefix="$prefix" \
      --enable-static --disable-shared \
      CC="$CC_X" AR="$AR_X" RANLIB="$RANLIB_X" CFLAGS="${CFLAGS_X:-$OPT}" "$@"
    run "$pkg" make -j"$JOBS"
    run "$pkg" make install
  )
  rm -f "$prefix"/lib/*.la
}

# ---------------------------------------------------------------- libraries

build_libogg() { # prefix version recipe
  unpack_source libogg "$2"
  autotools_build libogg "$1"
  rm -rf "$1/share"
}

build_opus() {
  unpack_source opus "$2"
  # Float build (default). configure adds -D_FORTIFY_SOURCE=2: users link -lssp.
  CFLAGS_X=$OPT_CODEC autotools_build opus "$1" --disable-doc --disable-extra-programs
  rm -rf "$1/share"
}

build_opusfile() { # prefix version recipe ogg-prefix opus-prefix
  unpack_source opusfile "$2"
  (
    # Only the cached ogg and opus, never the build machine's own .pc files.
    export PKG_CONFIG_PATH='' PKG_CONFIG_LIBDIR="$4/lib/pkgconfig:$5/lib/pkgconfig"
    # Its configure asks for strict C89, where lrintf is no built-in and its float-to-short
    # conversion calls the C runtime for every sample; GNU C89 is the same language with
    # the built-in (one SSE instruction). The dither's three-float history shifts would
    # otherwise become two memmove calls a sample.
    CFLAGS_X="$OPT_CODEC -std=gnu89 -fno-tree-loop-distribute-patterns" \
      autotools_build opusfile "$1" cc_cv_cflags__std_c89=no \
      --disable-http --disable-examples --disable-doc
  )
  rm -rf "$1/share"
}

build_tinyxml() {
  local pkg=tinyxml prefix=$1 f
  unpack_source $pkg "$2"
  mkdir -p "$prefix/include" "$prefix/lib" "$SRCDIR/../build"
  local b; b=$(cd "$SRCDIR/../build" && pwd)
  for f in tinyxml tinyxmlparser tinyxmlerror tinystr; do
    run $pkg "$CXX_X" $OPT -DTIXML_USE_STL -c "$SRCDIR/$f.cpp" -o "$b/$f.o" &
  done
  wait
  for f in tinyxml tinyxmlparser tinyxmlerror tinystr; do
    [ -f "$b/$f.o" ] || die "$pkg: $f.cpp did not compile (see $LOGS/$pkg.log)"
  done
  run $pkg "$AR_X" rcs "$prefix/lib/libtinyxml.a" "$b"/*.o
  cp "$SRCDIR/tinyxml.h" "$SRCDIR/tinystr.h" "$prefix/include/"
}

build_ffmpeg() {
  local pkg=ffmpeg prefix=$1
  unpack_source $pkg "$2"
  mkdir -p "$SRCDIR/../build"
  local b; b=$(cd "$SRCDIR/../build" && pwd)
  (
    cd "$b"
    run $pkg "$SRCDIR/configure" --enable-cross-compile --target-os=mingw32 --arch=x86 \
      --cross-prefix="$TRIPLE-" --cc="$CC_X" --cxx="$CXX_X" --host-cc=gcc \
      --prefix="$prefix" --pkg-config=false \
      --disable-autodetect --disable-everything --disable-programs --disable-doc \
      --disable-avcodec --disable-avformat --disable-avdevice --disable-avfilter \
      --disable-swscale --disable-postproc --disable-network --enable-swresample \
      --enable-w32threads --enable-shared --disable-static --x86asmexe=nasm --disable-debug \
      --optflags="-O2" --extra-cflags="$OPT" \
      --extra-ldflags="-static-libgcc" --extra-libs="-Wl,-Bstatic -lwinpthread -Wl,-Bdynamic"
    run $pkg make -j"$JOBS"
    run $pkg make install
  )
  rm -rf "$prefix/share"
  [ -f "$prefix/bin/avutil-57.dll" ] && [ -f "$prefix/bin/swresample-4.dll" ] \
    || die "$pkg: expected bin/avutil-57.dll and bin/swresample-4.dll"
}

build_googletest() {
  local pkg=googletest prefix=$1 b=$SRC/googletest-$(noepoch "$2")/build
  rm -rf "$b"
  mkdir -p "$b"
  cat > "$b/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER $CC_X)
set(CMAKE_CXX_COMPILER $CXX_X)
set(CMAKE_RC_COMPILER $TRIPLE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
  run $pkg cmake -S /usr/src/googletest -B "$b" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$b/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$OPT" -DCMAKE_CXX_FLAGS="$OPT" \
    -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_STANDARD_REQUIRED=ON \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  run $pkg cmake --build "$b" -j "$JOBS"
  run $pkg cmake --install "$b"
  rm -rf "$b"
}

# A build variant a library's prefix is named after besides its version, so that checkouts
# still using an earlier build of the same version keep theirs: FFmpeg with its x86
# assembly (nasm), the codecs optimised further (see OPT_CODEC).
declare -A VARIANT=([ffmpeg]=-asm [opus]=-O3 [opusfile]=-O3)

prefix_of() { printf '%s' "$CACHE/$1-$(noepoch "$2")${VARIANT[$1]:-}"; }

# Builds package $1 (version $2) unless its prefix is complete for recipe $3; extra args go
# to build_$1.
ensure() { # pkg version recipe extra...
  local pkg=$1 ver=$2 recipe=$3 prefix; shift 3
  prefix=$(prefix_of "$pkg" "$ver")
  if is_built "$prefix" "$recipe"; then return 0; fi
  local t0=$SECONDS
  start_build "$pkg" "$prefix"
  "build_$pkg" "$prefix" "$ver" "$recipe" "$@"
  mark_built "$prefix" "$ver" "$recipe"
  [ "$pkg" = googletest ] || clean_work "$pkg" "$ver"
  log "$pkg: done in $((SECONDS - t0)) s"
}

V_OGG=$(source_version libogg)
V_OPUS=$(source_version opus)
V_OPUSFILE=$(source_version opusfile)
V_TINYXML=$(source_version tinyxml)
V_FFMPEG=$(source_version ffmpeg)
V_GTEST=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null) \
  || die "package googletest not installed (run tools/setup-system.sh as root)"
check_upstream googletest "$V_GTEST"
[ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest missing"

OGG_DIR=$(prefix_of libogg "$V_OGG")
OPUS_DIR=$(prefix_of opus "$V_OPUS")
OPUSFILE_DIR=$(prefix_of opusfile "$V_OPUSFILE")
TINYXML_DIR=$(prefix_of tinyxml "$V_TINYXML")
FFMPEG_DIR=$(prefix_of ffmpeg "$V_FFMPEG")
GTEST_DIR=$(prefix_of googletest "$V_GTEST")

# Recipe strings: bump one to force a rebuild of that library.
R_OGG="1 $OPT"
R_OPUS="2 $OPT_CODEC"
# opusfile is tied to the exact ogg and opus builds it was configured against.
R_OPUSFILE="5 $OPT_CODEC gnu89 no-loop-patterns nohttp $(basename "$OGG_DIR") $(basename "$OPUS_DIR")"
R_TINYXML="1 $OPT stl"
R_FFMPEG="3 $OPT avutil+swresample w32threads static-libgcc static-winpthread x86asm"
R_GTEST="1 $OPT c++17"

# Downloads first, one after the other (apt is not for concurrent use) ...
is_built "$OGG_DIR" "$R_OGG"                || fetch_source libogg "$V_OGG"
is_built "$OPUS_DIR" "$R_OPUS"              || fetch_source opus "$V_OPUS"
is_built "$OPUSFILE_DIR" "$R_OPUSFILE"      || fetch_source opusfile "$V_OPUSFILE"
is_built "$TINYXML_DIR" "$R_TINYXML"        || fetch_source tinyxml "$V_TINYXML"
is_built "$FFMPEG_DIR" "$R_FFMPEG"          || fetch_source ffmpeg "$V_FFMPEG"

# ... then three build chains side by side. Each job gets its own process group so that an
# interrupted run can stop the makes it started.
pids=()
stop_jobs() { local p; for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done; }
trap 'stop_jobs' EXIT
trap 'stop_jobs; exit 130' INT TERM
set -m
(
  ensure libogg "$V_OGG" "$R_OGG"
  ensure opus "$V_OPUS" "$R_OPUS"
  ensure opusfile "$V_OPUSFILE" "$R_OPUSFILE" "$OGG_DIR" "$OPUS_DIR"
  ensure tinyxml "$V_TINYXML" "$R_TINYXML"
) & pids+=($!)
( ensure ffmpeg "$V_FFMPEG" "$R_FFMPEG" ) & pids+=($!)
( ensure googletest "$V_GTEST" "$R_GTEST" ) & pids+=($!)
set +m
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
pids=()
trap - EXIT INT TERM
[ $failed -eq 0 ] || die "a library failed to build (logs in $LOGS)"

# The DLLs must need nothing beyond each other and Windows' own DLLs (libgcc and
# winpthread are linked in statically).
for dll in avutil-57.dll swresample-4.dll; do
  for d in $("$TRIPLE-objdump" -p "$FFMPEG_DIR/bin/$dll" | sed -n 's/^\s*DLL Name: //p'); do
    case "${d,,}" in
      avutil-57.dll|kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|bcrypt.dll|ole32.dll) ;;
      *) log "warning: $dll depends on $d" ;;
    esac
  done
done

SSP_LIB=$("$CC_X" -print-file-name=libssp.a)
[ -f "$SSP_LIB" ] || die "static libssp.a not found for $CC_X"

# The list goes into this checkout's build folder, not the shared cache: checkouts whose
# recipes differ use different prefixes and must not rewrite one another's list.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out=$root/build/zeb2-deps.cmake
mkdir -p "$root/build"
cat > "$out.tmp" <<EOF
# Generated by tools/build-deps.sh: prefixes of the cross-built third-party libraries
# (each with include/ and lib/; FFmpeg also bin/ with its DLLs). Headers: <ogg/ogg.h>;
# opus and opusfile sit in include/opus/ (add it to the include path for <opus.h>,
# <opusfile.h>); <libavutil/...>, <libswresample/...>; <tinyxml.h>; <gtest/...>, <gmock/...>.
set(ZEB2_DEPS_CACHE "$CACHE")

set(ZEB2_OGG_DIR "$OGG_DIR")
set(ZEB2_OGG_VERSION "$V_OGG")

set(ZEB2_OPUS_DIR "$OPUS_DIR")
set(ZEB2_OPUS_VERSION "$V_OPUS")
# Built with _FORTIFY_SOURCE: __memcpy_chk and friends come from libssp. This is the
# static libssp (plain -lssp would pick libssp.dll.a and so need libssp-0.dll at run time).
set(ZEB2_SSP_LIBRARY "$SSP_LIB")
set(ZEB2_OPUS_LINK_DEPS "$SSP_LIB")

set(ZEB2_OPUSFILE_DIR "$OPUSFILE_DIR")
set(ZEB2_OPUSFILE_VERSION "$V_OPUSFILE")
# Link order: opusfile, then opus, then ogg.
set(ZEB2_OPUSFILE_LINK_DEPS "$SSP_LIB")

set(ZEB2_TINYXML_DIR "$TINYXML_DIR")
set(ZEB2_TINYXML_VERSION "$V_TINYXML")
# Headers expect TIXML_USE_STL (the library was built with it).
set(ZEB2_TINYXML_DEFINITIONS TIXML_USE_STL)

set(ZEB2_FFMPEG_DIR "$FFMPEG_DIR")
set(ZEB2_FFMPEG_VERSION "$V_FFMPEG")
# Import libraries lib/libavutil.dll.a and lib/libswresample.dll.a; DLLs to ship:
set(ZEB2_FFMPEG_DLLS "$FFMPEG_DIR/bin/avutil-57.dll;$FFMPEG_DIR/bin/swresample-4.dll")

set(ZEB2_GTEST_DIR "$GTEST_DIR")
set(ZEB2_GTEST_VERSION "$V_GTEST")
EOF
# Rewritten only when it changes: every build reading it re-runs CMake when it is newer.
if cmp -s "$out.tmp" "$out"; then rm -f "$out.tmp"; else mv "$out.tmp" "$out"; fi
echo "$out"
