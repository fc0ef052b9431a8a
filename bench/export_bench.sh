#!/bin/sh
# Builds and runs the export benchmark: 9,998 records written in each format
# against sqlite3 exporting the same records as CSV.
# Usage: bench/export_bench.sh [build directory] [runs]
exec sh "$(dirname "$0")/run.sh" export_bench "$@"
