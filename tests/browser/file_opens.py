#!/usr/bin/env python3
"""Tells which files any process opens in the folders named on the command
line: it prints "watching" once it watches them all, then, when a line comes
on its standard input, each file opened since, as "open <folder>/<name>",
then "done", and ends. A browser that requests a file: address opens the
file, whatever its engine says of it. Linux alone (inotify).

Usage: file_opens.py FOLDER...
"""

import ctypes
import os
import struct
import sys

IN_OPEN = 0x20
EVENT = struct.Struct("iIII")   # watch, mask, cookie, length of the name


def main() -> int:
    libc = ctypes.CDLL(None, use_errno=True)
    inotify = libc.inotify_init1(os.O_NONBLOCK)
    if inotify < 0:
        print("inotify: " + os.strerror(ctypes.get_errno()), file=sys.stderr)
        return 1
    folders = {}
    for folder in sys.argv[1:]:
        watch = libc.inotify_add_watch(inotify, os.fsencode(folder), IN_OPEN)
        if watch < 0:
            print("cannot watch %s: %s" % (folder, os.strerror(ctypes.get_errno())),
                  file=sys.stderr)
            return 1
        folders[watch] = folder
    print("watching", flush=True)
    sys.stdin.readline()
    try:
        events = os.read(inotify, 1 << 20)
    except BlockingIOError:
        events = b""
    at = 0
    while at < len(events):
        watch, _, _, length = EVENT.unpack_from(events, at)
        name = events[at + EVENT.size:at + EVENT.size + length].rstrip(b"\0")
        print("open " + os.path.join(folders[watch], os.fsdecode(name)), flush=True)
        at += EVENT.size + length
    print("done", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
