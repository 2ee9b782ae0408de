#!/usr/bin/env python3
"""Library helpers for the shelver tests, written from the library layout.

    libtool.py zerostamps IN OUT      copy a library with every time stamp 0
    libtool.py single OBJ NAME SYMS OUT
                                      the library that holds OBJ alone under
                                      NAME, SYMS being "D:_a,U:_b" (time 0)
    libtool.py craft OUT NAME=FILE... a library of the given names and bodies
                                      (names may hold any path), no symbols
    libtool.py cut IN N OUT           the first N bytes of IN
    libtool.py manysyms N PREFIX OUT  an intermediate-code module defining N
                                      external names PREFIX0, PREFIX1, ...
"""
import struct
import sys

TYPES = {"D": 0, "C": 2, "U": 6}


def entry(name, length, stamp, syms):
    area = b"".join(bytes([t]) + n.encode() + b"\0" for t, n in syms)
    return struct.pack("<HHII", len(area), len(syms), length, stamp) + name.encode() + b"\0" + area


def library(modules):
    """modules: list of (name, body, syms)."""
    directory = b"".join(entry(n, len(b), 0, s) for n, b, s in modules)
    return (struct.pack("<HH", len(directory), len(modules)) + directory
            + b"".join(b for _, b, _ in modules))


def zerostamps(data):
    out = bytearray(data)
    count = struct.unpack_from("<H", data, 2)[0]
    pos = 4
    for _ in range(count):
        area = struct.unpack_from("<H", data, pos)[0]
        out[pos + 8:pos + 12] = b"\0\0\0\0"
        pos = data.index(b"\0", pos + 12) + 1 + area
    return bytes(out)


def main():
    cmd = sys.argv[1]
    if cmd == "zerostamps":
        data = open(sys.argv[2], "rb").read()
        open(sys.argv[3], "wb").write(zerostamps(data))
    elif cmd == "single":
        body = open(sys.argv[2], "rb").read()
        syms = [(TYPES[s[0]], s[2:]) for s in sys.argv[4].split(",") if s]
        open(sys.argv[5], "wb").write(library([(sys.argv[3], body, syms)]))
    elif cmd == "craft":
        mods = []
        for arg in sys.argv[3:]:
            name, path = arg.split("=", 1)
            mods.append((name, open(path, "rb").read(), []))
        open(sys.argv[2], "wb").write(library(mods))
    elif cmd == "manysyms":
        n, prefix = int(sys.argv[2]), sys.argv[3]
        lines = ["Version 3.0 kv8 intermediate code"]
        lines += ["[v %s%d `i ~T0 @X0 1 e ]" % (prefix, i) for i in range(n)]
        open(sys.argv[4], "w").write("\n".join(lines) + "\n")
    elif cmd == "cut":
        data = open(sys.argv[2], "rb").read()
        open(sys.argv[4], "wb").write(data[:int(sys.argv[3])])


if __name__ == "__main__":
    main()
