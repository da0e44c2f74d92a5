#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Renders each program's man page as man(1) would and fails on any warning groff gives, and on
# an option that the program's help lists but its page does not.
# Usage: man_pages_test.sh MAN_FOLDER PROGRAM...   (exit status 77, a skip, without groff)
set -euo pipefail
man_folder=$1
shift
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
