#!/usr/bin/env bash
# Builds the release programs with warnings as errors, installs them into a
# scratch prefix, builds the Debian package and checks both: the package's
# metadata and dependencies, lintian's pedantic verdict (no tag but those
# listed below that have no fix), every program's --version and manual page,
# and a real hand-over between two unpacked programs in a terminal, which
# must find each other beside themselves.
#
#   bash tools/package_check.sh [BUILD_FOLDER]     (default: build-package)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-package}
version=$(sed -n 's/^project(kx VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

scratch=$(mktemp -d)
socket="kx-package-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
passed=0
check() {  # check WHAT COMMAND...: runs the command, counts the outcome
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what" >&2
    failed=$((failed + 1))
  fi
}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCHMARKS=OFF -DKX_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# The programs of the system: everything installed goes with them, and the
# package holds every one.
programs=$(awk '!/^#/ && NF { print $1 }' "$here/programs.txt" | sort)
echo "programs: $(echo $programs)"

answers_version() {  # answers_version BIN_FOLDER PROGRAM
  [ "$("$1/$2" --version </dev/null)" = "$2 (KX) $version" ]
}

# Installing into a prefix.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for p in $programs; do
  check "installed $p answers --version" answers_version "$prefix/bin" "$p"
  check "installed $p has its manual page" test -f "$prefix/share/man/man1/$p.1.gz"
done
check "kx(7) is installed" test -f "$prefix/share/man/man7/kx.7.gz"

# The Debian package.
rm -f "$build"/kx_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kx_"$version"_*.deb)
info=$(dpkg-deb --info "$deb")
field() { printf '%s\n' "$info" | sed -n "s/^ $1: //p"; }
check "package name" test "$(field Package)" = kx
check "package version" test "$(field Version)" = "$version"
check "package maintainer" test -n "$(field Maintainer)"
check "package description" test -n "$(field Description)"
check "package depends on the ncursesw runtime" grep -q 'libncursesw[0-9]' <<<"$(field Depends)"
check "package depends on the C++ runtime" grep -q 'libstdc++' <<<"$(field Depends)"
check "package depends on cairo (the PDF printer)" grep -q 'libcairo2' <<<"$(field Depends)"
check "package depends on the PDF printer's font" grep -q 'fonts-dejavu-core' <<<"$(field Depends)"
echo "package: $(basename "$deb"); depends: $(field Depends)"

# lintian in pedantic mode: any error or warning fails the check, and so
# does any informational or pedantic tag but those listed here, each with
# the reason it has no fix in this package (the list is empty: every tag
# lintian has raised on this package had a fix).
lintian_no_fix=(
)
lintian_clean() {
  local out bad
  if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (bash tools/packages.sh --tests)" >&2
    return 1
  fi
  if ! out=$(lintian --pedantic --display-info --fail-on none --tag-display-limit 0 "$deb" 2>"$scratch/lintian.err"); then
    cat "$scratch/lintian.err" >&2
    return 1
  fi
  bad=$(printf '%s\n' "$out" | awk -v no_fix="${lintian_no_fix[*]}" '
    BEGIN { n = split(no_fix, tags, " "); for (i = 1; i <= n; i++) accepted[tags[i]] = 1 }
    /^[EW]: / { print; next }
    /^[IP]: / && !($3 in accepted) { print }')
  [ -z "$bad" ] && return 0
  printf '%s\n' "$bad" >&2
  return 1
}
check "lintian (pedantic) reports no tag that has a fix" lintian_clean

root="$scratch/unpacked"
dpkg-deb -x "$deb" "$root"
for p in $programs; do
  check "unpacked $p answers --version" answers_version "$root/usr/bin" "$p"
  check "unpacked $p has its manual page" test -f "$root/usr/share/man/man1/$p.1.gz"
done
check "the package holds the programs of programs.txt and nothing else" \
  test "$(cd "$root/usr/bin" && echo $(ls))" = "$(echo $programs)"

# The unpacked kx-base hands over to the unpacked kx-sort and back, in a
# terminal, from a data folder far from the build.
if command -v tmux >/dev/null && [ -x "$root/usr/bin/kx-sort" ]; then
  data="$scratch/data"
  mkdir -p "$data/A"
  printf 'NAME\r\n 8\r\nCITY\r\n 8\r\n' >"$data/A/CLIENTS.HDR"
  printf 'SMITH   BOSTON  \rJONES   AUSTIN  \rADAMS   CHICAGO \r\\                ' >"$data/A/CLIENTS.DTA"
  printf 'SMBO0001JOAU0002ADCH0003\\\\\\\\\\\\\\\\' >"$data/A/CLIENTS.INX"
  tmux -L "$socket" new-session -d -s kx -x 80 -y 25 -c "$data" \
    "env -u KX_CHAIN_FD PATH=/usr/bin:/bin '$root/usr/bin/kx-base'; echo KX-ENDED; sleep 30"
  screen() { tmux -L "$socket" capture-pane -p -t kx; }
  wait_for() {  # wait_for TEXT: true once the screen shows it (30 s at most)
    for _ in $(seq 600); do
      screen | grep -qF -- "$1" && return 0
      sleep 0.05
    done
    echo "--- screen, waiting for: $1" >&2
    screen >&2
    return 1
  }
  type_line() { tmux -L "$socket" send-keys -t kx -l "$1"; tmux -L "$socket" send-keys -t kx Enter; sleep 0.1; }
  running_program() {  # the executable that runs in the terminal now
    local shell_pid child
    shell_pid=$(tmux -L "$socket" display -p -t kx '#{pane_pid}')
    child=$(pgrep -P "$shell_pid" | head -1)
    readlink "/proc/$child/exe"
  }
  road() {
    wait_for "Which drive (A-H) for the Database:" || return 1
    type_line a
    type_line clients
    wait_for "A:CLIENTS: 3 Records" || return 1
    tmux -L "$socket" send-keys -t kx F7
    wait_for "SORT FIELD # 1:" || return 1
    [ "$(running_program)" = "$root/usr/bin/kx-sort" ] || { echo "running: $(running_program)" >&2; return 1; }
    for answer in CITY A "" A; do type_line "$answer"; done
    wait_for "(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:" || return 1
    type_line f
    wait_for "A:CLIENTS: 3 Records" || return 1
    [ "$(running_program)" = "$root/usr/bin/kx-base" ] || return 1
    [ "$(head -c 24 "$data/A/CLIENTS.INX")" = "JOAU0002SMBO0001ADCH0003" ]
  }
  check "unpacked kx-base hands over to the unpacked kx-sort and back" road
else
  echo "FAIL: the hand-over needs tmux and kx-sort" >&2
  failed=$((failed + 1))
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
