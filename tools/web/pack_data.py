#!/usr/bin/env python3
"""Packs the files the show reads (shader texts, OBJ meshes, PNG textures) into
one gzip-compressed archive for the browser build; web/page.js unpacks it into
Emscripten's file system before the show starts.

Archive layout (little-endian), before compression:
  b"ORVD", u32 file count, then per file: u32 path length, the path (UTF-8,
  relative to the program's working directory), u32 size, the bytes.
"""
import argparse
import gzip
import os
import struct
import sys

WANTED = (".vert", ".frag", ".obj", ".png")


def files_under(prefix, root):
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(WANTED):
                path = os.path.join(folder, name)
                yield prefix + "/" + os.path.relpath(path, root).replace(os.sep, "/"), path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output")
    parser.add_argument("--dir", action="append", default=[], metavar="PREFIX=PATH",
                        help="pack the wanted files under PATH as PREFIX/...")
    args = parser.parse_args()
    entries = []
    for entry in args.dir:
        prefix, _, root = entry.partition("=")
        if not os.path.isdir(root):
            sys.exit(f"pack_data: {root} is not a directory (has the native build made the media?)")
        entries.extend(files_under(prefix, root))
    if not entries:
        sys.exit("pack_data: nothing to pack")
    body = bytearray(b"ORVD" + struct.pack("<I", len(entries)))
    for name, path in entries:
        with open(path, "rb") as f:
            data = f.read()
        encoded = name.encode("utf-8")
        body += struct.pack("<I", len(encoded)) + encoded + struct.pack("<I", len(data)) + data
    partial = args.output + ".part"
    # mtime 0: the same inputs give the same bytes.
    with open(partial, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as out:
        out.write(body)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
