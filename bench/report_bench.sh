#!/bin/sh
# Builds and runs the report benchmark in a release build: a report run of
# 9,999 records to a list file against awk computing the same sums.
# Usage: bench/report_bench.sh [build directory] [runs]
exec sh "$(dirname "$0")/run.sh" report_bench "$@"
