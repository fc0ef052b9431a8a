#!/usr/bin/env bash
# Checks the manual pages in the folder given: every program of programs.txt
# (in the folder above) has one, each
# page's title names its own file and the system's version, and each renders
# without a single warning from groff or man.
set -uo pipefail
dir=${1:?usage: check_pages.sh DOC_FOLDER VERSION}
version=${2:?usage: check_pages.sh DOC_FOLDER VERSION}
pages="kx.7"
for program in $(awk '!/^#/ && NF { print $1 }' "$dir/../programs.txt"); do
  pages="$pages $program.1"
done
[ "$pages" != "kx.7" ] || { echo "FAIL programs.txt: no program listed"; exit 1; }

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
failed=0
bad_pages=""
fail() {
  echo "FAIL $1: $2"
  case " $bad_pages " in *" $1 "*) ;; *) bad_pages="$bad_pages $1"; failed=$((failed + 1)) ;; esac
}

for page in $pages; do
  file="$dir/$page"
  if [ ! -f "$file" ]; then
    fail "$page" "missing"
    continue
  fi
  name=${page%.*}
  section=${page##*.}
  upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
  if ! grep -q "^\.TH $upper $section [0-9-]* \"KX $version\" " "$file"; then
    fail "$page" "no title line '.TH $upper $section DATE \"KX $version\" ...'"
  fi
  warnings=$(groff -man -ww -z -t "$file" 2>&1)
  [ -n "$warnings" ] && fail "$page" "groff: $warnings"
  text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>"$errors")
  [ -s "$errors" ] && fail "$page" "man: $(cat "$errors")"
  if ! printf '%s\n' "$text" | grep -q '^NAME'; then
    fail "$page" "rendered page has no NAME section"
  fi
  long=$(printf '%s\n' "$text" | awk 'length > 80' | head -3)
  [ -n "$long" ] && fail "$page" "lines wider than 80 columns: $long"
done

checked=$(echo $pages | wc -w)
echo "$((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
