#!/usr/bin/env bash
# Makes the pictures of the manual again: a report page and a Letter label
# sheet as the PDF printer prints them. The test build's print tests print
# the PDFs; pdftoppm (poppler-utils) turns their first pages into small
# grey PNGs in doc/pictures/.
#
#   bash tools/make_pictures.sh [BUILD_DIR]    (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKX_TESTS=ON >/dev/null
fi
cmake --build "$build" -j2 --target print_tests kx-print kx-base kx-sort >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KX_PICTURE_DIR="$work" KX_BIN_DIR="$PWD/$build/bin" "$build/bin/print_tests" \
  --gtest_filter='PrintedSheets.ReportPagesAreTheLinePrintersPages:Sheets/LabelSheet.EveryLabelLandsInItsCell/Letter' >/dev/null
mkdir -p doc/pictures
pdftoppm -png -gray -r 40 -f 1 -l 1 -singlefile "$work/report.pdf" doc/pictures/report-page
pdftoppm -png -gray -r 40 -f 1 -l 1 -singlefile "$work/labels-Letter.pdf" doc/pictures/labels-letter
ls -l doc/pictures/*.png
