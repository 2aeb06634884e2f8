#!/usr/bin/env bash
# search_bench.sh: times zarsearch against SQLite FTS5 on the same requests,
# one process per request (see bench/search_bench.cpp for what is measured).
#
#   bench/search_bench.sh HOST [options]        HOST: a program folder with a built INDEXES tree
#   bench/search_bench.sh --synthetic N [options]  first build a synthetic host of N listings
#
# Options go to search_bench: --requests N (120), --repeat K (3), --seed S, --work DIR.
# Builds build/zarsearch and build/bench/search_bench (Release) first; BUILD_DIR overrides.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

if [ $# -lt 1 ]; then
  sed -n '2,10p' "$0" >&2
  exit 2
fi
command -v sqlite3 >/dev/null || { echo "search_bench.sh: needs sqlite3 (apt-get install sqlite3)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target zarsearch search_bench >/dev/null
program=$build/zarsearch
[ -x "$program" ] || program=$build/shell/zarsearch

if [ "$1" = --synthetic ]; then
  listings=${2:?"--synthetic needs a number of listings"}
  shift 2
  host=$(mktemp -d /tmp/search_bench_host.XXXXXX)
  exec "$build/bench/search_bench" --host "$host" --synthetic "$listings" \
    --zarsearch "$program" "$@"
fi

host=$1
shift
exec "$build/bench/search_bench" --host "$host" --zarsearch "$program" "$@"
