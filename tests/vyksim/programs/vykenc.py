#!/usr/bin/env python3
"""vykenc: the test-only encoder of the simulator's test programs.

Until the toolchain's assembler can build them, the test programs beside
this script (*.as) are turned into Intel HEX here: a two-pass encoder of a
small subset of the assembly language (labels, org, equ/set, #include,
dw, pagesel/banksel, and the instructions of the VYK12, VYK14, VYK14E and
VYK18 cores, written as the assembler's opcode tables write them).  psect,
processor, global and end lines are accepted and ignored; everything is
placed at absolute addresses.

    vykenc.py --core=vyk14 program.as > program.hex
"""
import os
import re
import sys

CORES = ("vyk12", "vyk12e", "vyk14", "vyk14e", "vyk18")

# 12-bit words: name -> (base, layout)
OPS12 = {
    "addwf": (0x1C0, "fd"), "andwf": (0x140, "fd"), "comf": (0x240, "fd"), "decf": (0x0C0, "fd"),
    "decfsz": (0x2C0, "fd"), "incf": (0x280, "fd"), "incfsz": (0x3C0, "fd"), "iorwf": (0x100, "fd"),
    "movf": (0x200, "fd"), "rlf": (0x340, "fd"), "rrf": (0x300, "fd"), "subwf": (0x080, "fd"),
    "swapf": (0x380, "fd"), "xorwf": (0x180, "fd"), "movwf": (0x020, "f"), "clrf": (0x060, "f"),
    "bcf": (0x400, "fb"), "bsf": (0x500, "fb"), "btfsc": (0x600, "fb"), "btfss": (0x700, "fb"),
    "andlw": (0xE00, "k8"), "iorlw": (0xD00, "k8"), "movlw": (0xC00, "k8"), "xorlw": (0xF00, "k8"),
    "retlw": (0x800, "k8"), "call": (0x900, "call12"), "goto": (0xA00, "goto12"),
    "nop": (0x000, ""), "clrw": (0x040, ""), "clrwdt": (0x004, ""), "option": (0x002, ""),
    "sleep": (0x003, ""), "tris": (0x000, "k3"), "movlb": (0x010, "k3"),
    "return": (0x01E, ""), "retfie": (0x01F, ""),
}
# 14-bit words
OPS14 = {
    "addwf": (0x0700, "fd"), "andwf": (0x0500, "fd"), "comf": (0x0900, "fd"), "decf": (0x0300, "fd"),
    "decfsz": (0x0B00, "fd"), "incf": (0x0A00, "fd"), "incfsz": (0x0F00, "fd"), "iorwf": (0x0400, "fd"),
    "movf": (0x0800, "fd"), "rlf": (0x0D00, "fd"), "rrf": (0x0C00, "fd"), "subwf": (0x0200, "fd"),
    "swapf": (0x0E00, "fd"), "xorwf": (0x0600, "fd"), "addwfc": (0x3D00, "fd"), "subwfb": (0x3B00, "fd"),
    "lslf": (0x3500, "fd"), "lsrf": (0x3600, "fd"), "asrf": (0x3700, "fd"),
    "movwf": (0x0080, "f"), "clrf": (0x0180, "f"),
    "bcf": (0x1000, "fb"), "bsf": (0x1400, "fb"), "btfsc": (0x1800, "fb"), "btfss": (0x1C00, "fb"),
    "addlw": (0x3E00, "k8"), "andlw": (0x3900, "k8"), "iorlw": (0x3800, "k8"), "movlw": (0x3000, "k8"),
    "retlw": (0x3400, "k8"), "sublw": (0x3C00, "k8"), "xorlw": (0x3A00, "k8"),
    "call": (0x2000, "a11"), "goto": (0x2800, "a11"),
    "nop": (0x0000, ""), "clrw": (0x0103, ""), "clrwdt": (0x0064, ""), "sleep": (0x0063, ""),
    "return": (0x0008, ""), "retfie": (0x0009, ""), "brw": (0x000B, ""), "callw": (0x000A, ""),
    "reset": (0x0001, ""), "trap": (0x0003, ""),
    "movlb": (0x0020, "k5"), "movlp": (0x3180, "k7"), "bra": (0x3200, "bra9"), "addfsr": (0x3100, "fsrk"),
    "moviw": (0x0010, "movi"), "movwi": (0x0018, "movi"),
}
# 16-bit words of the 18-series core
OPS18 = {
    "addwf": (0x2400, "fda"), "addwfc": (0x2000, "fda"), "andwf": (0x1400, "fda"), "comf": (0x1C00, "fda"),
    "decf": (0x0400, "fda"), "decfsz": (0x2C00, "fda"), "dcfsnz": (0x4C00, "fda"), "incf": (0x2800, "fda"),
    "incfsz": (0x3C00, "fda"), "infsnz": (0x4800, "fda"), "iorwf": (0x1000, "fda"), "movf": (0x5000, "fda"),
    "rlcf": (0x3400, "fda"), "rlncf": (0x4400, "fda"), "rrcf": (0x3000, "fda"), "rrncf": (0x4000, "fda"),
    "subfwb": (0x5400, "fda"), "subwf": (0x5C00, "fda"), "subwfb": (0x5800, "fda"), "swapf": (0x3800, "fda"),
    "xorwf": (0x1800, "fda"),
    "clrf": (0x6A00, "fa"), "cpfseq": (0x6200, "fa"), "cpfsgt": (0x6400, "fa"), "cpfslt": (0x6000, "fa"),
    "movwf": (0x6E00, "fa"), "mulwf": (0x0200, "fa"), "negf": (0x6C00, "fa"), "setf": (0x6800, "fa"),
    "tstfsz": (0x6600, "fa"),
    "bcf": (0x9000, "fba"), "bsf": (0x8000, "fba"), "btg": (0x7000, "fba"), "btfsc": (0xB000, "fba"),
    "btfss": (0xA000, "fba"),
    "bz": (0xE000, "n8"), "bnz": (0xE100, "n8"), "bc": (0xE200, "n8"), "bnc": (0xE300, "n8"),
    "bov": (0xE400, "n8"), "bnov": (0xE500, "n8"), "bn": (0xE600, "n8"), "bnn": (0xE700, "n8"),
    "bra": (0xD000, "n11"), "rcall": (0xD800, "n11"),
    "call": (0xEC00, "call18"), "goto": (0xEF00, "goto18"), "lfsr": (0xEE00, "lfsr"), "movff": (0xC000, "movff"),
    "return": (0x0012, "s"), "retfie": (0x0010, "s"), "retlw": (0x0C00, "k8"),
    "addlw": (0x0F00, "k8"), "andlw": (0x0B00, "k8"), "iorlw": (0x0900, "k8"), "xorlw": (0x0A00, "k8"),
    "sublw": (0x0800, "k8"), "movlw": (0x0E00, "k8"), "mullw": (0x0D00, "k8"), "movlb": (0x0100, "k4"),
    "nop": (0xF000, ""), "sleep": (0x0003, ""), "clrwdt": (0x0004, ""), "push": (0x0005, ""),
    "pop": (0x0006, ""), "daw": (0x0007, ""), "reset": (0x00FF, ""), "trap": (0x00E0, ""),
    "tblrd*": (0x0008, ""), "tblrd*+": (0x0009, ""), "tblrd*-": (0x000A, ""), "tblrd+*": (0x000B, ""),
}


class EncodeError(Exception):
    pass


class Encoder:
    def __init__(self, core):
        self.core = core
        self.twelve = core.startswith("vyk12")
        self.e18 = core == "vyk18"
        self.ops = OPS12 if self.twelve else OPS18 if self.e18 else OPS14
        self.fbits = 5 if self.twelve else 7
        self.symbols = {}
        self.words = {}

    # ---- expressions --------------------------------------------------------
    def value(self, text, here, final):
        t = text.strip()
        t = re.sub(r"'(.)'", lambda m: str(ord(m.group(1))), t)
        t = re.sub(r"\b([0-9][0-9A-Fa-f]*)[hH]\b", lambda m: str(int(m.group(1), 16)), t)
        t = re.sub(r"\b0[xX]([0-9A-Fa-f]+)\b", lambda m: str(int(m.group(1), 16)), t)
        t = re.sub(r"\b0[bB]([01]+)\b", lambda m: str(int(m.group(1), 2)), t)
        t = t.replace("$", str(here))

        def sym(m):
            name = m.group(0)
            if name in ("low", "high"):
                return name
            key = name.upper()
            if name in self.symbols:
                return str(self.symbols[name])
            if key in self.symbols:
                return str(self.symbols[key])
            if final:
                raise EncodeError("undefined symbol " + name)
            return "0"
        t = re.sub(r"\b[A-Za-z_?][A-Za-z0-9_?]*\b", sym, t)
        if not re.fullmatch(r"[0-9a-z+\-*/%&|^~<>() x]*", t):
            raise EncodeError("bad expression " + text)
        return int(eval(t.replace("/", "//"), {"__builtins__": {}},
                        {"low": lambda v: v & 0xFF, "high": lambda v: (v >> 8) & 0xFF}))

    # ---- instructions -------------------------------------------------------
    def dest(self, text):
        t = text.strip().lower()
        if t in ("w", "0"):
            return 0
        if t in ("f", "1"):
            return 1
        raise EncodeError("bad destination " + text)

    def access(self, f, args, i):
        """18-series file operand: (f byte, a bit) from an address and an optional a."""
        if len(args) > i:
            return f & 0xFF, self.dest(args[i]) if args[i].strip() in ("0", "1") else 1
        if f < 0x80 or f >= 0xF80:
            return f & 0xFF, 0
        return f & 0xFF, 1

    def select(self, kind, target, here):
        """Words of pagesel / banksel."""
        c = self.core
        out = []
        if kind == "pagesel":
            if c.startswith("vyk12"):
                for i in (2, 1, 0):  # PA bits STATUS<7:5>
                    if self.pages > (1 << i):
                        out.append((0x500 if target >> (9 + i) & 1 else 0x400) | (5 + i) << 5 | 3)
            elif c == "vyk14":
                for i in (1, 0):  # PCLATH<4:3>
                    out.append((0x1400 if target >> (11 + i) & 1 else 0x1000) | (3 + i) << 7 | 0x0A)
            else:
                out.append(0x3180 | (target >> 8) & 0x7F)
        else:
            if c == "vyk12":
                for i in (1, 0):  # FSR<6:5>
                    out.append((0x500 if target >> (5 + i) & 1 else 0x400) | (5 + i) << 5 | 4)
            elif c == "vyk12e":
                out.append(0x010 | (target >> 5) & 7)
            elif c == "vyk14":
                for i in (1, 0):  # STATUS<6:5>
                    out.append((0x1400 if target >> (7 + i) & 1 else 0x1000) | (5 + i) << 7 | 3)
            elif c == "vyk14e":
                out.append(0x0020 | (target >> 7) & 0x1F)
            else:
                out.append(0x0100 | (target >> 8) & 0xF)
        return out

    def encode(self, op, args, here, final):
        v = lambda i: self.value(args[i], here, final)
        if op in ("pagesel", "banksel"):
            return self.select(op, v(0), here)
        if op == "dw":
            return [self.value(a, here, final) & 0xFFFF for a in args]
        if op not in self.ops:
            raise EncodeError("unknown instruction " + op)
        base, lay = self.ops[op]
        fmask = (1 << self.fbits) - 1
        if lay == "":
            return [base]
        if lay == "fd":
            d = self.dest(args[1]) if len(args) > 1 else 1
            return [base | d << self.fbits | v(0) & fmask]
        if lay == "f":
            return [base | v(0) & fmask]
        if lay == "fb":
            return [base | (v(1) & 7) << self.fbits | v(0) & fmask]
        if lay == "k8":
            return [base | v(0) & 0xFF]
        if lay in ("k3", "k4", "k5", "k7"):
            return [base | v(0) & ((1 << int(lay[1])) - 1)]
        if lay == "goto12":
            return [base | v(0) & 0x1FF]
        if lay == "call12":
            return [base | v(0) & 0xFF]
        if lay == "a11":
            return [base | v(0) & 0x7FF]
        if lay == "bra9":
            off = v(0) - (here + 1)
            if final and not -256 <= off <= 255:
                raise EncodeError("branch out of range")
            return [base | off & 0x1FF]
        if lay == "fsrk":
            m = re.fullmatch(r"\s*(?i:FSR)?([01])\s*", args[0])
            if not m:
                raise EncodeError("bad FSR operand " + args[0])
            return [base | int(m.group(1)) << 6 | v(1) & 0x3F]
        if lay == "movi":
            a = args[0].replace(" ", "").upper()
            m = re.fullmatch(r"(\+\+|--)?FSR([01])(\+\+|--)?", a)
            if m and (m.group(1) is None) != (m.group(3) is None):
                n = int(m.group(2))
                mode = {"++": 0, "--": 1}[m.group(1)] if m.group(1) else {"++": 2, "--": 3}[m.group(3)]
                return [base | n << 2 | mode]
            m = re.fullmatch(r"(.*)\[FSR([01])\]", a)
            if not m:
                raise EncodeError("bad moviw/movwi operand " + args[0])
            k = self.value(m.group(1), here, final)
            return [(0x3F00 if op == "moviw" else 0x3F80) | int(m.group(2)) << 6 | k & 0x3F]
        # 18-series layouts
        if lay == "fda":
            f, a = self.access(v(0), args, 2)
            d = self.dest(args[1]) if len(args) > 1 else 1
            return [base | d << 9 | a << 8 | f]
        if lay == "fa":
            f, a = self.access(v(0), args, 1)
            return [base | a << 8 | f]
        if lay == "fba":
            f, a = self.access(v(0), args, 2)
            return [base | (v(1) & 7) << 9 | a << 8 | f]
        if lay in ("n8", "n11"):
            bits = 8 if lay == "n8" else 11
            off = (v(0) - (here + 2)) // 2
            if final and not -(1 << (bits - 1)) <= off < (1 << (bits - 1)):
                raise EncodeError("branch out of range")
            return [base | off & ((1 << bits) - 1)]
        if lay in ("call18", "goto18"):
            k = v(0) >> 1
            s = 1 if lay == "call18" and len(args) > 1 and args[1].strip().lower() in ("f", "1") else 0
            return [base | s << 8 | k & 0xFF, 0xF000 | (k >> 8) & 0xFFF]
        if lay == "lfsr":
            n, k = v(0), v(1)
            return [base | n << 4 | (k >> 8) & 0xF, 0xF000 | k & 0xFF]
        if lay == "movff":
            return [base | v(0) & 0xFFF, 0xF000 | v(1) & 0xFFF]
        if lay == "s":
            return [base | (1 if args and args[0].strip().lower() in ("f", "1") else 0)]
        raise EncodeError("unhandled layout " + lay)

    # ---- source -------------------------------------------------------------
    def lines(self, path, seen=()):
        for raw in open(path, encoding="utf-8"):
            line = raw.split(";", 1)[0].rstrip()
            m = re.match(r'\s*#include\s+[<"](.+)[>"]', line)
            if m:
                name = m.group(1)
                for d in (os.path.dirname(path), os.path.join(os.path.dirname(__file__), "..", "include")):
                    p = os.path.join(d, name)
                    if os.path.exists(p):
                        yield from self.lines(p)
                        break
                else:
                    raise EncodeError("cannot find include file " + name)
                continue
            yield line

    def assemble(self, path, romwords):
        self.pages = max(1, romwords // 512)
        src = list(self.lines(path))
        for final in (False, True):
            here = 0
            self.words = {}
            unit = 2 if self.e18 else 1
            for line in src:
                if not line.strip():
                    continue
                m = re.match(r"^([A-Za-z_?][A-Za-z0-9_?]*):?(\s+|$)", line)
                if m and not line[0].isspace():
                    label = m.group(1)
                    rest = line[m.end():].strip()
                    em = re.match(r"(?i)(equ|set)\s+(.*)", rest)
                    if em:
                        self.symbols[label] = self.value(em.group(2), here, final)
                        continue
                    self.symbols[label] = here
                    line = " " + rest
                parts = line.strip().split(None, 1)
                if not parts:
                    continue
                op = parts[0].lower()
                args = [a for a in re.split(r",", parts[1])] if len(parts) > 1 else []
                if op in ("processor", "psect", "global", "end", "radix", "fnroot"):
                    continue
                if op == "org":
                    here = self.value(args[0], here, final)
                    continue
                words = self.encode(op, args, here, final)
                for i, w in enumerate(words):
                    self.words[here + i * unit] = w
                here += len(words) * unit
        return self.words

    def hex(self):
        data = {}
        for addr, w in self.words.items():
            b = addr * 2 if not self.e18 else addr
            data[b] = w & 0xFF
            data[b + 1] = w >> 8 & 0xFF
        out = []
        upper = -1
        addrs = sorted(data)
        i = 0
        while i < len(addrs):
            start = addrs[i]
            if start >> 16 != upper:
                upper = start >> 16
                rec = [2, 0, 0, 4, upper >> 8, upper & 0xFF]
                out.append(record(rec))
            chunk = [data[start]]
            while (i + 1 < len(addrs) and addrs[i + 1] == start + len(chunk) and len(chunk) < 16
                   and (start + len(chunk)) >> 16 == upper):
                i += 1
                chunk.append(data[addrs[i]])
            i += 1
            out.append(record([len(chunk), start >> 8 & 0xFF, start & 0xFF, 0] + chunk))
        out.append(":00000001FF")
        return "\n".join(out) + "\n"


def record(rec):
    return ":" + "".join("%02X" % b for b in rec) + "%02X" % (-sum(rec) & 0xFF)


def main(argv):
    core, rom, src = None, 0x800, None
    for a in argv[1:]:
        if a.startswith("--core="):
            core = a[7:].lower()
        elif a.startswith("--romwords="):
            rom = int(a[11:], 0)
        else:
            src = a
    if core not in CORES or src is None:
        sys.stderr.write("usage: vykenc.py --core=%s [--romwords=N] program.as\n" % "|".join(CORES))
        return 2
    enc = Encoder(core)
    try:
        enc.assemble(src, rom)
    except EncodeError as e:
        sys.stderr.write("vykenc: %s: %s\n" % (src, e))
        return 1
    sys.stdout.write(enc.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
