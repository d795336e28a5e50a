"""Readers for the Windows files the installer tests look into, written from
the published formats: the resources of a PE executable (icons, version
information), shell links (.lnk) and the registry files of a Wine prefix."""

from __future__ import annotations

import re
import struct

# --- PE resources -----------------------------------------------------------------

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16


def pe_resources(data: bytes) -> dict:
    """{(type, name, language): bytes} of every resource of the PE image
    `data`; named types or names are given as strings. ValueError when the
    image is not a PE file or has no resource directory."""
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_size == 0:
        raise ValueError("no resource directory")
    table = optional + optional_size
    spans = []
    for i in range(sections):
        virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((rva, max(virtual_size, raw_size), raw))

    def offset_of(rva: int) -> int:
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x lies in no section" % rva)

    base = offset_of(resource_rva)

    def name_of(word: int):
        if word & 0x80000000:
            at = base + (word & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, at)[0]
            return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return word

    def walk(directory: int, path: tuple, found: dict) -> None:
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            word, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            here = path + (name_of(word),)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, here, found)
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                found[here] = data[offset_of(rva):offset_of(rva) + size]

    found: dict = {}
    walk(0, (), found)
    return found


def of_type(resources: dict, kind: int) -> dict:
    """{name: bytes} of the resources of type `kind`, whatever their language."""
    return {name: value for (t, name, _), value in resources.items() if t == kind}


def icon_group(group: bytes) -> list:
    """The images of an RT_GROUP_ICON as (width, height, icon resource id);
    a width or height of 0 stands for 256."""
    count = struct.unpack_from("<H", group, 4)[0]
    images = []
    for i in range(count):
        width, height, _, _, _, _, _, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        images.append((width or 256, height or 256, ident))
    return images


def ico_images(ico: bytes) -> list:
    """The images of an .ico file as (width, height, image bytes)."""
    count = struct.unpack_from("<H", ico, 4)[0]
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        images.append((width or 256, height or 256, ico[offset:offset + size]))
    return images


def version_info(block: bytes):
    """(file version, product version, {string name: value}) of an RT_VERSION
    resource; each version as "a.b.c.d"."""
    fixed = None
    strings = {}

    def align(at: int) -> int:
        return (at + 3) & ~3

    def node(at: int, depth: int) -> int:
        nonlocal fixed
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = at + length
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = align(key_end + 2)
        value_size = value_length * 2 if kind == 1 else value_length
        if depth == 0:
            fixed = block[value_at:value_at + value_size]
        elif kind == 1 and depth == 3:
            strings[key] = block[value_at:value_at + value_size].decode("utf-16-le").rstrip("\0")
        child = align(value_at + value_size)
        while child < end:
            child = align(node(child, depth + 1))
        return end

    node(0, 0)
    if fixed is None or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)

    def dotted(ms: int, ls: int) -> str:
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    return dotted(file_ms, file_ls), dotted(product_ms, product_ls), strings


# --- shell links ----------------------------------------------------------------------

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
STRING_FIELDS = ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative path"),
                 (HAS_WORKING_DIR, "working folder"), (HAS_ARGUMENTS, "arguments"),
                 (HAS_ICON_LOCATION, "icon"))


def shell_link(data: bytes) -> dict:
    """What a .lnk file says: "target" (the local base path of its link
    information, when it has one), "description", "relative path",
    "working folder", "arguments", "icon", each present when the link holds
    it. ValueError when `data` is no shell link."""
    if len(data) < 76 or struct.unpack_from("<I", data)[0] != 0x4C:
        raise ValueError("no shell link header")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    link = {}
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags = struct.unpack_from("<III", data, at)
        local_base, _, suffix = struct.unpack_from("<III", data, at + 16)
        if info_flags & 1:
            if header_size >= 0x24:
                unicode_base, unicode_suffix = struct.unpack_from("<II", data, at + 28)
                link["target"] = (wide_string(data, at + unicode_base)
                                  + wide_string(data, at + unicode_suffix))
            else:
                link["target"] = (ansi_string(data, at + local_base)
                                  + ansi_string(data, at + suffix))
        at += size
    for flag, name in STRING_FIELDS:
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            if flags & IS_UNICODE:
                link[name] = data[at:at + 2 * count].decode("utf-16-le")
                at += 2 * count
            else:
                link[name] = data[at:at + count].decode("cp1252")
                at += count
    return link


def ansi_string(data: bytes, at: int) -> str:
    return data[at:data.index(b"\0", at)].decode("cp1252")


def wide_string(data: bytes, at: int) -> str:
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


# --- Wine's registry files --------------------------------------------------------------

KEY_LINE = re.compile(r"^\[(.*)\](?: \d+)?$")
VALUE_LINE = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')


def registry_file(text: str) -> dict:
    """{key: {value name: value as written}} of a Wine registry file
    (system.reg, user.reg), names unescaped and lower case, since Windows
    compares them without case; "@" names the default value."""
    keys: dict = {}
    current = None
    pending = ""
    for raw in text.splitlines():
        line = pending + raw
        if line.endswith("\\") and current is not None and not line.startswith("["):
            pending = line[:-1]
            continue
        pending = ""
        found = KEY_LINE.match(line)
        if found:
            current = keys.setdefault(unescape(found.group(1)).lower(), {})
            continue
        found = VALUE_LINE.match(line)
        if found and current is not None:
            name = found.group(1)
            name = "@" if name == "@" else unescape(name[1:-1])
            current[name.lower()] = found.group(2)
    return keys


def unescape(text: str) -> str:
    return re.sub(r"\\(.)", r"\1", text)


def string_value(written: str):
    """The text of a REG_SZ or REG_EXPAND_SZ value as a registry file writes
    it; None for other kinds."""
    found = re.match(r'^(?:str\(2\):)?"(.*)"$', written)
    return unescape(found.group(1)) if found else None
