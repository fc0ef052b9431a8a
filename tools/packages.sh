#!/usr/bin/env bash
# Installs the Debian packages the programs need to build and run, when
# missing; with --tests also those the tests, the fuzzing and the package
# check need. As root it installs them; otherwise it names the command to run.
#
#   bash tools/packages.sh            (build and run)
#   bash tools/packages.sh --tests    (build, run and test)
set -euo pipefail
# Building and running: the compiler and build tools, ncursesw, and cairo
# with a font for the PDF printer.
packages="cmake g++ make libncurses-dev dpkg-dev pkgconf libcairo2-dev fonts-dejavu-core"
# The tests: GoogleTest, tmux for the real-terminal tests, clang for the fuzz
# targets, groff and man for the manual pages, Calc and sqlite3 for the
# exchange files, poppler for PDF output, lintian for the package.
test_packages="libgtest-dev tmux clang libclang-rt-14-dev groff-base man-db procps libreoffice-calc-nogui sqlite3
  poppler-utils lintian"
case "${1:-}" in
  "") ;;
  --tests) packages="$packages $test_packages" ;;
  *) echo "usage: bash tools/packages.sh [--tests]" >&2; exit 2 ;;
esac
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages; install them with: sudo apt-get install$missing" >&2
  exit 1
fi
echo "Installing Debian packages:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq $missing
