#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test offscreen: scripts/test.sh [asan]
# [ctest options]; "asan" runs them in the build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
flavour=()
build=build
if [ "${1:-}" = asan ]; then
  flavour=(asan) build=build-asan
  shift
fi
"$top/scripts/install-deps.sh"
# Tests that need a second local user (one who tries to meddle with the user's files, or whose rights
# stand for an ordinary agent's where root's would hide a fault) act as qaother.
if [ "$(id -u)" = 0 ] && ! id qaother >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin qaother
fi
"$top/scripts/build.sh" "${flavour[@]}"
cd "$top/$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
