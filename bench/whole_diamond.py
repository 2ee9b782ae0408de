#!/usr/bin/env python3
"""Whole-program pass benchmark: the code generator on diamond-shaped call
graphs.  Each level k has two functions a<k> and b<k>, each with a
parameter and an auto, and each calls both functions of level k + 1, so a
graph of N levels has 2^N paths from main to the last level.  Frame
placement, the level walks and the call-graph reports must take time in
the number of functions, not paths: the goal is at most 2.2 times the time
of 30 levels for 60 levels.  The frames go into one large RAM class so that
much deeper graphs fit too (each level adds 4 bytes to the deepest path).

    python3 bench/whole_diamond.py [BIN_DIR] [LEVELS,LEVELS,...]

Prints the best of five times of each run and the ratio of the largest to
the smallest.  BIN_DIR defaults to build/install/kv8-2.31/vyk/bin.  Not part
of the test run; the figures go into docs/BENCHMARKS.md.
"""
import os
import subprocess
import sys
import tempfile
import time


def program(levels):
    out = ["Version 3.2 Tandrel Software Intermediate Code", '"1 diamond.c', "[v _g `i ~T0 @X0 1 e ]"]
    for k in reversed(range(levels)):
        for name in ("a", "b"):
            f = "_%s%d" % (name, k)
            out += ["[v %s `(v ~T0 @X0 1 ef1`i ]" % f, "[e :U %s ]" % f,
                    "[v _p%s%d `i ~T0 @X0 1 r1 ]" % (name, k), "[f ]", "{",
                    "[v _t%s%d `i ~T0 @X0 1 a ]" % (name, k),
                    "[e = _t%s%d + _p%s%d -> 1 `i ]" % (name, k, name, k)]
            if k + 1 < levels:
                out += ["[e ( _a%d (1 _t%s%d ]" % (k + 1, name, k), "[e ( _b%d (1 _t%s%d ]" % (k + 1, name, k)]
            else:
                out += ["[e = _g _t%s%d ]" % (name, k)]
            out += ["[e :UE %d ]" % (2 * k + (name == "b")), "}"]
    out += ["[v _main `(i ~T0 @X0 1 ef ]", "[e :U _main ]", "[f ]", "{",
            "[e ( _a0 (1 -> 1 `i ]", "[e ( _b0 (1 -> 2 `i ]", "[e :UE 999999 ]", "}"]
    return "\n".join(out) + "\n"


def best(cmd, runs=5):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return min(times)


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/install/kv8-2.31/vyk/bin"
    sizes = [int(x) for x in (sys.argv[2] if len(sys.argv) > 2 else "30,60").split(",")]
    dat = os.path.join(os.path.dirname(os.path.abspath(bindir)), "dat")
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        for n in sizes:
            src = os.path.join(tmp, "d%d.syntan" % n)
            with open(src, "w") as f:
                f.write(program(n))
            cmd = [os.path.join(bindir, "gencode"), "-PVYKVYK16A87", "-C", os.path.join(dat, "ini", "vyk16a87.ini"),
                   # One large RAM class, so that deep graphs fit.
                   "-PMS1:data:0@COMMON=070h-07Fh", "-PMS1:data:0@BANK0=01000h-02FFFh",
                   "-A", os.path.join(tmp, "d%d.as" % n), src]
            t = best(cmd)
            results.append((n, t))
            print("%3d levels (%4d functions): %.4f s" % (n, 2 * n + 1, t))
    print("ratio %d/%d levels: %.2f" % (results[-1][0], results[0][0], results[-1][1] / results[0][1]))


if __name__ == "__main__":
    main()
