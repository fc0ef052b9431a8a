#!/usr/bin/env bash
# Installs missing Debian packages, builds the programs and starts kx-base
# in the data folder ./data, whose drive folders A and B are made when
# missing. Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/packages.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" >/dev/null
data=${KX_DATA:-$here/data}
mkdir -p "$data/A" "$data/B"
cd "$data"
exec "$here/build/bin/kx-base"
