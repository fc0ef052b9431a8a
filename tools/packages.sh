#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it installs them; otherwise it names the command to run.
set -euo pipefail
packages="cmake g++ make libncurses-dev libgtest-dev tmux clang libclang-rt-14-dev dpkg-dev groff-base man-db procps libreoffice-calc-nogui sqlite3 pkgconf libcairo2-dev fonts-dejavu-core poppler-utils"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages; install them with: sudo apt-get install$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq $missing
