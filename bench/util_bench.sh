#!/bin/sh
# Builds and runs the utilities benchmark: a copy of 9,999 records and a
# merge of two databases of 4,999 records, against cp of the same files.
# Usage: bench/util_bench.sh [build directory] [runs]
exec sh "$(dirname "$0")/run.sh" util_bench "$@"
