#!/usr/bin/env python3
"""Writes the encoding_*.svg and titles_*.svg sources of the standalone viewer
test, each drawing saved as Shift-JIS with and without an XML encoding
declaration, UTF-8 with and without a byte-order mark, and UTF-16 little- and
big-endian with a byte-order mark. Run it here to make them anew.

encoding_*: Japanese titles and texts whose UTF-16 characters have no low
byte that is a quote, a slash, a line end or NUL, so that the classic
document, which sees only those low bytes, reads the same page groups.
titles_*: titles made to be hard (see HARD_TITLES)."""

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


# The titles drawing: titles that hold what a reader of UTF-16 by bytes gets
# wrong (一 and U+3000 end in 0x00, 」 in 0x0D, ＊ in 0x0A), a character
# outside the BMP (as a reference where the encoding has no bytes for it),
# markup characters as references, quotes in a single-quoted value and a
# title of 450 bytes in UTF-8; a page-group line with such characters before
# its size; sizes with fractions.
HARD_TITLES = [
    ('"', '一階 平面図'),
    ('"', '二階「寝室」'),
    ('"', '屋根\u3000外観 ＊'),
    ('"', '上 {outside}'),
    ('"', '&lt;最新&gt; &amp; &quot;言&quot;'),
    ("'", '引用 "図"'),
    ('"', '図' * 150),
    ('"', 'New Page'),
]
OUTSIDE_BMP = '\U00020BB7'
HARD_SIZES = [(500, 200), (520.5, 210), (540, 220.25), (560, 230), (580, 240), (600, 250),
              (620, 260), (640, 270)]
HARD_COLOURS = ['#d03030', '#20a040', '#2050d0', '#c08000', '#8040c0', '#00a0a0', '#a0a000',
                '#e06090']


def titles_drawing(declaration, outside):
    lines = [declaration] if declaration else []
    lines += ['<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="100%" height="100%">',
              '<metadata>']
    for k, (quote, title) in enumerate(HARD_TITLES, start=1):
        text = title.replace('{outside}', outside)
        lines.append(f'<page num="{k}" title={quote}{text}{quote}/>')
    lines.append('</metadata>')
    for k, ((width, height), colour) in enumerate(zip(HARD_SIZES, HARD_COLOURS), start=1):
        shown = 'visible' if k == 1 else 'hidden'
        note = ' data-note="一」＊\u3000"' if k == 2 else ''
        lines += [
            f'<g id="page{k}"{note} width="{width}" height="{height}" visibility="{shown}">',
            f'  <rect x="{20 + 60 * (k - 1)}" y="20" width="50" height="50" fill="{colour}"/>',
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
        outside = '&#x20BB7;' if codec == 'cp932' else OUTSIDE_BMP
        titles = titles_drawing(declaration, outside).encode(codec)
        (here / name.replace('encoding_', 'titles_')).write_bytes(mark + titles)


if __name__ == '__main__':
    main()
