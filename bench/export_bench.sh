#!/bin/sh
# Builds and runs the export benchmark: 9,998 records written in each format
# against sqlite3 exporting the same records as CSV.
# Usage: bench/export_bench.sh [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target export_bench -j2 >/dev/null
"$build/bin/export_bench" "$runs"
