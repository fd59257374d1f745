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
"$top/scripts/build.sh" "${flavour[@]}"
cd "$top/$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
