#!/usr/bin/env python3
"""Writes the small object files the linker tests read.

    mkobj.py NAME OUTDIR     write the objects of fixture NAME into OUTDIR

Each fixture is a set of objects built record by record, little-endian
unless the fixture says otherwise, so a reader can see every byte that goes
into a test.
"""
import os
import struct
import sys

BIG = False


def rec(rtype, body):
    return struct.pack("<HB", len(body), rtype) + body


def s(text):
    return text.encode() + b"\0"


def u16(v):
    return struct.pack(">H" if BIG else "<H", v & 0xFFFF)


def u32(v):
    return struct.pack(">I" if BIG else "<I", v & 0xFFFFFFFF)


def ident(machine="VYK14A1", version=(3, 11)):
    order = bytes([3, 2, 1, 0, 1, 0]) if BIG else bytes([0, 1, 2, 3, 0, 1])
    return rec(7, order + s(machine) + (bytes(version) if version else b""))


GLOBAL, OVRLD, ABS, BITSEG = 0x10, 0x40, 0x80, 0x400


def psect(name, flags=GLOBAL):
    return rec(2, u16(flags) + s(name))


def xpsect(name, cls="", size=0, reloc=0, space=0, delta=1, with_=""):
    return rec(8, u32(size) + u16(reloc) + u16(0) + bytes([space, delta, 0, 0]) + s(name)
               + s(cls) + s(with_))


def sym(*entries):
    return rec(4, b"".join(u32(v) + u16(f) + s(p) + s(n) for v, f, p, n in entries))


def defn(name, psect_, value):
    return (value, 0x10, psect_, name)


def ext(name):
    return (0, 0x16, "", name)


def text(psect_, offset, data):
    return rec(1, u32(offset) + s(psect_) + bytes(data))


def reloc(*entries):
    body = b""
    for off, kind, size, operand in entries:
        body += u16(off) + bytes([kind << 4 | size])
        body += operand if isinstance(operand, bytes) else s(operand)
    return rec(3, body)


def start(psect_, offset):
    return rec(5, u32(offset) + s(psect_))


END = rec(6, b"\0\0")

RPSECT, RNAME, COMPLEX = 1, 2, 3


def write(outdir, name, data):
    with open(os.path.join(outdir, name), "wb") as f:
        f.write(data)


# ---- fixtures ---------------------------------------------------------------
def basic(out):
    """main.obj calls _f in lib.obj through an RNAME relocation; both in text."""
    write(out, "main.obj", ident() + psect("text") + sym(defn("_main", "text", 0), ext("_f"))
          + psect("data") + sym(defn("_buf", "data", 2))
          + text("text", 0, [0x10, 0x00, 0x20, 0x00])
          + reloc((0, RNAME, 2, "_f"), (2, RPSECT, 2, "data"))
          + text("data", 0, [1, 2, 3, 4])
          + start("text", 0) + END)
    write(out, "f.obj", ident() + psect("text") + sym(defn("_f", "text", 1))
          + text("text", 0, [0xAA, 0xBB, 0xCC]) + END)


FIXTURES = {f.__name__: f for f in [basic]}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in FIXTURES:
        sys.exit("usage: mkobj.py NAME OUTDIR (NAME one of %s)" % ", ".join(sorted(FIXTURES)))
    os.makedirs(sys.argv[2], exist_ok=True)
    FIXTURES[sys.argv[1]](sys.argv[2])
