#!/usr/bin/env bash
# Cross-builds the editor's drawing stack for a Windows target from Debian's source packages:
# pixman, cairo (image surfaces and FreeType fonts only), libpng, FreeType and pugixml, linked
# statically against zlib from libz-mingw-w64-dev. The result is a prefix (lib/, include/,
# lib/pkgconfig/) in ~/.cache/orvo/TARGET/KEY, KEY naming the source package versions, the
# compiler and this recipe; a complete prefix is left alone.
#   build-windows-stack.sh TARGET                 build the stack unless its prefix is complete
#   build-windows-stack.sh --print-prefix TARGET  print the prefix the sources at hand give
# TARGET is i686-w64-mingw32 or x86_64-w64-mingw32. ORVO_STACK_JOBS (default 2) limits the
# compile jobs; run it under nice on a shared machine.
#
# Sources come from apt-get source, which checks every file against Debian's signed source
# index. Each file is checked again against the SHA-256 of its .dsc before it is unpacked. When
# Debian's own part of a package cannot be had, the upstream tarball alone is built; when the
# tarball cannot be had from Debian either, the upstream release is downloaded and must match
# the .dsc's SHA-256.
set -euo pipefail

# Raise this when the way a library is configured changes, so old prefixes are not reused.
recipe=1

print_only=false
if [ "${1:-}" = "--print-prefix" ]; then
  print_only=true
  shift
fi
target=${1:?TARGET: i686-w64-mingw32 or x86_64-w64-mingw32}
case $target in
i686-w64-mingw32)
  arch_flags="-msse2 -mfpmath=sse"
  # With SSE2 on, the system headers bring the SSE intrinsics that pixman's MMX code defines
  # again for MMX-only processors; with SSE2 assumed, pixman's SSE2 code is the one it runs.
  pixman_flags="--disable-mmx"
  toolchain_file=toolchain-mingw-i686.cmake
  ;;
x86_64-w64-mingw32)
  arch_flags=""
  pixman_flags=""
  toolchain_file=toolchain-mingw-x86_64.cmake
  ;;
*)
  echo "build-windows-stack: unknown target $target" >&2
  exit 2
  ;;
esac

repo=$(cd "$(dirname "$0")/.." && pwd)
sources=${ORVO_DEBIAN_SOURCES:-$HOME/.cache/orvo/debian-sources}
cache=$HOME/.cache/orvo/$target
jobs=${ORVO_STACK_JOBS:-2}
packages=(pixman libpng1.6 freetype cairo pugixml)
say() { echo "build-windows-stack: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

# Upstream releases for a package whose tarball Debian cannot deliver; VERSION is the upstream
# version. FreeType's Debian tarball is repacked, so no upstream release matches it.
upstream_url() {
  local package=$1 version=$2
  case $package in
  pixman) echo "https://cairographics.org/releases/pixman-$version.tar.gz" ;;
  cairo) echo "https://cairographics.org/releases/cairo-$version.tar.xz" ;;
  libpng1.6) echo "https://download.sourceforge.net/libpng/libpng-$version.tar.gz" ;;
  pugixml) echo "https://github.com/zeux/pugixml/releases/download/v$version/pugixml-$version.tar.gz" ;;
  *) echo "" ;;
  esac
}

# The newest .dsc of PACKAGE at hand, fetching the package when there is none.
dsc_of() {
  local package=$1 dir=$sources/$1 newest="" dsc
  if ! ls "$dir"/*.dsc > /dev/null 2>&1; then
    $print_only && return 0
    mkdir -p "$dir"
    # A missing part (Debian's diff of some packages) fails the command but leaves the rest.
    (cd "$dir" && apt-get source --download-only "$package" > /dev/null 2>&1) || true
  fi
  for dsc in "$dir"/*.dsc; do
    [ -f "$dsc" ] || continue
    if [ -z "$newest" ] || dpkg --compare-versions "$(dsc_field "$dsc" Version)" gt "$(dsc_field "$newest" Version)"; then
      newest=$dsc
    fi
  done
  echo "$newest"
}

dsc_field() { sed -n "s/^$2: *//p" "$1" | head -n 1; }

# "SHA256 SIZE NAME" lines of a .dsc's Checksums-Sha256 field.
dsc_files() { awk '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on && NF == 3 {print}' "$1"; }

sha256_matches() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

# The stack's key: every source package version, zlib's, the compiler's and the recipe.
dscs=()
key_text="recipe $recipe"$'\n'
for package in "${packages[@]}"; do
  dsc=$(dsc_of "$package")
  if [ -z "$dsc" ]; then
    $print_only && exit 1
    fail "no source package of $package in $sources/$package (is deb-src in the apt sources?)"
  fi
  dscs+=("$dsc")
  key_text+="$package $(dsc_field "$dsc" Version)"$'\n'
done
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2> /dev/null || true)
[ -n "$zlib_version" ] || { $print_only && exit 1; fail "libz-mingw-w64-dev is not installed (scripts/install-deps.sh)"; }
key_text+="zlib $zlib_version"$'\n'"$("$target-gcc-posix" --version | head -n 1)"$'\n'"flags $arch_flags"$'\n'
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix=$cache/$key

if $print_only; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/stack.txt" ]; then
  say "the stack for $target is complete in $prefix"
  exit 0
fi

work=$cache/build-$key
staging=$cache/staging-$key
rm -rf "$work" "$staging"
mkdir -p "$work" "$staging/lib/pkgconfig"
started=$(date +%s)

# Unpacks the package of DSC into $work/PACKAGE with Debian's patches where Debian's part is at
# hand; prints the source directory.
unpack() {
  local package=$1 dsc=$2 dir sha size name complete=true orig="" upstream version
  dir=$(dirname "$dsc")
  version=$(dsc_field "$dsc" Version)
  version=${version#*:}
  version=${version%-*}
  while read -r sha size name; do
    if sha256_matches "$dir/$name" "$sha"; then
      case $name in *.orig.tar.*[!c]) orig=$dir/$name ;; esac
      continue
    fi
    rm -f "$dir/$name"
    case $name in
    *.orig.tar.*[!c])
      upstream=$(upstream_url "$package" "${version%+*}")
      [ -n "$upstream" ] || fail "$name is missing and $package has no upstream release to use"
      say "$name is not at hand: downloading $upstream"
      curl -fsSL --retry 3 -o "$dir/$name.part" "$upstream" || fail "could not download $upstream"
      sha256_matches "$dir/$name.part" "$sha" || {
        rm -f "$dir/$name.part"
        fail "$upstream does not match the SHA-256 of $name in $(basename "$dsc")"
      }
      mv "$dir/$name.part" "$dir/$name"
      orig=$dir/$name
      ;;
    *.asc) ;;
    *) complete=false ;;
    esac
  done < <(dsc_files "$dsc")
  [ -n "$orig" ] || fail "no upstream tarball named in $dsc"

  local into=$work/$package
  if $complete; then
    # dpkg-source checks the files against the .dsc once more and applies Debian's patches.
    dpkg-source --no-copy -x "$dsc" "$into" > "$work/$package-unpack.log" 2>&1 ||
      fail "dpkg-source could not unpack $dsc (see $work/$package-unpack.log)"
  else
    say "Debian's part of $package is not at hand: building its upstream tarball alone"
    mkdir -p "$into"
    tar -xf "$orig" -C "$into" --strip-components=1
  fi
  # The release's generated build files stay newer than their sources (a patched configure.ac or
  # Makefile.am would otherwise ask for autotools the build does not need).
  (cd "$into" && find . \( -name aclocal.m4 -o -name configure -o -name Makefile.in -o -name config.h.in \) \
    -exec touch -d "@$(($(date +%s) + 1))" {} +)
  echo "$into"
}

# Debian's mingw-w64 compilers, configured like the module's own toolchain files.
export CC="$target-gcc-posix" CXX="$target-g++-posix"
export AR="$target-ar" RANLIB="$target-ranlib" STRIP="$target-strip" RC="$target-windres"
export CFLAGS="-O2 $arch_flags" CXXFLAGS="-O2 $arch_flags" CPPFLAGS="-I$staging/include" LDFLAGS="-L$staging/lib"
export PKG_CONFIG_LIBDIR="$staging/lib/pkgconfig:/usr/$target/lib/pkgconfig"
unset PKG_CONFIG_PATH

cmake_build() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/$toolchain_file" -DCMAKE_INSTALL_PREFIX="$staging" \
    -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DBUILD_SHARED_LIBS=OFF "$@" > "$build.log" 2>&1 ||
    fail "configuring $source failed (see $build.log)"
  cmake --build "$build" -j "$jobs" >> "$build.log" 2>&1 || fail "building $source failed (see $build.log)"
  cmake --install "$build" >> "$build.log" 2>&1 || fail "installing $source failed (see $build.log)"
}

configure_build() {
  local source=$1 log=$2
  shift 2
  (cd "$source" && ./configure --host="$target" --prefix="$staging" --enable-static --disable-shared "$@") > "$log" 2>&1 ||
    fail "configuring $source failed (see $log)"
}

for i in "${!packages[@]}"; do
  package=${packages[$i]}
  source=$(unpack "$package" "${dscs[$i]}")
  say "building $package $(dsc_field "${dscs[$i]}" Version) for $target"
  case $package in
  pixman)
    # Without compiler thread-local storage: a static __thread in a DLL that hosts unload is
    # what Wine (and old Windows) mishandle; pixman then keeps its per-thread cache in Windows'
    # own TLS slots.
    configure_build "$source" "$work/pixman.log" ac_cv_tls=none --disable-openmp --disable-gtk \
      --disable-libpng --disable-timers --disable-loongson-mmi --disable-arm-simd --disable-arm-neon \
      --disable-arm-iwmmxt --disable-mips-dspr2 --disable-vmx $pixman_flags
    make -C "$source/pixman" -j "$jobs" install >> "$work/pixman.log" 2>&1 || fail "building pixman failed (see $work/pixman.log)"
    make -C "$source" install-pkgconfigDATA >> "$work/pixman.log" 2>&1 || fail "installing pixman failed (see $work/pixman.log)"
    ;;
  libpng1.6)
    cmake_build "$source" "$work/libpng-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
      -DPNG_TESTS=OFF -DSKIP_INSTALL_PROGRAMS=ON -Dld-version-script=OFF
    ;;
  freetype)
    cmake_build "$source" "$work/freetype-build" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
    ;;
  cairo)
    # Image surfaces, PNG files and FreeType fonts; nothing that draws to a Windows device, and
    # no DllMain of cairo's own in the module. _cairo_fopen converts file names to UTF-16 on
    # Windows, so that converter is built although no PDF or Windows font backend asks for it.
    CPPFLAGS="$CPPFLAGS -DCAIRO_HAS_UTF8_TO_UTF16=1 -DCAIRO_WIN32_STATIC_BUILD=1" \
      configure_build "$source" "$work/cairo.log" --enable-ft --enable-png --disable-fc \
      --disable-xlib --disable-xcb --disable-win32 --disable-win32-font --disable-quartz \
      --disable-ps --disable-pdf --disable-svg --disable-script --disable-interpreter \
      --disable-trace --disable-gobject --disable-tee --disable-xml --disable-valgrind \
      --disable-symbol-lookup --disable-gtk-doc --disable-full-testing --enable-pthread=no
    make -C "$source/src" -j "$jobs" install >> "$work/cairo.log" 2>&1 || fail "building cairo failed (see $work/cairo.log)"
    ;;
  pugixml)
    cmake_build "$source" "$work/pugixml-build" -DPUGIXML_BUILD_TESTS=OFF
    ;;
  esac
done

elapsed=$(($(date +%s) - started))
{
  printf '%s' "$key_text"
  echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in ${elapsed}s"
} > "$staging/stack.txt"
rm -rf "$prefix"
mv "$staging" "$prefix"
rm -rf "$work"
say "built the stack for $target in ${elapsed}s into $prefix"
