#!/usr/bin/env bash
# Installs missing Debian packages, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and with warnings as errors, runs the fuzz targets briefly, runs every test, then builds the release
# programs and the Debian package and checks them (tools/package_check.sh). Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/packages.sh" --tests
build="$here/build-test"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_TESTS=ON -DKX_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

log=$(mktemp)
if bash "$here/fuzz/run.sh" >"$log" 2>&1; then
  grep -E '^Done [0-9]+ runs' "$log" || true
  rm -f "$log"
else
  cat "$log"
  rm -f "$log"
  echo "fuzzing found a fault" >&2
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

unset ASAN_OPTIONS UBSAN_OPTIONS
bash "$here/tools/package_check.sh" "$here/build-package"
