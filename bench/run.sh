#!/bin/sh
# Builds one benchmark program in a build folder and runs it.
# Usage: bench/run.sh NAME [build directory] [runs]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: bench/run.sh NAME [build directory] [runs]}
build=${2:-"$here/build"}
runs=${3:-5}
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target "$name" -j2 >/dev/null
"$build/bin/$name" "$runs"
