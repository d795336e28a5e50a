#!/usr/bin/env python3
"""Writes the encoding_*.svg sources of the standalone viewer test: one drawing
with Japanese titles and texts, saved as Shift-JIS with and without an XML
encoding declaration, UTF-8 with and without a byte-order mark, and UTF-16
little- and big-endian with a byte-order mark. Run it here to make them anew.

The page groups' lines are ASCII, so riruride finds them in every encoding;
in UTF-16 it sees only the low byte of each title character, which is why
the titles are chosen so that none of those bytes is a quote, a slash, a
line end or NUL."""

from pathlib import Path

TITLES = ['表紙', '平面図', '立面図', 'New Page']
LABELS = ['表紙', '平面', '立面', '予備']
SIZES = [(300, 200), (260, 300), (280, 240), (320, 260)]
COLOURS = ['#d03030', '#20a040', '#2050d0', '#c08000']


def drawing(declaration):
    lines = [declaration] if declaration else []
    lines += [
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="100%" height="100%">',
        '<metadata>',
        f'<page num="1" title="{TITLES[0]}">',
        f'  <page num="2" title="{TITLES[1]}"/>',
        f'  <page num="3" title="{TITLES[2]}"/>',
        '</page>',
        f'<page num="4" title="{TITLES[3]}"/>',
        '</metadata>',
    ]
    for k, ((width, height), colour, label) in enumerate(zip(SIZES, COLOURS, LABELS), start=1):
        shown = 'visible' if k == 1 else 'hidden'
        lines += [
            f'<g id="page{k}" width="{width}" height="{height}" visibility="{shown}">',
            f'  <rect x="1" y="1" width="{width - 2}" height="{height - 2}" fill="none" stroke="#444444" stroke-width="2"/>',
            f'  <rect x="{20 + 60 * (k - 1)}" y="20" width="50" height="50" fill="{colour}"/>',
            f'  <text id="label{k}" x="20" y="170" font-size="40" fill="{colour}">{label}</text>',
            '</g>',
        ]
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


def main():
    here = Path(__file__).resolve().parent
    sources = {
        'encoding_sjis_declared.svg': ('<?xml version="1.0" encoding="Shift_JIS"?>', 'cp932', b''),
        'encoding_sjis.svg': ('', 'cp932', b''),
        'encoding_utf8_bom.svg': ('<?xml version="1.0" encoding="UTF-8"?>', 'utf-8', b'\xef\xbb\xbf'),
        'encoding_utf8.svg': ('<?xml version="1.0"?>', 'utf-8', b''),
        'encoding_utf16le.svg': ('<?xml version="1.0" encoding="UTF-16"?>', 'utf-16-le', b'\xff\xfe'),
        'encoding_utf16be.svg': ('<?xml version="1.0" encoding="UTF-16"?>', 'utf-16-be', b'\xfe\xff'),
    }
    for name, (declaration, codec, mark) in sources.items():
        (here / name).write_bytes(mark + drawing(declaration).encode(codec))


if __name__ == '__main__':
    main()
