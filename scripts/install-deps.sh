#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing zuVuri need.
# As root the missing ones are installed; otherwise the apt-get line is printed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
  nettle-dev libsodium-dev libnfc-dev libsystemd-dev
  libgtest-dev libbenchmark-dev
  postgresql postgresql-client poppler-utils
  clang libclang-rt-dev
  xvfb xauth fonts-noto-cjk fonts-wqy-microhei fonts-dejavu-core
  desktop-file-utils appstream file zsh openssl sqlite3
)
# scripts/package.sh also checks the package with lintian.
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=(lintian)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "zuVuri needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
