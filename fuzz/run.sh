#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in a build folder of their
# own and runs each one briefly (KX_FUZZ_SECONDS, default 10) on a copy of
# its seed corpus. A crash stops the script with the fuzzer's report.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
seconds=${KX_FUZZ_SECONDS:-10}
targets="printer_control header smart_key chain_context key_decoder list_file report_format import_file record_count"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKX_FUZZ=ON -DKX_TESTS=OFF >/dev/null
cmake --build "$build" --target $(for t in $targets; do printf "%s_fuzz " "$t"; done) -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in $targets; do
  mkdir -p "$work/$target"
  cp "$here/fuzz/corpus/$target/"* "$work/$target/"
  "$build/bin/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$build/${target}-" "$work/$target"
done
