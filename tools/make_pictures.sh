#!/usr/bin/env bash
# Makes the pictures of the manual again, at 150 dpi, from the PDFs the
# tests print: a Letter 5160 sheet and an A4 L7163 sheet of labels, each
# printed over its test sheet's outlines (as when the test sheet is held
# against the labels), and a report page with the paper's edge and, dotted,
# its margins drawn in. pdftoppm (poppler-utils) renders the pages; a few
# lines of python3 lay one over the other and write the PNGs into
# doc/pictures/.
#
#   bash tools/make_pictures.sh [BUILD_DIR]    (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKX_TESTS=ON >/dev/null
fi
cmake --build "$build" -j2 --target print_tests label_tests kx-print kx-base kx-sort kx-label >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KX_PICTURE_DIR="$work" KX_BIN_DIR="$PWD/$build/bin" "$build/bin/print_tests" \
  --gtest_filter='PrintedSheets.ReportPagesAreTheLinePrintersPages' >/dev/null
KX_PICTURE_DIR="$work" KX_BIN_DIR="$PWD/$build/bin" "$build/bin/label_tests" \
  --gtest_filter='SheetTest.AddressesOnLetterAndA4' >/dev/null
for pdf in report test-sheet-5160 labels-5160 test-sheet-L7163 labels-L7163; do
  pdftoppm -gray -r 150 -f 1 -l 1 -singlefile "$work/$pdf.pdf" "$work/$pdf"
done
mkdir -p doc/pictures
python3 - "$work" doc/pictures <<'PY'
import struct, sys, zlib

work, out = sys.argv[1], sys.argv[2]
DPI = 150

def read_pgm(name):
    data = open(f"{work}/{name}.pgm", "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), bytearray(data[at + 1:])

def write_png(name, width, height, pixels):
    rows = b"".join(b"\0" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(f"{out}/{name}.png", "wb").write(png)

def frame(pixels, width, height, inset, grey, dotted=False):
    for x in range(inset, width - inset):
        for y in (inset, height - 1 - inset):
            if not dotted or x % 6 < 3:
                pixels[y * width + x] = min(pixels[y * width + x], grey)
    for y in range(inset, height - inset):
        for x in (inset, width - 1 - inset):
            if not dotted or y % 6 < 3:
                pixels[y * width + x] = min(pixels[y * width + x], grey)

# Labels over the outlines of the test sheet, printed light so that the
# labels stand out: the darker of the two.
for sheet, picture in (("5160", "labels-letter"), ("L7163", "labels-a4")):
    w, h, outlines = read_pgm(f"test-sheet-{sheet}")
    _, _, labels = read_pgm(f"labels-{sheet}")
    page = bytearray(min(255 - (255 - a) * 2 // 5, b) for a, b in zip(outlines, labels))
    frame(page, w, h, 0, 96)
    write_png(picture, w, h, page)

# The report page: the paper's edge, and dotted its quarter-inch margin.
w, h, page = read_pgm("report")
frame(page, w, h, 0, 96)
frame(page, w, h, round(DPI / 4), 160, dotted=True)
write_png("report-page", w, h, page)
PY
ls -l doc/pictures/*.png
