#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Renders each program's man page as man(1) would and fails on any warning groff gives, on
# an option that the program's help lists but its page does not, and on a page without its
# exit statuses. The built page's footer names
# the version; the committed one, read directly (man -l), shows no placeholder in its stead.
# Usage: man_pages_test.sh MAN_FOLDER SOURCE_MAN_FOLDER VERSION PROGRAM...
#        (exit status 77, a skip, without groff)
set -euo pipefail
man_folder=$1
source_folder=$2
version=$3
shift 3
if ! command -v groff >/dev/null; then
  echo "groff is not installed (tools/install-deps installs it); the man pages are not rendered"
  exit 77
fi
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
failed=0
for program in "$@"; do
  name=$(basename "$program")
  page="$man_folder/$name.1"
  # Plain text on standard output (no escape sequences, no overstriking), warnings on error.
  if ! text=$(groff -ww -man -Tutf8 -P-c -P-b -P-u "$page" 2>"$warnings"); then
    echo "$page: groff failed"
    failed=1
  fi
  if [ -s "$warnings" ]; then
    echo "$page renders with warnings:"
    cat "$warnings"
    failed=1
  fi
  if ! tail -n 1 <<<"$text" | grep -q "walsmith $version"; then
    echo "$page: the footer does not name walsmith $version: $(tail -n 1 <<<"$text")"
    failed=1
  fi
  if ! grep -q '^EXIT STATUS' <<<"$text"; then
    echo "$page lists no exit statuses (no EXIT STATUS section)"
    failed=1
  fi
  committed=$(groff -man -Tutf8 -P-c -P-b -P-u "$source_folder/$name.1" 2>/dev/null)
  if grep -qE '@[A-Za-z_]+@' <<<"$committed"; then
    echo "$source_folder/$name.1 read directly shows a placeholder: $(grep -oE '@[A-Za-z_]+@' <<<"$committed" | head -n 1)"
    failed=1
  fi
  # Each option of the help, e.g. "  -o <DIR>   : ..." or "  -h, --help   : ...".
  options=$("$program" -h | sed -n 's/^  \(-[^ :,]*\(, -[^ :,]*\)\?\).*/\1/p' | tr ',' '\n' | tr -d ' ')
  for option in $options; do
    if ! grep -qE -- "(^|[ ,(])$option([ ,)]|\$)" <<<"$text"; then
      echo "$page does not describe $option, which '$name -h' lists"
      failed=1
    fi
  done
done
exit $failed
