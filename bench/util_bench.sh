#!/bin/sh
# Builds and runs the utilities benchmark: a copy of 9,999 records and a
# merge of two databases of 4,999 records, against cp of the same files.
# Usage: bench/util_bench.sh [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target util_bench -j2 >/dev/null
"$build/bin/util_bench" "$runs"
