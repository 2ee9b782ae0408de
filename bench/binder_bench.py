#!/usr/bin/env python3
"""Linker benchmark: links generated objects with 10 global symbols each,
2,000 objects (20,000 symbols) and 32,000 objects (320,000 symbols) by
default, prints the best of five wall and CPU (user + system) times of each
link and the ratios of the largest to the smallest (the goal: at most 16 for
16 times the input; the CPU figure is the steadier one on a loaded machine),
and with --instructions the instructions of one link of each size
(bench/icount.py), the figure that does not depend on the load.

    python3 bench/binder_bench.py [--instructions] [BIN_DIR] [OBJECTS,OBJECTS,...]

Each object has a code psect of class CODE (placed by class allocation, one
part per module) and a data psect placed by -P; its code refers to symbols of
the object before it through relocations.  BIN_DIR defaults to
build/install/kv8-2.31/vyk/bin.  Not part of the test run; the figures go
into docs/BENCHMARKS.md.
"""
import os
import resource
import struct
import subprocess
import sys
import tempfile
import time

SYMS = 10
RUNS = 5


def rec(rtype, body):
    return struct.pack("<HB", len(body), rtype) + body


def s(t):
    return t.encode() + b"\0"


def obj(i, n):
    prev = (i - 1) % n
    syms = b"".join(struct.pack("<IH", 2 * k, 0x10) + s("text") + s("_f%d_%d" % (i, k))
                    for k in range(SYMS))
    syms += b"".join(struct.pack("<IH", 0, 0x16) + s("") + s("_f%d_%d" % (prev, k))
                     for k in range(SYMS))
    code = bytes(4 * SYMS)
    relocs = b"".join(struct.pack("<HB", 4 * k, 0x24) + s("_f%d_%d" % (prev, k))
                      for k in range(SYMS))
    return (rec(7, bytes([0, 1, 2, 3, 0, 1]) + b"VYK14A1\0" + bytes([3, 11]))
            + rec(2, struct.pack("<H", 0x10) + s("text"))
            + rec(8, struct.pack("<IHH", 0, 0, 0) + bytes([0, 1, 0, 0]) + s("text") + s("CODE")
                  + s(""))
            + rec(2, struct.pack("<H", 0x10) + s("data"))
            + rec(4, syms)
            + rec(1, struct.pack("<I", 0) + s("text") + code) + rec(3, relocs)
            + rec(1, struct.pack("<I", 0) + s("data") + bytes(4))
            + (rec(5, struct.pack("<I", 0) + s("text")) if i == 0 else b"")
            + rec(6, b"\0\0"))


def bench(bindir, n, work, instructions=False):
    names = []
    for i in range(n):
        name = os.path.join(work, "o%05d.obj" % i)
        with open(name, "wb") as f:
            f.write(obj(i, n))
        names.append(name)
    argv = [os.path.join(os.path.abspath(bindir), "binder"), "-ACODE=0-FFFFFFh", "-Pdata=1000000h",
            "-O" + os.path.join(work, "l.obj")] + names
    best = cpu = None
    for _ in range(RUNS):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        r = subprocess.run(argv, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        dt = time.perf_counter() - t
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if r.returncode != 0:
            sys.exit("link failed (%d): %s" % (r.returncode, r.stderr.decode()[:2000]))
        dc = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = dt if best is None else min(best, dt)
        cpu = dc if cpu is None else min(cpu, dc)
    ins = None
    if instructions:
        import icount
        rows = icount.count(argv, cwd=work)
        ins = sum(c for _, c in rows) if rows else None
    return best, cpu, ins


def main():
    args = sys.argv[1:]
    instructions = "--instructions" in args
    args = [a for a in args if a != "--instructions"]
    bindir = args[0] if len(args) > 0 else "build/install/kv8-2.31/vyk/bin"
    counts = [int(x) for x in (args[1] if len(args) > 1 else "2000,32000").split(",")]
    results = []
    for count in counts:
        with tempfile.TemporaryDirectory() as work:
            t, c, ins = bench(bindir, count, work, instructions)
        results.append((t, c, ins))
        print("link %6d objects, %7d symbols: %.3f s wall, %.3f s cpu%s"
              % (count, count * SYMS, t, c, "" if ins is None else ", {:,} instructions".format(ins)))
    print("ratio (%d objects / %d objects): %.2f wall, %.2f cpu%s, for %.0f times the input"
          % (counts[-1], counts[0], results[-1][0] / results[0][0], results[-1][1] / results[0][1],
             "" if results[0][2] is None else ", %.2f instructions" % (results[-1][2] / results[0][2]),
             counts[-1] / counts[0]))


if __name__ == "__main__":
    main()
