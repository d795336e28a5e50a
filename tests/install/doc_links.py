#!/usr/bin/env python3
"""Finds the links of installed documents that lead nowhere: every relative
link or picture of every Markdown file under a folder must name a file under
it, as it is installed or unpacked from a package.

    doc_links.py FOLDER     prints "<document> links <target>, which is not
                            there" for each; exit status 1 when there is one
"""

from __future__ import annotations

import os
import re
import sys

# A Markdown link or picture: [text](target) or ![text](target "title").
MARKDOWN_LINK = re.compile(r"\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")


def broken_links(folder: str) -> list:
    """The links, as "<document> links <target>", of the Markdown files under
    `folder` whose targets are not files; addresses with a scheme and links
    within a document are left alone."""
    broken = []
    for parent, _, names in os.walk(folder):
        for name in sorted(n for n in names if n.endswith(".md")):
            document = os.path.join(parent, name)
            with open(document, encoding="utf-8") as f:
                targets = MARKDOWN_LINK.findall(f.read())
            for target in targets:
                path = target.split("#", 1)[0]
                if re.match(r"^[a-z]+:", target) or not path:
                    continue
                if not os.path.isfile(os.path.join(parent, path)):
                    broken.append("%s links %s" % (os.path.relpath(document, folder), target))
    return broken


def main() -> int:
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print("usage: doc_links.py FOLDER", file=sys.stderr)
        return 2
    broken = broken_links(sys.argv[1])
    for link in broken:
        print(link + ", which is not there")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
