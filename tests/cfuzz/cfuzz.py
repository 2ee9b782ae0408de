#!/usr/bin/env python3
"""Random C programs checked against an evaluator of C's arithmetic at the
target's widths: a differential test of the whole C road.

    cfuzz.py --bin=DIR --vyksim="VYKSIM --family=DIR" [--chip=VYK16A87]
             [--seeds=FIRST:COUNT] [--ops=LIST] [--work=DIR] [--locals]
             [--drover-option=--opt=+3 ...]

Each seed makes one program: globals (with --locals, autos of main) of the integer types (char, int and
long, signed and unsigned; int is 16 bits and long 32 on the target), some
with initial values, then straight-line statements (assignments of small
expression trees, compound assignments, increments, if/else) over them.
While it writes a statement, the generator also carries it out on its own
model of the globals with C's rules at the target's widths (integer
promotion to the 16-bit int, the usual arithmetic conversions, wrap-around
of every store), and it only writes operations whose operands keep them
defined (no division by zero, no shift past the width, no shift of a
negative value), so it knows what the program must compute.  The program
ends by writing every global's bytes, low byte first, to the simulator's
output register; the bytes must be the model's.

--ops chooses the operators the expressions use (a comma-separated list of
groups: add, logic, shift, compare, bool, cond, mul, div, cast, incdec,
compound, if); by default all of them.  One line per seed: "ok SEED" or
"FAIL SEED: why" (the program is kept in the work directory).  The exit
status is 1 when a seed failed.  With --allow-build-failures a program the
compiler refuses (a construct it has no code for yet) is reported
"unbuilt SEED" and is not a failure: only a wrong result is.
"""
import argparse
import os
import random
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
VYKSIM_INCLUDE = os.path.join(os.path.dirname(HERE), "vyksim", "include")

# name, C spelling, bits, signed
TYPES = [
    ("u8", "unsigned char", 8, False),
    ("s8", "signed char", 8, True),
    ("u16", "unsigned int", 16, False),
    ("s16", "int", 16, True),
    ("u32", "unsigned long", 32, False),
    ("s32", "long", 32, True),
]
T = {t[0]: t for t in TYPES}
RANK = {"u8": 0, "s8": 0, "s16": 1, "u16": 1, "s32": 2, "u32": 2}

ALL_OPS = ["add", "logic", "shift", "compare", "bool", "cond", "mul", "div", "cast", "incdec", "compound", "if"]


def wrap(v, ty):
    _, _, bits, signed = T[ty]
    v &= (1 << bits) - 1
    if signed and v >> (bits - 1):
        v -= 1 << bits
    return v


def promote(ty):
    # Everything narrower than int becomes int: int holds every char value.
    return "s16" if RANK[ty] == 0 else ty


def common(a, b):
    a, b = promote(a), promote(b)
    if a == b:
        return a
    if RANK[a] != RANK[b]:
        hi, lo = (a, b) if RANK[a] > RANK[b] else (b, a)
        # long holds every int value, so a long of either sign wins (a
        # signed long against an unsigned int: 32 bits hold 16).
        return hi
    # Same rank, different signedness: unsigned wins.
    return a if not T[a][3] else b


class Expr:
    def __init__(self, text, ty, value):
        self.text, self.ty, self.value = text, ty, value


class Gen:
    def __init__(self, seed, ops):
        self.r = random.Random(seed)
        self.ops = ops
        self.vars = []  # (name, type)
        self.val = {}
        self.lines = []

    def const(self, ty=None):
        ty = ty or self.r.choice(["u8", "s16", "u16", "s32", "u32"])
        bits = T[ty][2]
        edge = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000,
                0xFFFFFFFF, 3, 5, 7, 10, 100, 1000]
        v = self.r.choice(edge + [self.r.getrandbits(bits)])
        v &= (1 << bits) - 1
        # The constant's own C type: int when it fits, then unsigned int,
        # long, unsigned long, with a U or L suffix making it explicit.
        if v <= 0x7FFF:
            return Expr("%d" % v, "s16", v)
        if v <= 0xFFFF:
            return Expr("%du" % v, "u16", v)
        if v <= 0x7FFFFFFF:
            return Expr("%dL" % v, "s32", v)
        return Expr("%duL" % v, "u32", v)

    def leaf(self):
        if self.r.random() < 0.7:
            name, ty = self.r.choice(self.vars)
            return Expr(name, ty, self.val[name])
        return self.const()

    def binary(self, op, a, b):
        """The expression a op b, or None when it would not be defined."""
        if op in ("<<", ">>"):
            lt = promote(a.ty)
            bits = T[lt][2]
            n = b.value
            if n < 0 or n >= bits or a.value < 0:
                return None
            v = a.value << n if op == "<<" else a.value >> n
            return Expr("(%s %s %s)" % (a.text, op, b.text), lt, wrap(v, lt))
        ct = common(a.ty, b.ty)
        x, y = wrap(a.value, ct), wrap(b.value, ct)
        if op in ("==", "!=", "<", "<=", ">", ">="):
            v = {"==": x == y, "!=": x != y, "<": x < y, "<=": x <= y, ">": x > y, ">=": x >= y}[op]
            return Expr("(%s %s %s)" % (a.text, op, b.text), "s16", int(v))
        if op in ("/", "%"):
            if y == 0 or (T[ct][3] and x == -(1 << (T[ct][2] - 1)) and y == -1):
                return None
            q = abs(x) // abs(y)
            if (x < 0) != (y < 0):
                q = -q
            v = q if op == "/" else x - q * y
        else:
            v = {"+": x + y, "-": x - y, "*": x * y, "&": x & y, "|": x | y, "^": x ^ y}[op]
        return Expr("(%s %s %s)" % (a.text, op, b.text), ct, wrap(v, ct))

    def expr(self, depth):
        if depth == 0 or self.r.random() < 0.3:
            return self.leaf()
        kinds = []
        if "add" in self.ops:
            kinds += ["+", "-", "neg"]
        if "logic" in self.ops:
            kinds += ["&", "|", "^", "~"]
        if "shift" in self.ops:
            kinds += ["<<", ">>"]
        if "compare" in self.ops:
            kinds += ["==", "!=", "<", "<=", ">", ">="]
        if "bool" in self.ops:
            kinds += ["!", "&&", "||"]
        if "cond" in self.ops:
            kinds += ["?:"]
        if "mul" in self.ops:
            kinds += ["*"]
        if "div" in self.ops:
            kinds += ["/", "%"]
        if "cast" in self.ops:
            kinds += ["cast"]
        if not kinds:
            return self.leaf()
        for _ in range(10):
            k = self.r.choice(kinds)
            if k in ("neg", "~", "!", "cast"):
                a = self.expr(depth - 1)
                if k == "cast":
                    ty = self.r.choice(TYPES)[0]
                    return Expr("((%s)%s)" % (T[ty][1], a.text), ty, wrap(a.value, ty))
                pt = promote(a.ty)
                if k == "neg":
                    return Expr("(-%s)" % a.text, pt, wrap(-a.value, pt))
                if k == "~":
                    return Expr("(~%s)" % a.text, pt, wrap(~a.value, pt))
                return Expr("(!%s)" % a.text, "s16", int(a.value == 0))
            if k in ("&&", "||"):
                a, b = self.expr(depth - 1), self.expr(depth - 1)
                v = (a.value != 0 and b.value != 0) if k == "&&" else (a.value != 0 or b.value != 0)
                return Expr("(%s %s %s)" % (a.text, k, b.text), "s16", int(v))
            if k == "?:":
                c, a, b = self.expr(depth - 1), self.expr(depth - 1), self.expr(depth - 1)
                ct = common(a.ty, b.ty)
                v = wrap(a.value if c.value != 0 else b.value, ct)
                return Expr("(%s ? %s : %s)" % (c.text, a.text, b.text), ct, v)
            a = self.expr(depth - 1)
            if k in ("<<", ">>"):
                n = self.r.randrange(T[promote(a.ty)][2])
                b = Expr("%d" % n, "s16", n)
            else:
                b = self.expr(depth - 1)
            e = self.binary(k, a, b)
            if e:
                return e
        return self.leaf()

    def assign(self, name, e):
        ty = dict(self.vars)[name]
        self.val[name] = wrap(e.value, ty)

    def statement(self, indent, execute):
        """One statement; carried out on the model only when execute."""
        name, ty = self.r.choice(self.vars)
        kinds = ["="] * 4
        if "compound" in self.ops:
            kinds += ["op="]
        if "incdec" in self.ops:
            kinds += ["++"]
        if "if" in self.ops and indent < 2:
            kinds += ["if"]
        k = self.r.choice(kinds)
        pad = "    " * indent
        if k == "if":
            c = self.expr(2)
            self.lines.append("%sif (%s) {" % (pad, c.text))
            for _ in range(self.r.randint(1, 3)):
                self.statement(indent + 1, execute and c.value != 0)
            self.lines.append("%s} else {" % pad)
            for _ in range(self.r.randint(1, 2)):
                self.statement(indent + 1, execute and c.value == 0)
            self.lines.append("%s}" % pad)
            return
        if k == "++":
            form = self.r.choice(["++%s", "--%s", "%s++", "%s--"])
            self.lines.append("%s%s;" % (pad, form % name))
            if execute:
                self.val[name] = wrap(self.val[name] + (1 if "++" in form else -1), ty)
            return
        if k == "op=":
            ops = []
            if "add" in self.ops:
                ops += ["+", "-"]
            if "logic" in self.ops:
                ops += ["&", "|", "^"]
            if "mul" in self.ops:
                ops += ["*"]
            if ops:
                op = self.r.choice(ops)
                rhs = self.expr(1)
                e = self.binary(op, Expr(name, ty, self.val[name]), rhs)
                if e:
                    self.lines.append("%s%s %s= %s;" % (pad, name, op, rhs.text))
                    if execute:
                        self.assign(name, e)
                    return
        e = self.expr(self.r.randint(1, 3))
        self.lines.append("%s%s = %s;" % (pad, name, e.text))
        if execute:
            self.assign(name, e)

    def program(self, core, local=False):
        n = self.r.randint(3, 8)
        decls = []
        for i in range(n):
            ty = self.r.choice(TYPES)[0]
            name = "v%d" % i
            self.vars.append((name, ty))
            if self.r.random() < 0.5:
                v = wrap(self.const(ty).value, ty)
                decls.append("%s %s = %d%s;" % (T[ty][1], name, v, "L" if T[ty][2] == 32 else ""))
                self.val[name] = v
            elif local:
                # An auto has no value until it is given one.
                decls.append("%s %s = 0;" % (T[ty][1], name))
                self.val[name] = 0
            else:
                decls.append("%s %s;" % (T[ty][1], name))
                self.val[name] = 0
        for _ in range(self.r.randint(3, 12)):
            self.statement(1, True)
        out = []
        expect = []
        for name, ty in self.vars:
            bits = T[ty][2]
            for k in range(bits // 8):
                out.append("    vyksim_putc((unsigned char)(%s >> %d));" % (name, 8 * k) if k else
                           "    vyksim_putc((unsigned char)%s);" % name)
                expect.append((self.val[name] >> (8 * k)) & 0xFF)
        text = "/* generated */\n#define VYKSIM_CORE_%s\n#include \"vyksim.h\"\n" % core
        if local:
            text += "void main(void)\n{\n" + "\n".join("    " + d for d in decls) + "\n" + "\n".join(self.lines) + "\n"
        else:
            text += "\n".join(decls) + "\nvoid main(void)\n{\n" + "\n".join(self.lines) + "\n"
        text += "\n".join(out) + "\n    vyksim_exit(0);\n}\n"
        return text, bytes(expect)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", required=True, help="the family's bin directory (drover)")
    ap.add_argument("--vyksim", required=True, help="the simulator's command line")
    ap.add_argument("--chip", default="VYK16A87")
    ap.add_argument("--seeds", default="1:20", help="FIRST:COUNT")
    ap.add_argument("--ops", default=",".join(ALL_OPS))
    ap.add_argument("--work")
    ap.add_argument("--locals", action="store_true",
                    help="the variables are autos of main (the flow optimiser's ground) instead of globals")
    ap.add_argument("--drover-option", action="append", default=[],
                    help="an option given to drover (e.g. --opt=+3, the level -O3 of kv8-cc); may be repeated")
    ap.add_argument("--allow-build-failures", action="store_true",
                    help="a program the compiler refuses is not a failure")
    args = ap.parse_args()
    ops = set(args.ops.split(",")) if args.ops else set()
    unknown = ops - set(ALL_OPS)
    if unknown:
        sys.exit("cfuzz.py: unknown operator groups: %s" % ", ".join(sorted(unknown)))
    first, count = (int(x) for x in args.seeds.split(":"))
    work = args.work or tempfile.mkdtemp(prefix="kv8-cfuzz-")
    os.makedirs(work, exist_ok=True)
    chip = args.chip.upper()
    core = "14E" if chip in ("VYK16E82",) else "12" if chip in ("VYK12A50", "VYK16B50") else "14"
    failed = unbuilt = 0
    for seed in range(first, first + count):
        text, expect = Gen(seed, ops).program(core, args.locals)
        src = os.path.join(work, "s%d.c" % seed)
        with open(src, "w") as f:
            f.write(text)
        hexfile = os.path.join(work, "s%d.hex" % seed)
        if os.path.exists(hexfile):
            os.remove(hexfile)
        r = subprocess.run([os.path.join(os.path.abspath(args.bin), "drover"), "--chip=" + chip[3:], "-q", "-I" + VYKSIM_INCLUDE,
                            "-o" + hexfile] + args.drover_option + [src], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           universal_newlines=True)
        if r.returncode != 0 or not os.path.exists(hexfile):
            if args.allow_build_failures:
                unbuilt += 1
                print("unbuilt %d" % seed)
                continue
            failed += 1
            print("FAIL %d: build failed (%s):\n%s" % (seed, src, r.stdout[-1500:]))
            continue
        s = subprocess.run(shlex.split(args.vyksim) + ["--chip=" + chip, "--ram=poison", hexfile],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if s.returncode != 0 or s.stdout != expect:
            failed += 1
            print("FAIL %d: %s printed %s, expected %s (%s)" % (seed, src, s.stdout.hex(), expect.hex(),
                                                                 s.stderr.decode(errors="replace").strip()))
            continue
        print("ok %d" % seed)
    print("%d of %d programs compute what C says" % (count - failed - unbuilt, count))
    if args.allow_build_failures:
        print("%d not built, %d wrong" % (unbuilt, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
