#!/usr/bin/env bash
# Installs the Debian packages that building, testing, fuzzing and rendering Orvo need, and
# prepares the Windows builds: both mingw-w64 cross compilers, 64-bit Wine, the i386 architecture
# for 32-bit Wine, user-mode emulation of i386 code where the kernel runs none, zlib for Windows,
# and Debian's libresample source for the cross builds (scripts/build-windows-stack.sh fetches
# the drawing stack's sources the same way).
# Idempotent: changes only what is missing and says what it changed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libresample1-dev libsndfile1-dev libsmf-dev
  sox midicsv amsynth
  fluidsynth fluid-soundfont-gm
  valgrind
  libpng-dev
  libcairo2-dev libfreetype-dev libxcb1-dev libxkbcommon-x11-dev libpugixml-dev fonts-dejavu-core fonts-dejavu-extra
  zenity xvfb xdotool x11-apps imagemagick
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix qemu-user-static googletest libz-mingw-w64-dev
  wine64 wine64-preloader
  librtaudio-dev librtmidi-dev libjack-jackd2-dev libasound2-dev jackd2
)
# Wine's 32-bit side, which runs the 32-bit Windows module's tests (wine64 above runs the 64-bit
# module's natively).
i386_packages=(wine wine32:i386 wine32-preloader:i386)

# Where the cross build finds Debian source packages (see cmake/OrvoLibresampleFromSource.cmake).
debian_sources=${ORVO_DEBIAN_SOURCES:-$HOME/.cache/orvo/debian-sources}
deb_src_list=/etc/apt/sources.list.d/orvo-deb-src.sources

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# Other installs may run at the same time: wait for the package lock instead of failing.
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }
say() { echo "install-deps: $*"; }

missing_from() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

lists_fresh=false
refresh_lists() {
  if ! $lists_fresh; then
    apt_get update -qq
    lists_fresh=true
  fi
}

install_missing() {
  local missing
  mapfile -t missing < <(missing_from "$@")
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    refresh_lists
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_missing "${packages[@]}"

# Can this machine run i386 code? A 93-byte i386 program that only exits tells.
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
base64 -d > "$probe" << 'EOF'
f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAMdu4AQAAAM2A
EOF
chmod +x "$probe"
if ! "$probe" 2> /dev/null; then
  # The kernel refuses i386 programs: hand them to qemu's user-mode emulator. Wine's own
  # package scripts run i386 code, so this comes before Wine is installed.
  binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e $binfmt/register ]; then
    $sudo mount -t binfmt_misc binfmt_misc $binfmt
    say "mounted binfmt_misc on $binfmt"
  fi
  if [ -e $binfmt/qemu-i386 ]; then
    echo 1 | $sudo tee $binfmt/qemu-i386 > /dev/null
    say "enabled the i386 emulation in binfmt_misc"
  else
    # i386 ELF executables; 'F' opens the emulator now, so it works in every mount namespace.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
      $sudo tee $binfmt/register > /dev/null
    say "registered qemu-i386-static for i386 programs in binfmt_misc"
  fi
  if ! "$probe" 2> /dev/null; then
    say "i386 programs still do not run; the 32-bit Windows module cannot be tested here" >&2
    exit 1
  fi
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  say "added the i386 architecture"
  lists_fresh=false
fi
install_missing "${i386_packages[@]}"

# Debian's source package of libresample, for the Windows module's rate converter.
if ! ls "$debian_sources"/libresample/libresample_*.orig.tar.gz > /dev/null 2>&1; then
  if ! apt-get source --print-uris libresample > /dev/null 2>&1; then
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $suite" \
      "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
      $sudo tee "$deb_src_list" > /dev/null
    say "added source package lists for $suite in $deb_src_list"
    lists_fresh=false
    refresh_lists
  fi
  mkdir -p "$debian_sources/libresample"
  # Only the upstream tarball is needed; apt checks it against the signed source index, and a
  # missing Debian part of the package does not matter here.
  (cd "$debian_sources/libresample" && apt-get source --download-only libresample > /dev/null 2>&1 || true)
  if ! ls "$debian_sources"/libresample/libresample_*.orig.tar.gz > /dev/null 2>&1; then
    say "could not download the libresample source package" >&2
    exit 1
  fi
  say "downloaded the libresample source package to $debian_sources/libresample"
fi
