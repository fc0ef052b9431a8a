#!/bin/sh
# Builds and runs the sort benchmark: a whole sort run of 9,998 records
# against the system's sort of the same keys.
# Usage: bench/sort_bench.sh [build directory] [runs]
exec sh "$(dirname "$0")/run.sh" sort_bench "$@"
