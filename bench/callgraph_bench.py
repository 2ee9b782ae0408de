#!/usr/bin/env python3
"""Compiled-stack benchmark: links a chain of call-graph diamonds (f<i> calls
g<i> and h<i>, both call f<i+1>; 2^LEVELS call paths) and prints the best of
three times, for 30 levels by default and for wider graphs as well.

    python3 bench/callgraph_bench.py [BIN_DIR] [LEVELS]

Block sizes differ between g<i> and h<i>, so the deeper functions are pushed
up several times along different paths.  The objects come from the test
generator tests/binder/Inputs/mkreports.py.  BIN_DIR defaults to
build/install/kv8-2.31/vyk/bin.  Not part of the test run; the figures go
into docs/BENCHMARKS.md.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "binder", "Inputs"))
import mkreports  # noqa: E402


def best_of_three(cmd, cwd):
    best = None
    for _ in range(3):
        t = time.perf_counter()
        r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        dt = time.perf_counter() - t
        if r.returncode != 0:
            sys.exit("link failed: %s" % r.stderr.decode(errors="replace"))
        best = dt if best is None else min(best, dt)
    return best


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "install", "kv8-2.31", "vyk", "bin")
    levels = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    binder = os.path.abspath(os.path.join(bindir, "binder"))
    with tempfile.TemporaryDirectory() as d:
        for n in (levels, 4 * levels, 16 * levels):
            mkreports.diamond(d, n)
            for args, label in ((["-Cn"], "no report"), (["-Cs"], "short report")):
                t = best_of_three([binder, "-M", *args, "-Ptext=0,cstack=0", "diamond.obj"], d)
                print("%4d levels (%d functions), %-12s %.3f s" % (n, 3 * n + 1, label, t))


if __name__ == "__main__":
    main()
