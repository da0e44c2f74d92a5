#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# tools/release --check-only on Linux archives made here from this build's installation: the
# whole one passes; one that lacks a program, one whose program does not start (a download cut
# short), one without the licence and one whose manual lacks a picture fail, each naming what
# is wrong.
# Usage: release_check_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
release="$(dirname "$0")/../../tools/release"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=walsmith-$version-linux-$(uname -m)
cmake --install "$build" --prefix "$scratch/installed/$top" >/dev/null

failed=0
# check CASE EXPECTED_STATUS EXPECTED_MESSAGE (a pattern): packs $scratch/CASE/$top and checks the archive.
check() {
  local case=$1 expected_status=$2 expected_message=$3
  local archive="$scratch/$case/$top.tar.gz"
  tar -C "$scratch/$case" -cf - "$top" | gzip -1 >"$archive"
  local status=0
  "$release" --check-only --programs "$build/walsmith-programs.txt" "$archive" \
    >"$scratch/$case.out" 2>"$scratch/$case.err" || status=$?
  local message
  message=$(cat "$scratch/$case.err")
  if [ $status -ne "$expected_status" ] || [[ $message != $expected_message ]]; then
    echo "$case: exit status $status, standard error:"
    echo "$message"
    echo "expected status $expected_status and: $expected_message"
    failed=1
  fi
}
variant() {
  mkdir -p "$scratch/$1"
  cp -a "$scratch/installed/$top" "$scratch/$1/"
}

variant complete
check complete 0 ""
grep -qx "Checked $top.tar.gz: 4 programs start, the demo converts to 4 WALs" \
  "$scratch/complete.out" || { echo "complete: $(cat "$scratch/complete.out")"; failed=1; }

variant lacking
rm "$scratch/lacking/$top/bin/walsmith-check"
check lacking 1 "Release check failed: $top.tar.gz lacks $top/bin/walsmith-check"

variant cut-short
head -c 4096 "$scratch/installed/$top/bin/walsmith-export" >"$scratch/cut-short/$top/bin/walsmith-export"
check cut-short 1 "Release check failed: $top.tar.gz: walsmith-export does not start (exit status "*

variant no-licence
rm "$scratch/no-licence/$top/share/doc/walsmith/LICENSE"
check no-licence 1 "Release check failed: $top.tar.gz lacks $top/share/doc/walsmith/LICENSE"

variant no-picture
rm "$scratch/no-picture/$top/share/doc/walsmith/docs/preview.png"
check no-picture 1 "Release check failed: $top.tar.gz: links of its manual do not resolve: docs/walsmith-preview.md:"*": 'preview.png' leads to docs/preview.png, which does not exist"

exit $failed
