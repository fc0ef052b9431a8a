#!/bin/sh
# Builds and runs the sort benchmark: a whole sort run of 9,998 records
# against the system's sort of the same keys.
# Usage: bench/sort_bench.sh [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target sort_bench -j2 >/dev/null
"$build/bin/sort_bench" "$runs"
