#!/usr/bin/env python3
"""Writes a large source for the benchmark in one of several shapes, each in
the line conventions riruride reads (an outline of nested page entries in the
metadata, then one page group per page with its content lines) but stressing
another part of it:

  typical     nearly every line starts with '<': an outline, then page groups
              of 20 path lines each (one of them past the line reader's
              255-byte cut); a third of the page groups end their lines in
              CR LF, the rest in LF
  utf16le     the typical drawing as UTF-16 little-endian with a byte-order mark
  pages       every line a page group (the output is as large as the source)
  one-line    a minified drawing: one line without any line end, page groups
              of a thousand paths
  cr-only     the typical drawing with CR alone as every line end
  long-lines  page groups of 2,000-byte path lines

The output is the same for the same arguments (fixed seed). The size is
reached within a few hundred bytes, for utf16le in bytes of the file.
--pages N gives the typical drawing N page groups, each with as many path
lines as it takes to fill its share of the size (a long one only in a share
of 2,000 bytes or more), and ends it whole, as a browser needs it.

usage: make_source.py OUTPUT [--shape NAME] [--mib N] [--pages N]
"""

import argparse
import functools
import random
import sys

SEED = 6
MIB = 1024 * 1024
PATH_LINES_PER_PAGE = 20
LONG_LINE_SIZE = 2000
# About the bytes of one page group of the typical drawing, which sets the
# number of outline entries.
TYPICAL_PAGE_SIZE = 3600
# The smallest share of the size per page group that gets a long path line
# with --pages: below it a page holds short lines only, so that a drawing of
# many small pages (1,000 pages in 200 KB) is as small as asked.
LONG_LINE_SHARE = 2000
# Paths per page group of the one-line drawing: about 110 KiB per page.
MINIFIED_PATHS_PER_PAGE = 1000

SIZES = [("595.28", "841.89"), ("841.89", "595.28"), ("612", "792"),
         ("1190.55", "841.89"), ("420.94", "595.28")]
COLOURS = ["#1f4e79", "#a0522d", "#2e6b30", "#7fb77e", "#333333", "#c00000"]
HEAD = ['<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="842" '
        'height="842" viewBox="0 0 842 842">']


def path_data(rng, points):
    x, y = rng.randint(0, 500), rng.randint(0, 800)
    parts = [f"M {x} {y}"]
    for _ in range(points):
        x += rng.randint(-40, 40)
        y += rng.randint(-40, 40)
        parts.append(f"L {x}.{rng.randint(0, 99):02d} {y}.{rng.randint(0, 99):02d}")
    return " ".join(parts)


def path_line(rng, points):
    return (f'<path d="{path_data(rng, points)}" fill="none" '
            f'stroke="{rng.choice(COLOURS)}" stroke-width="{rng.randint(1, 4)}"/>')


class Pools:
    """Content lines drawn from pools made once: a random choice among a few
    thousand lines reads like a drawing and is made much faster than fresh
    random data for every line."""

    def __init__(self, rng):
        self.short = [path_line(rng, rng.randint(2, 8)) for _ in range(4000)]
        self.long = [path_line(rng, rng.randint(20, 60)) for _ in range(1000)]
        # Path lines of exactly LONG_LINE_SIZE bytes.
        tail = '" fill="none" stroke="#333333" stroke-width="1"/>'
        room = LONG_LINE_SIZE - len('<path d="') - len(tail)
        self.sized = [f'<path d="{path_data(rng, 200)[:room]}{tail}' for _ in range(500)]


def page_head(rng, number):
    width, height = rng.choice(SIZES)
    visibility = "visible" if number == 1 else "hidden"
    return (f'<g id="page{number}" width="{width}" height="{height}" '
            f'visibility="{visibility}">')


def typical_page(rng, pools, number):
    lines = [page_head(rng, number)]
    long_at = rng.randrange(PATH_LINES_PER_PAGE)
    for index in range(PATH_LINES_PER_PAGE):
        pool = pools.long if index == long_at else pools.short
        lines.append(rng.choice(pool))
    lines.append("</g>")
    return lines


def filled_page(rng, pools, number, page_size):
    """A page group of the typical drawing with one long path line, when its
    share holds one, and as many short ones as it takes to reach `page_size`
    characters."""
    lines = [page_head(rng, number)]
    if page_size >= LONG_LINE_SHARE:
        lines.append(rng.choice(pools.long))
    used = sum(len(line) + 1 for line in lines)
    while used < page_size:
        lines.append(rng.choice(pools.short))
        used += len(lines[-1]) + 1
    lines.append("</g>")
    return lines


def long_lines_page(rng, pools, number):
    lines = [page_head(rng, number)]
    lines += [rng.choice(pools.sized) for _ in range(4)]
    lines.append("</g>")
    return lines


def outline_lines(rng, pages):
    """Yields the outline: chapters of up to nine sections, some self-closing,
    some with their end tag on a line of their own, some with subsections of
    their own; every 50th entry is titled "New Page"."""
    num = 0

    def title(label):
        return "New Page" if num % 50 == 0 else label

    chapter = 0
    while num < pages:
        num += 1
        chapter += 1
        yield f'<page num="{num}" title="{title(f"Chapter {chapter}")}">'
        for section in range(1, rng.randint(1, 9) + 1):
            if num >= pages:
                break
            num += 1
            label = title(f"Section {chapter}.{section} of the drawing")
            kind = rng.random()
            if kind < 0.5:
                yield f' <page num="{num}" title="{label}"/>'
            elif kind < 0.8 or num + 2 > pages:
                yield f' <page num="{num}" title="{label}">'
                yield " </page>"
            else:
                yield f' <page num="{num}" title="{label}">'
                for sub in range(1, 3):
                    num += 1
                    yield f'  <page num="{num}" title="{title(f"Detail {chapter}.{section}.{sub}")}"/>'
                yield " </page>"
        yield "</page>"


def drawing_text(rng, size, line_ends, make_page, page_size, page_count=None):
    """Returns the drawing as one str of `size` characters, cut wherever that
    falls, or with `page_count` page groups and whole, of about `size`
    characters. `line_ends` picks the line end of each page group (and of the
    head and outline)."""
    pools = Pools(rng)
    pages = page_count or max(1, size // page_size)
    parts = []
    used = 0

    def add(lines, end):
        nonlocal used
        text = end.join(lines) + end
        parts.append(text)
        used += len(text)

    add(HEAD + ["<metadata>", "<outline>"], line_ends(rng))
    add(list(outline_lines(rng, pages)), line_ends(rng))
    add(["</outline>", "</metadata>"], line_ends(rng))
    number = 0
    while (number < page_count) if page_count else (used < size - 8):
        number += 1
        add(make_page(rng, pools, number), line_ends(rng))
    parts.append("</svg>")
    text = "".join(parts)
    return text if page_count else text[:size]


def lf_or_crlf(rng):
    return "\r\n" if rng.random() < 0.33 else "\n"


def pages_only(size):
    lines = [line + "\n" for line in HEAD]
    used = sum(len(line) for line in lines)
    number = 0
    while True:
        number += 1
        width, height = SIZES[number % len(SIZES)]
        line = f'<g id="page{number}" width="{width}" height="{height}"/>\n'
        if used + len(line) > size:
            break
        lines.append(line)
        used += len(line)
    # The last page group whole, and the size made up to the byte.
    return "".join(lines) + " " * (size - used)


def minified_page(rng, pools, number):
    lines = [page_head(rng, number)]
    lines += [rng.choice(pools.short) for _ in range(MINIFIED_PATHS_PER_PAGE)]
    lines.append("</g>")
    return lines


def one_line(rng, size):
    # A minified drawing: its line breaks taken out, the whole file is one
    # line, with pages of many paths, so that markers lie far apart.
    return drawing_text(rng, size, lambda _: "", minified_page,
                        MINIFIED_PATHS_PER_PAGE * 110)


def source_bytes(shape, size, pages=None):
    """The source's bytes; `pages` is for the typical shape only."""
    rng = random.Random(SEED)
    if shape == "typical" and pages:
        page_size = size // pages
        return drawing_text(rng, size, lf_or_crlf,
                            functools.partial(filled_page, page_size=page_size), page_size,
                            page_count=pages).encode()
    if shape == "typical":
        return drawing_text(rng, size, lf_or_crlf, typical_page, TYPICAL_PAGE_SIZE).encode()
    if shape == "utf16le":
        text = drawing_text(rng, size // 2 - 1, lf_or_crlf, typical_page, TYPICAL_PAGE_SIZE)
        return b"\xff\xfe" + text.encode("utf-16-le")
    if shape == "pages":
        return pages_only(size).encode()
    if shape == "one-line":
        return one_line(rng, size).encode()
    if shape == "cr-only":
        return drawing_text(rng, size, lambda _: "\r", typical_page,
                            TYPICAL_PAGE_SIZE).encode()
    if shape == "long-lines":
        return drawing_text(rng, size, lf_or_crlf, long_lines_page,
                            4 * LONG_LINE_SIZE).encode()
    raise ValueError(shape)


SHAPES = ["typical", "utf16le", "pages", "one-line", "cr-only", "long-lines"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--shape", choices=SHAPES, default="typical")
    parser.add_argument("--mib", type=float, default=64, help="size (MiB)")
    parser.add_argument("--pages", type=int, help="page groups of the typical drawing")
    args = parser.parse_args()
    if args.pages is not None and (args.shape != "typical" or args.pages < 1):
        parser.error("--pages takes a count of 1 or more, with the typical shape only")
    data = source_bytes(args.shape, int(args.mib * MIB), args.pages)
    try:
        with open(args.output, "wb") as out:
            out.write(data)
    except OSError as error:
        sys.exit(f"make_source.py: cannot write {args.output}: {error.strerror}")


if __name__ == "__main__":
    main()
