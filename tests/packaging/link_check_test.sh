#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# tools/check_links.py on pages made here: it names each link that does not resolve (a page,
# a picture, a reference definition, an anchor, a link over two lines) with its line, and
# passes links that resolve, anchors of headings with code and repeated headings, links with a
# scheme and link-like text in code.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/check_links.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir sub
printf '# Top\n\n## Top\n\n## A `code` heading: yes\n\n```\n# Not a heading\n```\n' >sub/page.md
cat >index.md <<'PAGE'
# Index
[fine](sub/page.md), [anchor](sub/page.md#a-code-heading-yes), [again](sub/page.md#top-1)
![missing picture](pic.png) [gone](nowhere.md) [bad anchor](sub/page.md#nope)
[over two
lines](sub/page.md#not-a-heading) [here](#index) [web](https://example.org/x.md)
`[in code](x.md)`
```
[in a block](y.md)
```
[label]: missing.md
PAGE
status=0
"$check" index.md sub >output || status=$?
expected="index.md:3: 'pic.png' leads to pic.png, which does not exist
index.md:3: 'nowhere.md' leads to nowhere.md, which does not exist
index.md:3: 'sub/page.md#nope': sub/page.md has no heading for #nope
index.md:5: 'sub/page.md#not-a-heading': sub/page.md has no heading for #not-a-heading
index.md:10: 'missing.md' leads to missing.md, which does not exist
5 of 10 links in 2 pages do not resolve"
if [ $status -ne 1 ] || [ "$(cat output)" != "$expected" ]; then
  echo "exit status $status (expected 1), output:"
  cat output
  echo "expected:"
  echo "$expected"
  exit 1
fi
