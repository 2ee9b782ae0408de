#!/usr/bin/env python3
"""Librarian benchmark: makes a library of 2,000 object modules, lists it and
updates it, and prints the time of each step.

    python3 bench/shelver_bench.py [BIN_DIR] [MODULES]

BIN_DIR defaults to build/install/kv8-2.31/vyk/bin.  Not part of the test
run; the figures go into docs/BENCHMARKS.md.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time


def rec(rtype, body):
    return struct.pack("<HB", len(body), rtype) + body


def module(i):
    # One defined symbol per module keeps 2,000 entries inside the 16-bit
    # directory size.
    name = b"_f%04d\0" % i
    sym = struct.pack("<IH", 0, 0x10) + b"text\0" + name
    text = struct.pack("<I", 0) + b"text\0" + bytes((i + k) & 0xFF for k in range(48))
    return (rec(7, bytes([0, 1, 2, 3, 0, 1]) + b"VYK14A1\0" + bytes([3, 11]))
            + rec(4, sym) + rec(1, text) + rec(6, b"\0\0"))


def timed(label, argv, cwd, runs=3):
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        r = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        dt = time.perf_counter() - t
        if r.returncode != 0:
            sys.exit("%s failed (%d): %s" % (label, r.returncode, r.stderr.decode()))
        best = dt if best is None else min(best, dt)
    print("%-44s %8.1f ms" % (label, best * 1000))


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/install/kv8-2.31/vyk/bin"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    shelver = os.path.abspath(os.path.join(bindir, "shelver"))
    with tempfile.TemporaryDirectory() as d:
        names = []
        for i in range(count):
            n = "m%04d.obj" % i
            with open(os.path.join(d, n), "wb") as f:
                f.write(module(i))
            names.append(n)
        lib = "big.lib"
        # Command files keep the argument lists off the command line.
        with open(os.path.join(d, "make.cmd"), "w") as f:
            f.write("\n".join(["r", lib] + names) + "\n")
        half = names[::2]
        with open(os.path.join(d, "update.cmd"), "w") as f:
            f.write("\n".join(["r", lib] + half) + "\n")
        with open(os.path.join(d, "order.cmd"), "w") as f:
            f.write("\n".join(["o", lib] + names[::-1]) + "\n")

        def fresh():
            p = os.path.join(d, lib)
            if os.path.exists(p):
                os.remove(p)

        best = None
        for _ in range(3):
            fresh()
            t = time.perf_counter()
            subprocess.run([shelver, "@make.cmd"], cwd=d, check=True)
            dt = time.perf_counter() - t
            best = dt if best is None else min(best, dt)
        print("%-44s %8.1f ms" % ("r: make library of %d modules" % count, best * 1000))
        size = os.path.getsize(os.path.join(d, lib))
        print("%-44s %8d bytes" % ("library size", size))
        timed("m: list modules", [shelver, "m", lib], d)
        timed("s: list symbols", [shelver, "s", lib], d)
        timed("md: modules defining _f1999", [shelver, "md", "f1999", lib], d)
        timed("r: replace %d modules in place" % len(half), [shelver, "@update.cmd"], d)
        timed("r: rewrite without modules", [shelver, "r", lib], d)
        timed("o: reverse the order of %d modules" % count, [shelver, "@order.cmd"], d)
        xdir = os.path.join(d, "x")
        os.mkdir(xdir)
        timed("x: extract all modules", [shelver, "x", os.path.join("..", lib)], xdir, runs=1)
        timed("d: delete one module", [shelver, "d", lib, names[count // 2]], d, runs=1)


if __name__ == "__main__":
    main()
