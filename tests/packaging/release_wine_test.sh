#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# tools/release --check-only on a Windows build's archive, each time in a new Wine prefix:
# once to the end, read by a caller that waits for the end of its output, and once
# interrupted while Wine starts. Either way, once the release has ended, no process of its
# Wine session is left to hold the prefix or the output streams. Run by tools/windows-ci.
# Usage: release_wine_test.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
release="$(dirname "$0")/../../tools/release"
archive=$(ls "$build"/walsmith-*-win64.zip)
programs="$build/walsmith-programs.txt"
scratch=$(mktemp -d)
failed=0

# The live processes whose environment names the prefix (a finished one that is not yet
# reaped has none), one line each.
prefix_processes() {
  local entry line
  for entry in /proc/[0-9]*; do
    while IFS= read -r -d '' line; do
      if [ "$line" = "WINEPREFIX=$1" ]; then
        echo "${entry#/proc/} $(tr '\0' ' ' <"$entry/cmdline" 2>/dev/null)"
        break
      fi
    done 2>/dev/null <"$entry/environ"
  done
  return 0
}

# What a failed case left behind is ended here, so that the test leaves nothing either.
cleanup() {
  local prefix
  for prefix in "$scratch"/*/wine-prefix; do
    if [ -d "$prefix" ] && [ -n "$(prefix_processes "$prefix")" ]; then
      WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
      WINEPREFIX=$prefix timeout 60 /usr/lib/wine/wineserver -w 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

expect_nothing_left() {
  local case=$1 left
  left=$(prefix_processes "$scratch/$case/wine-prefix")
  if [ -n "$left" ]; then
    echo "$case: Wine processes still run after the release ended:"
    echo "$left"
    failed=1
  fi
}

# To the end: the pipe closes once the release and all it started have let go of it.
mkdir -p "$scratch/whole"
status=0
timeout 300 bash -c '"$1" --check-only --windows-build "$2" --programs "$3" "$4" 2>&1 | cat >"$5"' \
  _ "$release" "$scratch/whole" "$programs" "$archive" "$scratch/whole.out" || status=$?
if [ $status -ne 0 ] || ! grep -q "^Checked $(basename "$archive"): " "$scratch/whole.out"; then
  echo "whole: exit status $status (124: its output was still open after 300 seconds):"
  cat "$scratch/whole.out"
  failed=1
fi
expect_nothing_left whole

# Interrupted as soon as its Wine server runs, while the new prefix is being made.
mkdir -p "$scratch/interrupted"
"$release" --check-only --windows-build "$scratch/interrupted" --programs "$programs" "$archive" \
  >"$scratch/interrupted.out" 2>&1 &
pid=$!
for ((i = 0; i < 600; ++i)); do
  [ -z "$(prefix_processes "$scratch/interrupted/wine-prefix")" ] || break
  sleep 0.1
done
if [ -z "$(prefix_processes "$scratch/interrupted/wine-prefix")" ]; then
  echo "interrupted: the release started no Wine server within a minute"
  failed=1
fi
kill -TERM $pid
status=0
wait $pid || status=$?
if [ $status -eq 0 ]; then
  echo "interrupted: the release ended with status 0"
  failed=1
fi
expect_nothing_left interrupted

exit $failed
