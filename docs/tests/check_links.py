#!/usr/bin/env python3
"""Checks that every relative link of the README and docs/ leads somewhere: the file or folder
exists inside the repository and, for a link with "#anchor" into a Markdown file, that file has a
heading of that anchor, as GitHub makes anchors from headings.

  check_links.py ROOT                      README.md and docs/**/*.md under ROOT
  check_links.py ROOT FILE...              those files (relative to ROOT)
  check_links.py --expect LIST ROOT FILE...
      passes when the broken links found are exactly the lines of LIST (checks this checker)

Prints one line per broken link, "FILE:LINE: TARGET: why", and exits 1 when there is any.
Links to other sites (a scheme such as https:) are not followed.
"""
import os
import re
import sys
import unicodedata

FENCE = re.compile(r'^\s*(```|~~~)')
HEADING = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
# [text](target) or ![alt](target), with an optional "title" after the target.
LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
INLINE_CODE = re.compile(r'(`+)(.+?)\1')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose_lines(text):
    """(line number, line) of the lines outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.split('\n'), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def heading_text(raw):
    """The text a heading shows: links become their text, code and emphasis marks go."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', raw)
    text = INLINE_CODE.sub(lambda m: m.group(2), text)
    return re.sub(r'[*_]{1,3}(?=\S)|(?<=\S)[*_]{1,3}', '', text)


def slug(text):
    """GitHub's anchor of a heading: lower case, every character but letters, digits, marks,
    spaces, hyphens and underscores dropped, each space a hyphen."""
    kept = ''.join(c for c in text.lower()
                   if c.isalnum() or c in ' -_' or unicodedata.category(c).startswith('M'))
    return kept.replace(' ', '-')


def anchors(path):
    """Every anchor of a Markdown file; a repeated heading gets -1, -2, ... as on GitHub."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    seen = {}
    result = set()
    for _, line in prose_lines(text):
        m = HEADING.match(line)
        if not m:
            continue
        base = slug(heading_text(m.group(2)))
        anchor = base
        if base in seen:
            seen[base] += 1
            anchor = f'{base}-{seen[base]}'
        else:
            seen[base] = 0
        result.add(anchor)
    return result


def broken_links(root, relative):
    """(line, target, why) of every broken link of one file."""
    path = os.path.join(root, relative)
    with open(path, encoding='utf-8') as f:
        text = f.read()
    real_root = os.path.realpath(root)
    for number, line in prose_lines(text):
        for m in LINK.finditer(INLINE_CODE.sub('', line)):
            target = m.group(1)
            if SCHEME.match(target):
                continue
            file_part, _, anchor = target.partition('#')
            if file_part:
                linked = os.path.realpath(os.path.join(os.path.dirname(path), file_part))
                if os.path.commonpath([linked, real_root]) != real_root:
                    yield number, target, 'outside the repository'
                    continue
                if not os.path.exists(linked):
                    yield number, target, 'no such file'
                    continue
            else:
                linked = path
            if not anchor:
                continue
            if not linked.endswith('.md'):
                yield number, target, 'an anchor into a file that is not Markdown'
            elif anchor not in anchors(linked):
                yield number, target, 'no such heading'


def default_files(root):
    files = ['README.md']
    for folder, subfolders, names in os.walk(os.path.join(root, 'docs')):
        subfolders[:] = sorted(d for d in subfolders if d != 'tests')
        files += sorted(os.path.relpath(os.path.join(folder, n), root)
                        for n in names if n.endswith('.md'))
    return files


def main(argv):
    expect = None
    if len(argv) > 2 and argv[1] == '--expect':
        expect = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    files = argv[2:] or default_files(root)
    found = [f'{relative}:{line}: {target}: {why}'
             for relative in files for line, target, why in broken_links(root, relative)]
    for problem in found:
        print(problem)
    if expect is not None:
        with open(expect, encoding='utf-8') as f:
            wanted = [line for line in f.read().split('\n') if line]
        if found != wanted:
            print('expected instead:', *wanted, sep='\n  ')
            return 1
        print(f'the {len(wanted)} broken links expected, and no others')
        return 0
    if found:
        return 1
    print(f'every relative link of {len(files)} files resolves')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
