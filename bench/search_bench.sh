#!/usr/bin/env bash
# search_bench.sh: times zarsearch against SQLite FTS5 on the same requests,
# one process per request (bench/search_bench.cpp says what is measured).
#
#   bench/search_bench.sh [HOST] [options]      HOST: a program folder with a built INDEXES
#                                               tree (default bench/corpus/run, the indexing
#                                               benchmark's corpus: bench/make_corpus, then
#                                               bench/index_run)
#   bench/search_bench.sh --synthetic N [options]  first build a synthetic host of N listings
#
# Options go to search_bench: --requests N (120), --repeat K (3), --seed S, --work DIR.
# Builds zarsearch and search_bench (Release) in build/ first; BUILD_DIR overrides.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}

case ${1:-} in
  -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
command -v sqlite3 >/dev/null || { echo "search_bench.sh: needs sqlite3 (apt-get install sqlite3)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target zarsearch search_bench >/dev/null
program=$build/zarsearch
[ -x "$program" ] || program=$build/shell/zarsearch

if [ "${1:-}" = --synthetic ]; then
  listings=${2:?"--synthetic needs a number of listings"}
  shift 2
  host=$(mktemp -d /tmp/search_bench_host.XXXXXX)
  exec "$build/bench/search_bench" --host "$host" --synthetic "$listings" \
    --zarsearch "$program" "$@"
fi

host=$here/corpus/run
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  host=$1
  shift
fi
if [ ! -d "$host/INDEXES" ]; then
  echo "search_bench.sh: $host has no INDEXES (bench/make_corpus, then bench/index_run)" >&2
  exit 2
fi
exec "$build/bench/search_bench" --host "$host" --zarsearch "$program" "$@"
