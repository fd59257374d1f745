#!/usr/bin/env bash
# Configures and builds the program, its tools and its tests: in build/, or with "asan" in build-asan/
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  "") build=build options=() ;;
  asan) build=build-asan options=(-DQA_SANITIZE=ON) ;;
  *) echo "usage: $0 [asan]" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$top/$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$top/$build" --parallel "$(nproc)"
