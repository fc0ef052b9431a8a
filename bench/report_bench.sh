#!/bin/sh
# Builds and runs the report benchmark in a release build: a report run of
# 9,999 records to a list file against awk computing the same sums.
# Usage: bench/report_bench.sh [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target report_bench -j2 >/dev/null
"$build/bin/report_bench" "$runs"
