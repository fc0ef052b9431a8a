#!/bin/sh
# Builds and runs the import benchmark: 9,998 records read from each input
# form against sqlite3 importing the same records as CSV.
# Usage: bench/import_bench.sh [build directory] [runs]
exec sh "$(dirname "$0")/run.sh" import_bench "$@"
