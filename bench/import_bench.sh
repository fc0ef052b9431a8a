#!/bin/sh
# Builds and runs the import benchmark: 9,998 records read from each input
# form against sqlite3 importing the same records as CSV.
# Usage: bench/import_bench.sh [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target import_bench -j2 >/dev/null
"$build/bin/import_bench" "$runs"
