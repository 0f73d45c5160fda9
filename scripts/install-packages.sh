#!/usr/bin/env bash
# Installs the Debian 12 packages StockDesk needs to build, run and test.
# Does nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqt6sql6-sqlite libqt6sql6-psql
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libxkbcommon-dev
  libxlsxwriter-dev libcurl4-openssl-dev libsodium-dev
  libsqlite3-dev libpq-dev
  xvfb xauth imagemagick fonts-noto-cjk poppler-utils
  postgresql python3-pyftpdlib python3-openpyxl unicode-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
