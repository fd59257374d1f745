#!/usr/bin/env bash
# Times the demo database maker on a large catalogue (about 1,000,000 article variants) and prints the
# elapsed time, the maker's peak memory and the size of the file it made. The database is made in a
# temporary folder and removed afterwards.
#
#   bench/demodb.sh [build folder]        (default: build)
#
# ARTICLES, CUSTOMERS and AGENTS in the environment change the size (defaults 205000, 2000, 8).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
maker=$build/tools/makedemodb
articles=${ARTICLES:-205000}
customers=${CUSTOMERS:-2000}
agents=${AGENTS:-8}

if [ ! -x "$maker" ]; then
  echo "demodb.sh: no maker at $maker; build the target makedemodb first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
database=$work/demo.db
arguments=(--articles "$articles" --customers "$customers" --agents "$agents" --seed 1 --today 2026-01-15
           --output "$database")

echo "makedemodb ${arguments[*]}"
start=$(date +%s.%N)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v -o "$work/time.txt" "$maker" "${arguments[@]}"
else
  "$maker" "${arguments[@]}"
fi
end=$(date +%s.%N)

awk -v start="$start" -v end="$end" 'BEGIN { printf "elapsed: %.1f s\n", end - start }'
if [ -f "$work/time.txt" ]; then
  awk -F': ' '/Maximum resident set size/ { printf "peak memory of the maker: %.1f MiB\n", $2 / 1024 }' "$work/time.txt"
fi
size=$(stat -c %s "$database")
awk -v size="$size" 'BEGIN { printf "file size: %.1f MiB (%d bytes)\n", size / 1048576, size }'
if command -v sqlite3 > /dev/null; then
  echo "article variants (t_product rows): $(sqlite3 "$database" 'select count(*) from t_product')"
fi
