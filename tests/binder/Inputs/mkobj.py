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


def nostart(out):
    """An object without a START record; a second one with a big-endian IDENT."""
    write(out, "a.obj", ident() + psect("text") + sym(defn("_a", "text", 0))
          + text("text", 0, [1, 2, 3]) + END)
    global BIG
    BIG = True
    write(out, "big.obj", ident() + psect("text") + sym(defn("_b", "text", 1))
          + text("text", 0, [4, 5]) + END)
    # _w at 0x123456 + 1: a 3-byte field holding 1 and a 2-byte field holding 2
    write(out, "bigrel.obj", ident() + psect("text") + psect("far")
          + sym(defn("_w", "far", 1))
          + text("text", 0, [0, 0, 1, 0, 2]) + reloc((0, RNAME, 3, "_w"), (3, RPSECT, 2, "text"))
          + text("far", 0, [0, 0]) + start("text", 1) + END)
    BIG = False


def place(out):
    """Psects for -P: text (7 bytes), data (3), bss (2, empty TEXT for its extent),
    wide (a psect with delta 2, 4 bytes) and stray (in no -P option)."""
    write(out, "p.obj", ident() + psect("text") + psect("data") + psect("bss")
          + psect("wide") + xpsect("wide", delta=2) + psect("stray") + psect("empty")
          + sym(defn("_t", "text", 2), defn("_d", "data", 1), defn("_w", "wide", 1),
                defn("_s", "stray", 0))
          + text("text", 0, range(7)) + text("data", 0, [0xD0, 0xD1, 0xD2])
          + text("bss", 2, []) + text("wide", 0, [0xE0, 0xE1, 0xE2, 0xE3])
          + text("stray", 0, [0x55]) + start("text", 0) + END)
    write(out, "q.obj", ident() + psect("text") + sym(defn("_q", "text", 1))
          + text("text", 0, [0x70, 0x71]) + END)


def classes(out):
    """Psects of class CODE (ranges from -A): big 0x30 bytes, mid 0x20, small 8,
    and a module-local psect of class RAM in each of two objects."""
    body = (psect("big") + xpsect("big", "CODE") + psect("mid") + xpsect("mid", "CODE")
            + psect("small") + xpsect("small", "CODE")
            + sym(defn("_big", "big", 0), defn("_mid", "mid", 4), defn("_small", "small", 1),
                  ext("__LCODE"), ext("__HCODE"))
            + text("big", 0, [0xB0] * 0x30) + text("mid", 0, [0xC0] * 0x20)
            + text("small", 0, [0xA0] * 8))
    write(out, "c.obj", ident() + body + start("big", 0) + END)
    write(out, "limit.obj", ident() + rec(21, bytes([0]) + u32(0x30)) + END)
    for name, size in (("r1.obj", 6), ("r2.obj", 5)):
        write(out, name, ident() + psect("vars", 0) + xpsect("vars", "RAM", size=0x10, space=1)
              + sym((0, 0x07, "vars", "_v" + name[1])) + text("vars", 0, [0] * size) + END)


def lib(out):
    """Library modules: m1 defines _a and needs _b, m2 defines _b, m3 defines _c
    that nothing needs; main.obj needs _a."""
    write(out, "main.obj", ident() + psect("text") + sym(defn("_main", "text", 0), ext("_a"))
          + text("text", 0, [0, 0]) + reloc((0, RNAME, 2, "_a")) + start("text", 0) + END)
    write(out, "m1.obj", ident() + psect("text") + sym(defn("_a", "text", 0), ext("_b"))
          + text("text", 0, [0x11, 0, 0]) + reloc((1, RNAME, 2, "_b")) + END)
    write(out, "m2.obj", ident() + psect("text") + sym(defn("_b", "text", 0))
          + text("text", 0, [0x22]) + END)
    write(out, "m3.obj", ident() + psect("text") + sym(defn("_c", "text", 0))
          + text("text", 0, [0x33]) + END)


def chain(out):
    """c10 needs c09, ..., c01 needs c00: in directory order c00 first, each
    walk of the library selects one more module."""
    for i in range(11):
        refs = [ext("_c%02d" % (i - 1))] if i else []
        write(out, "c%02d.obj" % i, ident() + psect("text")
              + sym(defn("_c%02d" % i, "text", 0), *refs) + text("text", 0, [i]) + END)


def dabs(*entries):
    return rec(20, b"".join(bytes([sp]) + u32(a) + u32(n) + s(name) for sp, a, n, name in entries))


def symbols(out):
    """s1 has a local _x (hiding the global _x of s2 inside s1), a common _c of
    2 bytes and an absolute reservation _port; s2 defines _x, the common _c of
    4 bytes and _alias, a REDIRECT to _x plus 1; dup.obj defines _x again and
    overlaps _port."""
    write(out, "s1.obj", ident() + psect("text") + psect("bss")
          + sym((1, 0x07, "text", "_x"), (2, 0x12, "bss", "_c"), ext("_alias"))
          + dabs((0, 0x70, 1, "_port"))
          + text("text", 0, [0, 0, 0]) + reloc((0, RNAME, 1, "_x"), (1, RNAME, 1, "_alias"),
                                               (2, RNAME, 1, "_c"))
          + start("text", 0) + END)
    write(out, "s2.obj", ident() + psect("text") + psect("bss")
          + sym(defn("_x", "text", 1), (4, 0x12, "bss", "_c"), (1, 0x18, "_x", "_alias"))
          + text("text", 0, [0xAA, 0]) + reloc((1, RNAME, 1, "_x")) + text("bss", 0, [0]) + END)
    write(out, "dup.obj", ident() + psect("text") + sym(defn("_x", "text", 0))
          + dabs((0, 0x70, 2, "_port2")) + text("text", 0, [0xDD]) + END)


def manylocals(out):
    """loc1.obj has 20 module-local symbols _l0.._l19 (more than a short list of a
    module's names holds) and a field for each; loc2.obj defines the globals _l5
    and _l19, which its locals hide inside loc1.obj, and has a field for _l19."""
    n = 20
    write(out, "loc1.obj", ident() + psect("text")
          + sym(*[(k, 0x07, "text", "_l%d" % k) for k in range(n)])
          + text("text", 0, [0] * n) + reloc(*[(k, RNAME, 1, "_l%d" % k) for k in range(n)])
          + start("text", 0) + END)
    write(out, "loc2.obj", ident() + psect("text")
          + sym(defn("_l5", "text", 0), defn("_l19", "text", 1))
          + text("text", 0, [0x80, 0]) + reloc((1, RNAME, 1, "_l19")) + END)


def syf(out):
    """A symbol-file object defining _ext (its TEXT record is never loaded) and an
    object that refers to it."""
    write(out, "prev.syf", ident() + sym((0x1234, 0x10, "", "_ext"))
          + text("rom", 0, [0xEE]) + END)
    write(out, "prev.Syf", ident() + sym((0x1234, 0x10, "", "_ext"))
          + text("rom", 0, [0xEE]) + END)
    write(out, "u.obj", ident() + psect("text") + sym(ext("_ext"))
          + text("text", 0, [0, 0]) + reloc((0, RNAME, 2, "_ext")) + start("text", 0) + END)


def many(out):
    """One object defining 50,000 global symbols, more than the 47,629 slots
    of the symbol table's order."""
    entries = [(i, 0x10, "text", "_s%05d" % i) for i in range(50000)]
    body = b""
    for k in range(0, len(entries), 20):
        body += sym(*entries[k:k + 20])
    write(out, "many.obj", ident() + psect("text") + body + text("text", 0, [0] * 4)
          + start("text", 0) + END)


def slot_hash(name):
    """The hash that gives a global name its place in the symbol table's
    order: the name's bytes shifted by their position modulo 16, summed,
    modulo the 47,629 slots."""
    return sum(c << (i % 16) for i, c in enumerate(name.encode())) % 47629


def slots(out):
    """Global symbols whose names fall on chosen slots of the symbol table's
    order: two on the last slot (the second wraps round to the first free
    slot from 0, after the default psect's), one on a slot taken by then,
    two on the last slot of a 64-slot word and one on the next word's first,
    one on the slot before the last.  (Names found by a random search.)"""
    names = [("_dmgiw065f3n7cez", 47628), ("_hmbjcmg115dtr2r", 47628), ("_a1nzc9kl81te4m6", 1),
             ("_m6n51b6405ltq1d", 63), ("_3udkoae5l8ki12h", 63), ("_sgg7554rlde80mw", 64),
             ("_5klzzsxja3azrjj", 47627)]
    assert all(slot_hash(n) == t for n, t in names)
    entries = [(2 * i, 0x10, "text", n) for i, (n, _) in enumerate(names)]
    write(out, "slots.obj", ident() + psect("text") + sym(*entries) + text("text", 0, [0] * 16)
          + start("text", 0) + END)


def listing(out):
    """An object whose LISTRELOC record names lst.rlf: the listing shows the
    field of "call _f" with _f's final value; a COND_EXPR hides one line."""
    write(out, "lst.obj", ident() + psect("text") + sym(defn("_f", "text", 2))
          + text("text", 0, [0x20, 0x00, 0xFF]) + reloc((0, RNAME, 2, "_f"))
          + rec(16, s("lst.rlf") + s("lst.lst")) + start("text", 0) + END)
    sym_f = b"\x20" + s("_f") + b"\0"
    write(out, "lst.rlf", ident("Quorvane VYK")
          + rec(17, b"0000 ") + rec(18, u32(0x20) + bytes([0, 0x32, 4]) + sym_f)
          + rec(17, b" call _f\n")
          + rec(19, b"\x03" + u32(1) + b"\0") + rec(17, b"hidden\n")
          + rec(19, b"\x03" + u32(0) + b"\0") + rec(17, b"0002 ")
          + rec(18, u32(0) + bytes([0, 0x31, 2]) + sym_f) + rec(17, b" db _f\n") + END)


def symerr(out):
    """Symbol errors: a REDIRECT loop, two signatures of one function, a global
    register symbol, an unknown symbol type, and commons in two psects."""
    write(out, "e1.obj", ident() + psect("text") + psect("bss") + psect("bss2")
          + sym((0, 0x18, "_b", "_a"), (0, 0x18, "_a", "_b"), (0, 0x13, "", "_r"),
                (0, 0x0B, "", "_odd"), (2, 0x12, "bss", "_c"))
          + rec(11, u16(0x1234) + s("_f")) + text("text", 0, [0]) + start("text", 0) + END)
    write(out, "e2.obj", ident() + psect("text") + psect("bss2")
          + sym(defn("_f", "text", 0), (2, 0x12, "bss2", "_c"))
          + rec(11, u16(0x4321) + s("_f")) + text("text", 0, [0]) + END)


def lines(out):
    """A field that overflows on source line 12 of t.c."""
    write(out, "t.obj", ident() + psect("text") + sym(ext("_far"))
          + sym((0, 5, "", "t.c"), (0, 4, "text", "10"), (2, 4, "text", "12"))
          + text("text", 0, [0, 0, 0, 0]) + reloc((0, RNAME, 1, "_far"), (2, RNAME, 1, "_far"))
          + start("text", 0) + END)
    write(out, "far.obj", ident() + psect("data") + sym((0x10, 0x10, "data", "_far")) + END)


def misc(out):
    """w.obj: psect main (class CODE, at most 100h long) with psect tab placed
    "with" it; small.obj: psect lim of at most 4 bytes holding 6; m1/m2/m3:
    module-local psects lp of at most 80h bytes (30h, 40h and 50h long)."""
    write(out, "w.obj", ident() + psect("main") + xpsect("main", "CODE", size=0x100)
          + psect("tab") + xpsect("tab", "CODE", with_="main")
          + sym(defn("_main", "main", 0), defn("_tab", "tab", 0))
          + text("main", 0, [1] * 0x10) + text("tab", 0, [2] * 0x10) + start("main", 0) + END)
    write(out, "small.obj", ident() + psect("lim") + xpsect("lim", size=4)
          + text("lim", 0, range(6)) + END)
    for name, size in (("m1.obj", 0x30), ("m2.obj", 0x40), ("m3.obj", 0x50)):
        write(out, name, ident() + psect("lp", 0) + xpsect("lp", size=0x80)
              + sym((0, 0x07, "lp", "_" + name[:2])) + text("lp", 0, [0] * size) + END)


def relocs(out):
    """Relocated fields: _hi is at 0x1F0 in psect far, _lo at 0x20 in near, _z at
    0x310 in the BASEPAGE psect zp."""
    write(out, "defs.obj", ident() + psect("far") + psect("near") + psect("zp", GLOBAL | 0x200)
          + sym(defn("_hi", "far", 0x10), defn("_lo", "near", 0x20), defn("_z", "zp", 0x10))
          + text("far", 0, [0] * 0x20) + text("near", 0, [0] * 0x40) + text("zp", 0, [0] * 0x20)
          + END)
    plus3 = b"\x03" + u32(3) + b"\x20" + s("_lo") + b"\x04\0"
    def check(limit):
        return b"\x13" + s("bank") + b"\x20" + s("_hi") + b"\x03" + u32(limit) + b"\x12"

    def use(entries):
        return (ident() + psect("code") + sym(ext("_hi"), ext("_lo"), ext("_z"))
                + text("code", 0, [0xF0, 0x10, 0x00, 0xF0, 0xAB, 0x0F, 0xF0, 0x00])
                + reloc(*entries) + start("code", 0) + END)

    # 0: 1 byte 0xF0 + _lo 0x20 = 0x10 (fits: 0xF0 is -16)
    # 2: _lo + 3 into 2 bytes (0xF000 + 0x23)
    # 4: range check of _hi against a limit (size 0: no byte changes)
    # 5: 12 bits of _hi added to 0xF0F: the top nibble stays
    # 7: _z into 1 byte: only the low 8 bits count in a BASEPAGE psect
    fits = [(0, RNAME, 1, "_lo"), (2, COMPLEX, 2, plus3), (4, COMPLEX, 0, check(0x1FF)),
            (5, 14, 12, "_hi"), (7, RNAME, 1, "_z")]
    write(out, "fit.obj", use(fits))
    # 1: 1 byte 0x10 + _hi 0x1F0 = 0x200 overflows; the range check fails
    write(out, "over.obj", use(fits[:1] + [(1, RNAME, 1, "_hi"), (4, COMPLEX, 0, check(0xFF))]))


def psectnames(out):
    """Psects named again and again by a module's relocations: in a.obj a
    module-local code1 and the global data1 (names of one length and last
    byte), in b.obj the global code1 and data1; fields of 2 bytes, each the
    psect's address, through RPSECT entries and an expression (code1 + 1)."""
    plus1 = b"\x03" + u32(1) + b"\x10" + s("code1") + b"\x04\0"
    write(out, "a.obj", ident() + psect("code1", 0) + psect("data1")
          + text("code1", 0, [0xA0, 0xA1, 0xA2, 0xA3]) + text("data1", 0, [0] * 10)
          + reloc((0, RPSECT, 2, "code1"), (2, RPSECT, 2, "data1"), (4, RPSECT, 2, "code1"),
                  (6, COMPLEX, 2, plus1), (8, RPSECT, 2, "data1"))
          + start("code1", 0) + END)
    write(out, "b.obj", ident() + psect("code1") + psect("data1")
          + text("code1", 0, [0xB0, 0xB1]) + text("data1", 0, [0] * 6)
          + reloc((0, RPSECT, 2, "code1"), (2, RPSECT, 2, "data1"), (4, COMPLEX, 2, plus1))
          + END)


def cond(out):
    """A COND_EXPR of value 0 skips the rest of the module but its END."""
    write(out, "c.obj", ident() + psect("text") + sym(defn("_x", "text", 0))
          + text("text", 0, [1, 2]) + rec(19, b"\x03" + u32(0) + b"\0")
          + sym(defn("_skipped", "text", 1)) + text("text", 2, [3, 4]) + start("text", 0) + END)


def condlocals(out):
    """A COND_EXPR on _x, which is 0 before placement and 10h after it: the
    first passes skip the module's line and file entries, the last copies
    them; d.obj has its own, y.obj none."""
    write(out, "c.obj", ident() + psect("text") + sym(defn("_x", "text", 0)) + text("text", 0, [1, 2])
          + rec(19, b"\x20" + s("_x") + b"\0") + sym((0, 5, "", "c.c"), (0, 4, "text", "10"))
          + text("text", 2, [3, 4]) + start("text", 0) + END)
    write(out, "y.obj", ident() + psect("text") + sym(defn("_y", "text", 0)) + text("text", 0, [5]) + END)
    write(out, "d.obj", ident() + psect("text") + sym((0, 5, "", "d.c"), (0, 4, "text", "7"))
          + text("text", 0, [9]) + END)


def damaged(out):
    """Damaged objects: no END, an unknown record type, a record too long, a cut body."""
    good = ident() + psect("text") + text("text", 0, [1])
    write(out, "noend.obj", good)
    write(out, "badtype.obj", good + rec(24, b"") + END)
    write(out, "long.obj", good + struct.pack("<HB", 510, 1) + bytes(510) + END)
    write(out, "cut.obj", good + struct.pack("<HB", 20, 4) + bytes(5))
    write(out, "v312.obj", ident(version=(3, 12)) + psect("text") + END)
    write(out, "undef.obj", ident() + psect("text") + sym(defn("_m", "text", 0), ext("_nowhere"))
          + text("text", 0, [0, 0]) + reloc((0, RNAME, 2, "_nowhere")) + start("text", 0) + END)


FIXTURES = {f.__name__: f for f in [basic, nostart, place, classes, lib, chain, symbols, manylocals, syf, many, slots, listing, symerr, lines, misc, relocs, psectnames, cond, condlocals, damaged]}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in FIXTURES:
        sys.exit("usage: mkobj.py NAME OUTDIR (NAME one of %s)" % ", ".join(sorted(FIXTURES)))
    os.makedirs(sys.argv[2], exist_ok=True)
    FIXTURES[sys.argv[1]](sys.argv[2])
