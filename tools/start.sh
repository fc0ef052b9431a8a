#!/usr/bin/env bash
# Installs the missing Debian packages that building and running need,
# builds the programs of programs.txt (no tests, benchmarks or fuzz targets) and starts
# kx-base in the data folder ./data (or $KX_DATA), whose drive folders A and
# B are made when missing. Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/packages.sh"
programs=$(awk '!/^#/ && NF { print $1 }' "$here/programs.txt")
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
echo "Building the programs in $here/build (a few minutes the first time)"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCHMARKS=OFF -DKX_FUZZ=OFF \
  "${launcher[@]}"
# shellcheck disable=SC2086
cmake --build "$here/build" -j"$(nproc)" --target $programs
data=${KX_DATA:-$here/data}
mkdir -p "$data/A" "$data/B"
echo "Data folder: $data (drives A to H are its folders A to H); starting kx-base"
cd "$data"
exec "$here/build/bin/kx-base"
