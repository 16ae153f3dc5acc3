#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (idempotent).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkgconf ccache
  qt6-base-dev libgl-dev qt6-translations-l10n
  libzip-dev libminizip-dev zlib1g-dev libxlsxwriter-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  fonts-dejavu-core
  # Metric-compatible faces of the fonts the documents name (Times New Roman,
  # Arial): without them LibreOffice lays the exported documents out in other
  # widths and breaks figures inside cells.
  fonts-liberation
  python3 python3-docx python3-openpyxl
  libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils unzip
  libxml2-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
