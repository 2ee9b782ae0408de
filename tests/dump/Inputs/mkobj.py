#!/usr/bin/env python3
"""Writes the small object files the dump and shelver tests read.

    mkobj.py NAME OUT     write fixture NAME to OUT

Each fixture is a list of records built field by field, little-endian
unless the fixture says otherwise, so a reader can see every byte that goes
into a test.
"""
import os
import struct
import sys

# The shared writers live in tests/fixtures; no byte code is left in the
# source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
from objwriter import END, ident, rec, s, sym, u16, u32  # noqa: E402


def basic():
    """IDENT, PSECT, SYM, TEXT with a RELOC holding a complex expression, END."""
    # low((_tab + 3) - text): the right operand is written first.
    expr = (b"\x10" + s("text") + b"\x03" + u32(3) + b"\x20" + s("_tab") + b"\x04"
            + b"\x05" + b"\x01" + b"\0")
    data = bytes(range(0x30, 0x30 + 18))
    return (ident("VYK14A1")
            + rec(2, u16(0x0010) + s("text"))
            + rec(2, u16(0x2010) + s(""))
            + sym([(0x12, 0x10, "text", "_main"), (0, 0x16, "", "_tab"),
                   (5, 6, "", "loc"), (7, 0x07, "text", "l1"), (0, 0x0C, "", "odd")])
            + rec(1, u32(0x20) + s("text") + data)
            + rec(3, u16(1) + bytes([0x31]) + expr
                  + u16(4) + bytes([0x12]) + s("_tab")
                  + u16(6) + bytes([0x02 << 4 | 2]) + s("_tab"))
            + rec(5, u32(0x12) + s("text"))
            + END)


def records():
    """One record of every other kind the dumper prints."""
    key = b"\x13" + s("bank") + b"\x20" + s("x") + b"\x03" + u32(0x7F) + b"\x12"
    bitf = b"\x03" + u32(1) + b"\x03" + u32(2) + b"\x03" + u32(3) + b"\x0f\0"
    return (ident("VYK14B2", (3, 5))
            + rec(8, u32(0x100) + u16(2) + u16(0) + bytes([1, 2, 0, 0]) + s("bss") + s("BANK0")
                  + s("data"))
            + rec(23, bytes([13]) + u16(0x00C0) + u32(0x20) + u32(0x70) + bytes([1, 1])
                  + s("abs0") + s("RAM"))
            + rec(15, u32(0x7FF) + bytes(12) + s("text"))
            + rec(11, u16(0x4E1F) + s("_f"))
            + rec(12, bytes([1]) + s("_main") + s("_f") + bytes([3]) + s("_g") + u16(4)
                  + bytes([5]) + s("_f") + u32(2) + u32(3) + bytes([6]) + s("_main")
                  + bytes([7]) + s("_h"))
            + rec(13, s("cstack") + s("??") + s("?_") + u16(8))
            + rec(20, bytes([1]) + u32(0x70) + u32(1) + s("_port") + bytes([0xFF]) + u32(0x20)
                  + u32(2) + s(""))
            + rec(22, u16(1) + s("_a") + s("_b"))
            + rec(19, key)
            + rec(19, b"\x13" + s("only") + b"\0")
            + rec(19, bitf)
            + rec(16, s("x.rlf") + s("x.lst"))
            + rec(17, b"line one\nline two\n")
            + rec(18, u32(0x1234) + bytes([0, 0x32, 4]) + b"\x10" + s("text") + b"\x01\0")
            + rec(9, u32(0x40) + u32(0x800) + u16(3) + u16(0) + u32(0x900) + s("text"))
            + rec(10, u32(0x44) + u16(0x10) + u16(2) + s("text") + s("_x"))
            + rec(14, u32(0) + s("init"))
            + rec(21, bytes([1]) + u32(0xFF))
            + END)


def bigendian():
    """A big-endian object: every multi-byte field follows the IDENT orders."""
    return (ident("VYK18C3", big=True)
            + sym([(0x1234, 0x10, "text", "_be")], big=True)
            + rec(1, u32(0x102, big=True) + s("text") + b"\xAA\xBB")
            + END)


def oldversion():
    """An IDENT without version bytes: XPSECT shows only name, size and reloc."""
    return (ident("none", version=None)
            + rec(8, u32(0x10) + u16(4) + u16(9) + bytes([1, 2, 0, 5]) + s("p") + s("C"))
            + END)


def trailing():
    """Bytes after END are not part of the object."""
    return basic() + b"\x01\x02\x03\x04"


def badtype():
    return ident("none") + rec(24, b"") + END


def toolong():
    return ident("none") + struct.pack("<HB", 513, 17) + bytes(513) + END


def exact512():
    return ident("none") + struct.pack("<HB", 512, 17) + b"x" * 512 + END


def shortbody():
    return ident("none") + struct.pack("<HB", 10, 1) + b"\0\0"


def shorttext():
    return ident("none") + rec(1, u32(0) + b"abc")


def noend():
    return ident("none") + rec(2, u16(0x10) + s("text"))


def lib_a():
    """A module defining _a and referencing _b."""
    return (ident("VYK14A1")
            + sym([(0, 0x10, "text", "_a"), (0, 0x16, "", "_b"), (1, 0x07, "text", "loc")])
            + rec(1, u32(0) + s("text") + b"\x01\x02")
            + END)


def lib_b():
    """A module defining _b and a common _buf, with an absolute reservation."""
    return (ident("VYK14A1")
            + sym([(0, 0x10, "text", "_b"), (4, 0x12, "", "_buf")])
            + rec(20, bytes([1]) + u32(0x20) + u32(1) + s("_PORTA") + bytes([1]) + u32(0x21)
                  + u32(1) + s(""))
            + END)


def lib_c():
    """A module that only references: it defines no symbols."""
    return ident("VYK14A1") + sym([(0, 0x16, "", "_main")]) + END


def lib_main():
    return ident("VYK14A1") + sym([(0, 0x10, "text", "_main"), (0, 0x16, "", "_a")]) + END


def lib_bigident():
    """A module whose IDENT byte orders differ from the others'."""
    return ident("VYK14A1", big=True) + sym([(0, 0x10, "text", "_z")], big=True) + END


def main():
    name, out = sys.argv[1], sys.argv[2]
    data = globals()[name]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
