#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test, when they are missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6svg6
  unixodbc unixodbc-dev libsqliteodbc
  libcurl4-openssl-dev gettext libboost-locale-dev libpugixml-dev libkainjow-mustache-dev libxml2-dev
  python3 python3-pyftpdlib sqlite3 libsqlite3-dev openssl libbenchmark-dev
  qt6-translations-l10n
  xvfb xauth fonts-dejavu-core poppler-utils
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
