#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing; runs apt-get update only when something must be installed.
# Without root, and without a sudo that works without a password or can ask
# for it on a terminal, it installs nothing: it names what is missing and the
# command to run as root, and fails; so it does when the install fails.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev
  libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libvorbis-dev libogg-dev libcairo2-dev libpango1.0-dev
  fonts-arphic-uming fonts-dejavu-core libpng-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick
  # The fuzz targets: clang with libFuzzer and the sanitizers' run time.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

root_command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
cannot_install() {
  echo "These packages are missing: ${missing[*]}" >&2
  echo "$1 Run this as root, then try again:" >&2
  echo "  $root_command" >&2
  exit 1
}

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # sudo without a password, or one that may ask for it on a terminal.
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    sudo="sudo"
  else
    cannot_install "Installing them needs root, and sudo is missing or would ask for a password."
  fi
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq || ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  cannot_install "Installing them failed${sudo:+ (through sudo)}."
fi
