#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks that every relative link and image of the given Markdown files (a folder stands for
the .md files below it) leads to a file or folder that exists, and that a #anchor names a
heading of the page it points to. Links with a scheme (https:, mailto:) are not followed. Text
in code (fenced blocks, `spans`) holds no links. Prints each link that does not resolve as
'file:line: ...' and exits 1 when there is one, 2 on a bad argument.

Usage: tools/check_links.py FILE_OR_FOLDER...
"""
import functools
import re
import sys
from pathlib import Path

# [text](target) and ![alt](target), the text possibly over several lines, an optional title.
INLINE_LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
# [label]: target, a reference definition on a line of its own.
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*<?([^\s>]+)>?', re.MULTILINE)
FENCE = re.compile(r'^ {0,3}(```+|~~~+)')
HEADING = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def read(path):
    return path.read_text(encoding='utf-8').replace('\r\n', '\n')


def blank(text):
    """Spaces for every character but line ends, so that positions keep their lines."""
    return re.sub(r'[^\n]', ' ', text)


def without_blocks(text):
    """The text with its fenced code blocks blanked."""
    lines = []
    fence = None
    for line in text.split('\n'):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)[0] * 3
            lines.append('')
        elif fence is not None:
            if line.strip().startswith(fence):
                fence = None
            lines.append('')
        else:
            lines.append(line)
    return '\n'.join(lines)


def prose(text):
    """The text without its code: fenced blocks and code spans become blanks."""
    return re.sub(r'(`+)(.+?)\1', lambda m: blank(m.group(0)), without_blocks(text),
                  flags=re.DOTALL)


def slug(heading):
    """The anchor a heading gets, as the common Markdown renderers make it."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)
    text = text.replace('`', '').lower()
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


@functools.cache
def anchors(path):
    found = set()
    counts = {}
    for line in without_blocks(read(path)).split('\n'):
        heading = HEADING.match(line)
        if heading:
            name = slug(heading.group(2))
            seen = counts.get(name, 0)
            counts[name] = seen + 1
            # A repeated heading's anchor gets a number, as the renderers give it.
            found.add(name if seen == 0 else f'{name}-{seen}')
    return found


def links(page):
    """Each link's line and target, in the page's order."""
    text = prose(read(page))
    targets = [(m.start(1), m.group(1)) for m in INLINE_LINK.finditer(text)]
    targets += [(m.start(1), m.group(1)) for m in REFERENCE.finditer(text)]
    return [(text.count('\n', 0, position) + 1, target) for position, target in sorted(targets)]


def fault(page, target):
    """What is wrong with a link of the page, or None."""
    if not target:
        return 'an empty link'
    if SCHEME.match(target):
        return None
    path_part, _, anchor = target.partition('#')
    destination = (page.parent / path_part) if path_part else page
    if not destination.exists():
        return f"'{target}' leads to {destination}, which does not exist"
    if anchor and destination.suffix == '.md' and destination.is_file():
        if anchor not in anchors(destination.resolve()):
            return f"'{target}': {destination} has no heading for #{anchor}"
    return None


def main(arguments):
    if not arguments:
        print(__doc__.strip().split('\n\n')[-1], file=sys.stderr)
        return 2
    pages = []
    for argument in arguments:
        path = Path(argument)
        if path.is_dir():
            pages += sorted(path.rglob('*.md'))
        elif path.is_file():
            pages.append(path)
        else:
            print(f'{argument}: no such file or folder', file=sys.stderr)
            return 2
    checked = broken = 0
    for page in pages:
        for line, target in links(page):
            checked += 1
            wrong = fault(page, target)
            if wrong:
                print(f'{page}:{line}: {wrong}')
                broken += 1
    if broken:
        print(f'{broken} of {checked} links in {len(pages)} pages do not resolve')
        return 1
    print(f'All {checked} links in {len(pages)} pages resolve')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
