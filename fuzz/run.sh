#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in a build folder of their
# own and runs each one briefly (KX_FUZZ_SECONDS, default 20) on a copy of
# its seed corpus. A crash stops the script with the fuzzer's report.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
seconds=${KX_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKX_FUZZ=ON -DKX_TESTS=OFF >/dev/null
cmake --build "$build" --target printer_control_fuzz report_format_fuzz -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in printer_control report_format; do
  mkdir -p "$work/$target"
  cp "$here/fuzz/corpus/$target/"* "$work/$target/"
  "$build/bin/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$build/${target}-" "$work/$target"
done
