#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""README.md and docs/*.md hold together: every relative link leads to a file of
the sources, every anchor (#…) to a heading of its page, and every console or
session shown is marked as an example or as not run (tests/docs/examples.py).
Usage: check_pages.py"""
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from examples import ROOT, FENCE, marking_errors, pages  # noqa: E402

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6} (.+?)\s*#*$")


def prose(page):
    """The page's lines outside code blocks, with inline code taken out."""
    lines, fence = [], None
    for number, line in enumerate(page.read_text(encoding="utf-8").split("\n"), 1):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)
        elif fence is not None:
            fence = None if line == fence else fence
        else:
            lines.append((number, re.sub(r"`[^`]*`", "", line)))
    return lines


def anchors(page):
    """The anchors GitHub gives the page's headings: lower case, punctuation
    dropped, blanks made hyphens, a repeated one numbered."""
    found = set()
    for _, line in prose(page):
        heading = HEADING.match(line)
        if heading:
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
            numbered, n = slug, 0
            while numbered in found:
                n += 1
                numbered = f"{slug}-{n}"
            found.add(numbered)
    return found


def broken_links(page):
    broken = []
    for number, line in prose(page):
        for target in LINK.findall(line):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            linked = (page.parent / path).resolve() if path else page
            where = f"{page.relative_to(ROOT)}:{number}: {target}"
            if not linked.exists() or ROOT not in linked.parents:
                broken.append(f"{where}: no such file in the sources")
            elif anchor and (linked.suffix != ".md" or anchor not in anchors(linked)):
                broken.append(f"{where}: no heading #{anchor} in {linked.relative_to(ROOT)}")
    return broken


class Pages(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        self.assertEqual([b for page in pages() for b in broken_links(page)], [])

    def test_every_console_is_marked(self):
        self.assertEqual([e for page in pages() for e in marking_errors(page)], [])

    def test_the_manual_has_its_pages(self):
        self.assertGreater(len(pages()), 1, "docs/ holds no page")


if __name__ == "__main__":
    unittest.main()
