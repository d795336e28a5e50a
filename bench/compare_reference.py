#!/usr/bin/env python3
"""Runs two riruride binaries, a reference (such as a build of an earlier
commit) and the one under test, on the same sources and compares their
documents byte for byte, with their exit status and messages. With
--encodings it needs no reference: each generated text is run as plain bytes
and as UTF-16 of both byte orders behind their marks (high bytes of every
kind, some files ending in half a code unit), which must give the same
document, though the read buffer's edges fall elsewhere in the text.

The sources: the fuzz corpus, the end-to-end fixtures and generated sources
(--count of them, from --seed on) that put markers, CR LF pairs, long lines
and the end of the file on both sides of the 128 KiB read buffer's edges, in
plain bytes and in UTF-16 of both byte orders, some ending in half a code
unit, with outline and page list fragments well past the 64 KiB write buffer.
A generated source that gives different documents is kept in --keep.

Exit status 0 when every document is the same, 1 when any differs, 2 on a
usage error.

usage: compare_reference.py REFERENCE RIRURIDE [--count N] [--seed N] [--keep DIR]
       compare_reference.py --encodings RIRURIDE [--count N] [--seed N] [--keep DIR]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPO_DIR = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO_DIR / "tests" / "e2e"))

import harness  # noqa: E402
from harness import DOCUMENT_NAME  # noqa: E402

READ_BUFFER = 128 * 1024
PAGE_MARKER = b'<g id="page'
ENTRY_MARKER = b"<page num="
END_MARKER = b"</page>"
LINE_ENDS = [b"\n", b"\r\n", b"\r", b"\n", b"\r\n"]


def number(rng):
    return str(rng.choice([rng.randint(0, 999), rng.randint(0, 99999),
                           rng.randint(2**31 - 5, 2**31 + 5)])).encode()


def page_line(rng, count):
    width, height = number(rng), number(rng)
    shape = rng.randrange(8)
    if shape == 0:
        return b'<g id="page' + count + b'" height="' + height + b'"'
    if shape == 1:
        return b'<g id="page' + count + b'" stroke-width="1" height="' + height + b'.5"'
    if shape == 2:
        return (b'<g id="page' + count + b'" ' + b"x" * rng.randint(200, 300) +
                b' width="' + width + b'" height="' + height + b'"')
    if shape == 3:
        return b'<g id="page' + count + b'" width="auto" height=' + height
    return (b'<g id="page' + count + b'" width="' + width + b'.28" height="' + height +
            b'" visibility="hidden">')


def outline_line(rng, count):
    shape = rng.randrange(10)
    if shape == 0:
        return END_MARKER
    if shape == 1:
        return b" " * rng.randint(0, 3) + END_MARKER
    title = rng.choice([b"New Page", b"Chapter " + count, b"", b"a/b",
                        b"T" * rng.randint(200, 600), b"<%n&>"])
    close = rng.choice([b'"/>', b'">', b'">', b"", b'" x="/">'])
    return b' <page num="' + count + b'" title="' + title + close


def filler_line(rng):
    size = rng.choice([rng.randint(0, 40), rng.randint(40, 300), rng.randint(250, 2000)])
    alphabet = (b'<path d="M 10 20 L 30.5 40" fill="#ff00aa"/> width height title <g'
                b' page <pag </pag age <g id="pag ""pagepage""')
    line = bytes(rng.choice(alphabet) for _ in range(min(size, 64)))
    line = (line * (size // max(1, len(line)) + 1))[:size]
    if rng.random() < 0.05:
        line += bytes([rng.choice([0, 0x80, 0xFF, 0x1A, 0x0B])])
    return line


def long_line(rng, count):
    """A line of thousands of bytes, some with markers at scattered places."""
    parts = []
    for _ in range(rng.randint(5, 400)):
        kind = rng.random()
        if kind < 0.1:
            parts.append(page_line(rng, count))
        elif kind < 0.15:
            parts.append(outline_line(rng, count))
        else:
            parts.append(b'<path d="M 1 2 L ' + number(rng) + b' 4"/>' * rng.randint(1, 30))
    return b"".join(parts)


def special(rng, count):
    """A piece to put across a buffer edge."""
    kind = rng.randrange(8)
    if kind == 0:
        return b"\r\n"
    if kind == 1:
        return page_line(rng, count) + rng.choice(LINE_ENDS)
    if kind == 2:
        return outline_line(rng, count) + rng.choice(LINE_ENDS)
    if kind == 3:
        return rng.choice([PAGE_MARKER, ENTRY_MARKER, END_MARKER])
    if kind == 4:
        return long_line(rng, count)
    if kind == 5:
        return b"\r" * rng.randint(1, 4) + b"\n" * rng.randint(0, 3)
    if kind == 6:
        return b"<" * rng.randint(1, 20)
    return b"x" * rng.randint(200, 300) + PAGE_MARKER + b' width="3" height="4"\n'


def exact_filler(rng, size):
    """Lines of exactly `size` bytes in all."""
    out = bytearray()
    while len(out) < size:
        out += filler_line(rng) + rng.choice(LINE_ENDS)
    return bytes(out[:size])


def generated_text(rng, text_size, edges):
    """Returns about `text_size` text bytes: lines of every kind, with a
    special piece across each offset in `edges`."""
    out = bytearray(rng.choice([b"<?xml?>\n", b"\xEF\xBB\xBF<svg>\n", b'<g id="page1" width="1" height="2">\n']))
    count = 0
    for edge in edges + [text_size]:
        while len(out) < edge - 3000:
            count += 1
            kind = rng.random()
            if kind < 0.35:
                line = page_line(rng, str(count).encode())
            elif kind < 0.7:
                line = outline_line(rng, str(count).encode())
            elif kind < 0.75:
                line = long_line(rng, str(count).encode())
            else:
                line = filler_line(rng)
            out += line + rng.choice(LINE_ENDS + [b""])
        if edge == text_size:
            break
        piece = special(rng, str(count).encode())
        start = edge - rng.randint(-2, len(piece) + 2)
        if start >= len(out):
            out += exact_filler(rng, start - len(out))
            out += piece
    while len(out) < text_size:
        out += filler_line(rng) + rng.choice(LINE_ENDS)
    return bytes(out[:text_size])


def encode(rng, text, encoding):
    """Returns the file bytes for `text` in `encoding`: plain, or UTF-16 of
    either order behind its mark, high bytes mostly zero, some files ending in
    half a code unit."""
    if encoding == "plain":
        return text
    units = bytearray()
    for byte in text:
        high = 0 if rng.random() < 0.9 else rng.choice([0x30, 0x4E, 0xFF])
        units += bytes([byte, high]) if encoding == "le" else bytes([high, byte])
    mark = b"\xFF\xFE" if encoding == "le" else b"\xFE\xFF"
    if rng.random() < 0.3:
        units += bytes([rng.randrange(256)])  # half a code unit at the end
    return mark + bytes(units)


def generated_source(seed):
    """Returns (name, bytes) of generated source number `seed`."""
    rng = random.Random(seed)
    encoding = rng.choice(["plain", "plain", "plain", "le", "be"])
    edges_in_file = [READ_BUFFER * k for k in range(1, rng.randint(2, 5))]
    if encoding == "plain":
        edges = edges_in_file
    else:
        edges = [(edge - 2) // 2 for edge in edges_in_file]
    # The file ends just before, at or after an edge, or well past the last.
    end = edges[-1] + rng.choice([-1, 0, 1, 2, 255, 256, rng.randint(3, 90000)])
    text = generated_text(rng, end, edges[:-1] if end < edges[-1] + 3 else edges)
    name = f"gen{seed:05d}_{encoding}" + "_" * rng.choice([0, 0, 40, 150])
    return name + ".svg", encode(rng, text, encoding)


def same_text_sources(seed):
    """Returns (name, [file bytes]) for generated text number `seed`: as plain
    bytes behind two bytes that are no mark, and as UTF-16 of both orders."""
    rng = random.Random(seed)
    size = rng.randint(READ_BUFFER // 2, 3 * READ_BUFFER)
    # The edges of the plain file's reads and of the UTF-16 files' reads.
    edges = sorted({edge for k in range(1, 8)
                    for edge in (READ_BUFFER * k, (READ_BUFFER * k - 2) // 2)
                    if edge < size - 3000})
    text = generated_text(rng, size, edges)
    plain = b"xx" + text
    return f"text{seed:05d}.svg", [plain, encode(rng, text, "le"), encode(rng, text, "be")]


def compare_encodings(binary, work, seed):
    """Returns None when the plain and UTF-16 files of text `seed` give the
    same results, else what differs; the differing file is left in `work`."""
    name, files = same_text_sources(seed)
    source = work / name
    results = []
    for data in files:
        source.write_bytes(data)
        results.append(run(binary, source, work / "run"))
    for encoding, result in zip(["UTF-16 LE", "UTF-16 BE"], results[1:]):
        if result != results[0]:
            return f"{encoding} differs from plain bytes" + (
                f" from document byte {first_difference(result[2], results[0][2])}"
                if result[2] and results[0][2] else "")
    source.unlink()
    return None


def run(binary, source, scratch, viewer="classic"):
    """Runs `binary` on `source` from an empty scratch folder, with
    RIRURIDE_VIEWER=`viewer` (unset when empty); returns (exit status,
    standard error, document bytes or None)."""
    if scratch.exists():
        shutil.rmtree(scratch)
    scratch.mkdir()
    env = harness.clean_environment(TEMP=str(scratch), TMPDIR=str(scratch), BROWSER="true",
                                    LC_ALL="C", **{harness.VIEWER_VARIABLE: viewer or None})
    process = subprocess.run([str(binary), str(source)], cwd=scratch, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    document = scratch / DOCUMENT_NAME
    stderr = process.stderr.replace(str(scratch).encode(), b"@SCRATCH@")
    return process.returncode, stderr, document.read_bytes() if document.exists() else None


def first_difference(a, b):
    for index, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return index
    return min(len(a), len(b))


def compare(reference, binary, source, work, reference_viewer):
    """Returns None when both runs agree, else what differs."""
    expected = run(reference, source, work / "reference", reference_viewer)
    actual = run(binary, source, work / "actual")
    if expected[0] != actual[0]:
        return f"exit status {actual[0]}, reference {expected[0]}"
    if expected[1] != actual[1]:
        return f"messages {actual[1]!r}, reference {expected[1]!r}"
    if expected[2] != actual[2]:
        if expected[2] is None or actual[2] is None:
            return "a document from only one of them"
        at = first_difference(expected[2], actual[2])
        return (f"documents differ from byte {at} ({len(actual[2])} bytes, reference "
                f"{len(expected[2])}): {actual[2][at:at + 40]!r} against "
                f"{expected[2][at:at + 40]!r}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binaries", nargs="+", metavar="BINARY",
                        help="REFERENCE RIRURIDE, or with --encodings RIRURIDE")
    parser.add_argument("--encodings", action="store_true",
                        help="compare plain and UTF-16 runs of one binary")
    parser.add_argument("--count", type=int, default=300, help="generated sources")
    parser.add_argument("--seed", type=int, default=0, help="first generated source")
    parser.add_argument("--keep", default="compare-failures",
                        help="folder for generated sources that differ")
    parser.add_argument("--reference-viewer", default="classic",
                        help="RIRURIDE_VIEWER for the reference; '' for a build that "
                        "knows no 'classic' (the classic viewer was its default)")
    args = parser.parse_args()
    if len(args.binaries) != (1 if args.encodings else 2):
        parser.error("give REFERENCE and RIRURIDE, or --encodings and RIRURIDE")
    for binary in args.binaries:
        if not os.access(binary, os.X_OK):
            parser.error(f"no binary at {binary}")
    binaries = [Path(binary).resolve() for binary in args.binaries]
    keep = Path(args.keep)

    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory(prefix="riruride-compare-") as base:
        work = Path(base)
        if args.encodings:
            for seed in range(args.seed, args.seed + args.count):
                checked += 1
                difference = compare_encodings(binaries[0], work, seed)
                if difference:
                    failures += 1
                    keep.mkdir(parents=True, exist_ok=True)
                    name = same_text_sources(seed)[0]
                    shutil.copy(work / name, keep / name)
                    print(f"DIFFERS text {seed} (the file kept in {keep}): {difference}")
            print(f"{checked} texts in three encodings, {failures} with different results")
            return 1 if failures else 0
        reference, binary = binaries
        given = sorted((REPO_DIR / "fuzz" / "corpus").iterdir()) + sorted(
            (REPO_DIR / "tests" / "e2e" / "sources").iterdir())
        for source in given:
            checked += 1
            difference = compare(reference, binary, source, work, args.reference_viewer)
            if difference:
                failures += 1
                print(f"DIFFERS {source}: {difference}")
        sources = work / "sources"
        sources.mkdir()
        for seed in range(args.seed, args.seed + args.count):
            name, data = generated_source(seed)
            source = sources / name
            source.write_bytes(data)
            checked += 1
            difference = compare(reference, binary, source, work, args.reference_viewer)
            if difference:
                failures += 1
                keep.mkdir(parents=True, exist_ok=True)
                shutil.copy(source, keep / name)
                print(f"DIFFERS {name} (kept in {keep}): {difference}")
            source.unlink()
    print(f"{checked} sources, {failures} with different results")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
