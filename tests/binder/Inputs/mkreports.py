#!/usr/bin/env python3
"""Writes the objects of the linker's report and call-graph tests.

    mkreports.py NAME OUTDIR     write the objects of fixture NAME into OUTDIR

Built from the record helpers of mkobj.py; the call-graph records are
FNCONF (stack psect, local prefix, argument prefix, maximum depth) and
FNINFO entries (FNSIZE, FNCALL, FNROOT, ...).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mkobj import (END, defn, ext, ident, psect, rec, s, start, sym, text, u16, u32,  # noqa: E402
                   write, xpsect)


def fnconf(stack="cstack", local="?_", arg="?a_", depth=0):
    return rec(13, s(stack) + s(local) + s(arg) + u16(depth))


def fnsize(f, local, args):
    return bytes([5]) + s(f) + u32(local) + u32(args)


def fncall(a, b):
    return bytes([1]) + s(a) + s(b)


def fnroot(f):
    return bytes([6]) + s(f)


def fninfo(*entries):
    return rec(12, b"".join(entries))


def functions(names, local=None, arg=None):
    """Defines the functions in text and references their block symbols."""
    entries = [defn(n, "text", i) for i, n in enumerate(names)]
    for n in names:
        entries.append(ext("?_" + n))
        entries.append(ext("?a_" + n))
    return sym(*entries)


def chunks(items, n):
    return [items[k:k + n] for k in range(0, len(items), n)]


def graph(out, name, funcs, sizes, calls, roots, depth=0, extra=b""):
    """One object: the functions in text, the stack psect cstack of class RAM,
    and the call-graph records (split so that no body passes the limit)."""
    body = ident() + psect("text") + psect("cstack") + xpsect("cstack", "RAM", space=1)
    for part in chunks(funcs, 8):
        body += functions(part)
    body += text("text", 0, [0] * min(len(funcs), 400)) + fnconf(depth=depth)
    for part in chunks([fnsize(f, *sizes[f]) for f in funcs], 20):
        body += fninfo(*part)
    for part in chunks([fncall(a, b) for a, b in calls], 20):
        body += fninfo(*part)
    body += fninfo(*[fnroot(r) for r in roots]) + extra + start("text", 0) + END
    write(out, name, body)


def stack(out):
    """main (2 bytes of locals) calls f and g (4 bytes each)."""
    graph(out, "stack.obj", ["_main", "_f", "_g"], {"_main": (2, 0), "_f": (4, 0), "_g": (4, 0)},
          [("_main", "_f"), ("_main", "_g")], ["_main"])


def roots(out):
    """Two roots, main and an interrupt function; h is called from both."""
    graph(out, "roots.obj", ["_main", "_f", "_isr", "_h"],
          {"_main": (2, 0), "_f": (3, 1), "_isr": (1, 0), "_h": (2, 0)},
          [("_main", "_f"), ("_isr", "_h")], ["_main", "_isr"])
    graph(out, "shared.obj", ["_main", "_isr", "_h"], {"_main": (2, 0), "_isr": (1, 0), "_h": (2, 0)},
          [("_main", "_h"), ("_isr", "_h")], ["_main", "_isr"])


def errors(out):
    """A recursion between a and b, a function nobody calls, and a chain
    main, f1 .. f4 with a maximum call depth of 3."""
    graph(out, "recur.obj", ["_main", "_a", "_b", "_lost"],
          {"_main": (1, 0), "_a": (2, 1), "_b": (2, 1), "_lost": (3, 2)},
          [("_main", "_a"), ("_a", "_b"), ("_b", "_a")], ["_main"])
    chain = ["_main", "_f1", "_f2", "_f3", "_f4"]
    graph(out, "deep.obj", chain, {f: (1, 0) for f in chain}, list(zip(chain, chain[1:])), ["_main"],
          depth=3)
    write(out, "noconf.obj", ident() + psect("text") + sym(defn("_main", "text", 0))
          + fninfo(fnsize("_main", 2, 0), fnroot("_main")) + END)


def shared(out):
    """main calls a and b, which both call c (which calls d): -Cs expands c once."""
    graph(out, "share.obj", ["_main", "_a", "_b", "_c", "_d"],
          {"_main": (1, 0), "_a": (2, 0), "_b": (3, 0), "_c": (1, 1), "_d": (2, 0)},
          [("_main", "_a"), ("_main", "_b"), ("_a", "_c"), ("_b", "_c"), ("_c", "_d")], ["_main"])


def diamond(out, levels=30):
    """A chain of diamonds: f<i> calls g<i> and h<i>, both call f<i+1>."""
    funcs, sizes, calls = [], {}, []
    for i in range(levels):
        f, g, h = "_f%d" % i, "_g%d" % i, "_h%d" % i
        funcs += [f, g, h]
        sizes[f], sizes[g], sizes[h] = (1, 0), (1 + i % 3, 0), (2 + i % 2, 1)
        nxt = "_f%d" % (i + 1)
        calls += [(f, g), (f, h), (g, nxt), (h, nxt)]
    last = "_f%d" % levels
    funcs.append(last)
    sizes[last] = (2, 0)
    graph(out, "diamond.obj", funcs, sizes, calls, ["_f0"])


def align(out):
    """main calls f and h, f calls g; g and h must share one argument offset."""
    graph(out, "align.obj", ["_main", "_f", "_g", "_h"],
          {"_main": (2, 0), "_f": (3, 1), "_g": (1, 2), "_h": (1, 2)},
          [("_main", "_f"), ("_main", "_h"), ("_f", "_g")], ["_main"],
          extra=rec(22, u16(1) + s("_g") + s("_h")))


def indirect(out):
    """main calls through pointers of group 5 (t1 and t2 have their address
    taken and signature 5) and of group 7, which no function belongs to."""
    graph(out, "indir.obj", ["_main", "_t1", "_t2"], {"_main": (2, 0), "_t1": (3, 1), "_t2": (1, 0)}, [],
          ["_main"], extra=rec(11, u16(5) + s("_t1")) + rec(11, u16(5) + s("_t2"))
          + fninfo(bytes([3]) + s("_main") + u16(5), bytes([3]) + s("_main") + u16(7),
                   bytes([4]) + s("_t1"), bytes([4]) + s("_t2")))


def brk(out):
    """FNBREAK _f, _isr: isr becomes a root and f may only be entered under
    it; main calls f, isr calls g."""
    graph(out, "brk.obj", ["_main", "_f", "_isr", "_g"],
          {"_main": (2, 0), "_f": (3, 0), "_isr": (1, 0), "_g": (1, 0)},
          [("_main", "_f"), ("_isr", "_g")], ["_main"],
          extra=fninfo(bytes([9]) + s("_f") + s("_isr")))


def notes(out):
    """A note psect whose bytes go to the LKM file, and a module name of
    exactly 16 characters."""
    write(out, "sixteen_chars.ob", ident() + psect("text") + psect("info", 0x1010)
          + sym(defn("_main", "text", 0)) + text("text", 0, [1, 2]) + text("info", 0, b"hi!")
          + start("text", 0) + END)


def chain(out, depth=20000):
    """_f0 calls _f1, which calls _f2, ... depth functions of one byte each
    (chain.obj); in ring.obj _main calls _f0 and the chain is closed into a
    cycle (the last calls _f0)."""
    funcs = ["_f%d" % i for i in range(depth)]
    sizes = {f: (1, 0) for f in funcs}
    calls = list(zip(funcs, funcs[1:]))
    graph(out, "chain.obj", funcs, sizes, calls, ["_f0"])
    sizes = {f: (1, 1) for f in ["_main"] + funcs}
    graph(out, "ring.obj", ["_main"] + funcs, sizes,
          [("_main", "_f0")] + calls + [(funcs[-1], funcs[0])], ["_main"])


FIXTURES = {f.__name__: f for f in [stack, roots, errors, shared, diamond, align, indirect, brk, notes,
                                    chain]}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in FIXTURES:
        sys.exit("usage: mkreports.py NAME OUTDIR (NAME one of %s)" % ", ".join(sorted(FIXTURES)))
    os.makedirs(sys.argv[2], exist_ok=True)
    if len(sys.argv) > 3:
        FIXTURES[sys.argv[1]](sys.argv[2], int(sys.argv[3]))
    else:
        FIXTURES[sys.argv[1]](sys.argv[2])
