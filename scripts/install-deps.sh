#!/usr/bin/env bash
# Installs the Debian packages that building, testing, fuzzing and rendering Orvo need.
# Idempotent: asks apt only for what is missing, and refreshes the package lists only then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libresample1-dev libsndfile1-dev libsmf-dev
  sox midicsv amsynth
  valgrind
  libpng-dev
  libcairo2-dev libfreetype-dev libxcb1-dev libxkbcommon-x11-dev libpugixml-dev fonts-dejavu-core
  zenity xvfb xdotool x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Other installs may run at the same time: wait for the package lock instead of failing.
apt_options=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${apt_options[@]}" update -qq
$sudo apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
