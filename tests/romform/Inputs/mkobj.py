#!/usr/bin/env python3
"""Writes the absolute objects the romform tests convert.

    mkobj.py NAME OUT [EXPECT]

writes fixture NAME to OUT and, when EXPECT is given, the bytes the image
must hold as Motorola S3 records (one record per run of bytes, written here
independently of romform), so that an outside reader can compare romform's
output with it.

Each fixture is a list of records built field by field, little-endian
unless the fixture says otherwise.
"""
import os
import struct
import sys

# The shared writers live in tests/fixtures; no byte code is left in the
# source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
import objwriter  # noqa: E402
from objwriter import END, rec, s, sym, u16, u32  # noqa: E402


def ident(machine="VYK16F877", big=False):
    return objwriter.ident(machine, (3, 11), big)


def text(addr, data, psect="text", big=False):
    return rec(1, u32(addr, big) + s(psect) + bytes(data))


def psect(name, flags):
    return rec(2, u16(flags) + s(name))


def xsym(entries):
    return rec(10, b"".join(u32(v) + u16(f) + u16(sel) + s(p) + s(n) for v, f, sel, p, n in entries))


def reloc(entries):
    return rec(3, b"".join(u16(off) + bytes([ks]) + s(name) for off, ks, name in entries))


def segment(entries):
    return rec(9, b"".join(u32(size) + u32(base) + u16(sel) + u16(0) + u32(second) + s(name)
                           for size, base, sel, second, name in entries))


def start(addr, big=False):
    return rec(5, u32(addr, big) + s("text"))


def segstart(v):
    return rec(14, u32(v) + s("text"))


def ramp(n, first=0):
    return [(first + i) & 0xFF for i in range(n)]


# ---- fixtures: each returns (object bytes, {address: byte}) ----------------

def image_of(chunks):
    img = {}
    for addr, data in chunks:
        for i, b in enumerate(data):
            img[addr + i] = b
    return img


def records():
    """Record splits: 40 bytes (32 + 8), a 5-byte run, a run with a hole,
    and a run across a page boundary (0x3F0..0x40F)."""
    chunks = [(0x0000, ramp(40)), (0x0100, ramp(5, 0xA0)), (0x0200, ramp(10, 0x50)),
              (0x020C, ramp(4, 0x60)), (0x03F0, ramp(32, 0xC0))]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + start(0) + END
    return obj, image_of(chunks)


def high():
    """Data above 64 KB; start address 0x100."""
    chunks = [(0x0010, [1, 2, 3]), (0x10000, [0xDE, 0xAD, 0xBE, 0xEF]), (0x12345, [7, 8, 9])]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + start(0x100) + END
    return obj, image_of(chunks)


def wide():
    """Data above 16 MB (S3 records) and at 1 MB; start 0x1000000."""
    chunks = [(0x100000, [0x11, 0x22]), (0x1000000, ramp(20, 0x30))]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + start(0x1000000) + END
    return obj, image_of(chunks)


def segstarted():
    """Data at 0x10000 with a SEGSTART of 0x1000: no segment record at the end."""
    chunks = [(0x10000, [1, 2])]
    obj = ident() + text(0x10000, [1, 2]) + segstart(0x1000) + start(0x0004) + END
    return obj, image_of(chunks)


def overlap():
    """Two TEXT records write different bytes at 0x21: the later wins."""
    chunks = [(0x20, [1, 2, 3]), (0x21, [9])]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + END
    return obj, image_of(chunks)


def note():
    """A note psect's TEXT records leave nothing in the image."""
    obj = (ident() + psect("text", 0x10) + psect("notes", 0x1010)
           + text(0x00, [1, 2, 3]) + text(0x40, [0xEE] * 4, "notes") + END)
    return obj, image_of([(0, [1, 2, 3])])


def binimg():
    """Data at 0x100-0x1FF and 0x300-0x3FF."""
    chunks = [(0x100 + i * 128, ramp(128, i * 128)) for i in range(2)]
    chunks += [(0x300 + i * 128, ramp(128, 0x80 + i * 128)) for i in range(2)]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + END
    return obj, image_of(chunks)


def five():
    """A 5-byte run at 0x100 (rounding) and a run that ends 2 bytes before
    page 1, which follows it (rounding pulls bytes of the next page)."""
    chunks = [(0x100, ramp(5, 0x10)), (0x3FB, [0xA1, 0xA2, 0xA3]), (0x3FE, [0xB1, 0xB2, 0xB3, 0xB4])]
    obj = ident() + b"".join(text(a, d) for a, d in chunks) + END
    return obj, image_of(chunks)


def checks():
    """256 bytes 0..255 at 0 for checksums; room at 0x100."""
    chunks = [(0, ramp(256))]
    obj = ident() + text(0, ramp(256)) + END
    return obj, image_of(chunks)


def bigend():
    """A big-endian object: 16 bytes at 0, start 0x2000."""
    obj = ident("VYK18F452", big=True) + text(0, ramp(16), big=True) + start(0x2000, big=True) + END
    return obj, image_of([(0, ramp(16))])


def syms():
    """Symbols for the symbol file, -MA, UBROF and COFF."""
    obj = (ident()
           + sym([(0x1234, 0x10, "text", "_main"), (0x20, 0x07, "bss", "1st"),
                  (0, 0x16, "", "_ext"), (0x40, 0x10, "data", "_d")])
           + text(0x100, ramp(300)) + start(0x100) + END)
    return obj, image_of([(0x100, ramp(300))])


def coffsyms():
    """The psect symbols of a COFF image: text 0..0x20, data 0x20..0x30."""
    obj = (ident()
           + sym([(0, 0x10, "", "__Ltext"), (0x1E, 0x10, "", "__Htext"),
                  (0x20, 0x10, "", "__Ldata"), (0x30, 0x10, "", "__Hdata"),
                  (0x30, 0x10, "", "__Lbss"), (0x40, 0x10, "", "__Hbss"),
                  (0x20, 0x10, "", "__Bdata"),
                  (1, 0x10, "text", "a"), (2, 0x10, "data", "bb"), (3, 0x10, "bss", "ccc"),
                  (4, 0x10, "const", "d"), (5, 0x16, "", "e")])
           + text(0, ramp(0x1E)) + text(0x20, ramp(0x10, 0x80)) + start(4) + END)
    return obj, {}


def coff3():
    """Three symbols "a", "bb", "ccc"."""
    obj = (ident() + sym([(1, 0x10, "text", "a"), (2, 0x10, "data", "bb"), (3, 0x10, "bss", "ccc")])
           + text(0, [0xAA]) + END)
    return obj, {}


def coffbtext():
    """__Btext = 0x200 places the image byte at 0x200 at file offset 0x200."""
    obj = (ident() + sym([(0x200, 0x10, "", "__Btext"), (0x200, 0x10, "", "__Ltext"),
                          (0x210, 0x10, "", "__Htext"), (0x10, 0x10, "", "__Bdata")])
           + text(0x200, ramp(16)) + END)
    return obj, {}


def coffbtextlow():
    obj = ident() + sym([(0x10, 0x10, "", "__Btext")]) + text(0, [1]) + END
    return obj, {}


def dos():
    """A DOS program: text 0..0x40, data after it, relocations at 0x10, 0x20, 0x300."""
    sy = [(0x40, 0x10, "", "__Htext"), (0, 0x10, "", "__Ltext"), (0, 0x10, "", "__Btext"),
          (0x380, 0x10, "", "__Hdata"), (0x40, 0x10, "", "__Ldata"), (0x40, 0x10, "", "__Bdata"),
          (0x380, 0x10, "", "__Lbss"), (0x400, 0x10, "", "__Hbss")]
    obj = (ident() + sym(sy) + text(0, ramp(0x40))
           + text(0x10, [0x10, 0x11]) + reloc([(0, 0x02, "text")])
           + text(0x20, [0x20, 0x21]) + reloc([(0, 0x02, "data")])
           + text(0x300, [1, 2, 3, 4]) + reloc([(0, 0x02, "bss")])
           + start(0x12) + END)
    return obj, {}


def dosbig():
    """A DOS program whose "__Hdata" claims 2 GB of data."""
    obj = ident() + sym([(0x80000000, 0x10, "", "__Hdata")]) + text(0, [1]) + END
    return obj, {}


def prog():
    """A program image: relocations (RABS, 4 bytes) at 0x10, 0x20 and 0x300."""
    sy = [(0x40, 0x10, "", "__Htext"), (0x380, 0x10, "", "__Hdata"), (0, 0x10, "", "__Ldata"),
          (0x380, 0x10, "", "__Lbss"), (0x400, 0x10, "", "__Hbss"), (0, 0x10, "", "__Bdata"),
          (0x12, 0x10, "text", "_main"), (0x50, 0x10, "data", "_buffer_long"),
          (0x390, 0x10, "bss", "_b")]
    obj = (ident() + sym(sy) + text(0, ramp(0x40))
           + text(0x10, ramp(4, 0x10)) + reloc([(0, 0x04, ""), (2, 0x02, "")])
           + text(0x20, ramp(4, 0x20)) + reloc([(0, 0x04, "")])
           + text(0x300, [0, 0, 0, 0]) + reloc([(0, 0x04, "")])
           + start(0) + END)
    return obj, {}


def prog1():
    """One relocation only."""
    obj = (ident() + sym([(0x40, 0x10, "", "__Htext"), (0x40, 0x10, "", "__Hdata")])
           + text(0, ramp(0x40)) + reloc([(8, 0x04, "")]) + END)
    return obj, {}


def prog100():
    obj = ident() + text(0x100, [1]) + END
    return obj, {}


def relocs():
    """Word relocations for -R: fields at 0x10 and 0x12; __Lbss places the table."""
    obj = (ident() + sym([(0x80, 0x10, "", "__Lbss")]) + text(0, ramp(0x20))
           + reloc([(0x10, 0x02, "text"), (0x12, 0x02, "data")]) + END)
    return obj, {}


def cpm():
    """CP/M-86 with segment fixups: text words at 0x10, 0x24, data words at 0x30."""
    sy = [(0x40, 0x10, "", "__Htext"), (0x40, 0x10, "", "__Bdata"), (0x80, 0x10, "", "__Bbss"),
          (0x80, 0x10, "", "__Hdata"), (0x100, 0x10, "", "__Hbss"), (0x60, 0x10, "", "__Lbss")]
    obj = (ident() + sym(sy) + text(0, ramp(0x40))
           + reloc([(0x24, 0x82, "text"), (0x30, 0x82, "data"), (0x10, 0x82, "_TEXT")]) + END)
    return obj, {}


def cpmbad():
    obj = ident() + text(0, ramp(0x40)) + reloc([(0x24, 0x82, "data"), (0x30, 0x82, "zzz")]) + END
    return obj, {}


def segs():
    """Two segments, "_TEXT" (0x1234 at 0) and "_DATA" (0x100 at 0x1240, of
    which the image holds only 0x40 bytes), XSYM symbols, a relocation in
    _TEXT and a descriptor table at 0x40."""
    obj = (ident()
           + segment([(0x1234, 0, 7, 0, "_TEXT"), (0x100, 0x1240, 8, 0x1240, "_DATA")])
           + xsym([(0x40, 0x10, 7, "", "atxsegadr_"), (0x10, 0x10, 7, "_TEXT", "_main"),
                   (0x1240, 0x00, 8, "bss", "buf")])
           + text(0, ramp(0x40)) + text(0x1000, ramp(0x20)) + reloc([(4, 0x02, "_TEXT")])
           + text(0x1240, ramp(0x40, 0x80)) + start(0x10) + END)
    return obj, {}


def segs386():
    """The same with "is386" and "large_data" set: 4-byte relocation entries."""
    obj, _ = segs()
    extra = xsym([(1, 0x10, 0, "", "is386"), (1, 0x10, 0, "", "large_data")])
    return obj[:-len(END) - len(start(0x10))] + extra + start(0x10) + END, {}


def manysegs():
    entries = [(0x10, i * 0x10, i, 0, "s%d" % i) for i in range(129)]
    body = b"".join(segment(entries[i:i + 20]) for i in range(0, 129, 20))
    return ident() + body + text(0, [1]) + END, {}


def huge():
    """Data at 0 and just below 4 GB: a binary image would be 4 GB."""
    obj = ident() + text(0, [1]) + text(0xFFFFFF00, [2]) + END
    return obj, {}


def badbase():
    """A COFF whose __Bdata sends the data section far away."""
    obj = ident() + sym([(0x7FFFFFF0, 0x10, "", "__Bdata"), (0x10, 0x10, "", "__Hdata")]) + text(0, [1]) + END
    return obj, {}


def complexreloc():
    obj = ident() + text(0, [0, 0]) + rec(3, u16(0) + bytes([0x31]) + b"\x03" + u32(1) + b"\0") + END
    return obj, {}


def rsabs():
    obj = ident() + text(0, [0, 0]) + reloc([(0, 0x82, "text")]) + END
    return obj, {}


def highreloc():
    obj = ident() + text(0xFFF0, ramp(0x20)) + reloc([(0x10, 0x02, "")]) + END
    return obj, {}


# damaged objects
def noend():
    return ident() + text(0, [1]), {}


def badtype():
    return ident() + rec(24, b"") + END, {}


def toolong():
    return ident() + struct.pack("<HB", 513, 17) + bytes(513) + END, {}


def exact512():
    return ident() + struct.pack("<HB", 512, 17) + bytes(512) + text(0, [1]) + END, {}


def shortbody():
    return ident() + struct.pack("<HB", 10, 1) + b"\0\0", {}


def shorttext():
    return ident() + rec(1, u32(0) + b"abc") + END, {}


def shortsym():
    return ident() + rec(4, u32(0) + u16(0x10) + b"x") + END, {}


def shortident():
    return rec(7, bytes([0, 1, 2])) + END, {}


def shortheader():
    return ident() + b"\x01", {}


def expect_srec(img):
    """The image as S3 records of up to 16 bytes per run."""
    lines = []
    addrs = sorted(img)
    i = 0
    while i < len(addrs):
        run = [addrs[i]]
        while i + len(run) < len(addrs) and addrs[i + len(run)] == run[-1] + 1 and len(run) < 16:
            run.append(addrs[i + len(run)])
        body = struct.pack(">I", run[0]) + bytes(img[a] for a in run)
        count = len(body) + 1
        csum = (~(count + sum(body))) & 0xFF
        lines.append("S3%02X%s%02X" % (count, body.hex().upper(), csum))
        i += len(run)
    return "\n".join(lines) + "\n"


def main():
    name, out = sys.argv[1], sys.argv[2]
    obj, img = globals()[name]()
    with open(out, "wb") as f:
        f.write(obj)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as f:
            f.write(expect_srec(img))


if __name__ == "__main__":
    main()
