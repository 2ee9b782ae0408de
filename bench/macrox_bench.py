#!/usr/bin/env python3
"""Benchmark of macrox against gcc -E on the same generated C source.

Usage: bench/macrox_bench.py [path/to/macrox] [runs] [lines]

The input is generated here: 40 headers, each with 250 object-like and
function-like macros and include guards, included from a main source of
`lines` lines (default 200,000) that uses the macros (nested function-like
calls, stringizing, pasting), holds comments, conditional groups and runs
of blank lines, and includes every header twice.  Each tool preprocesses it
to a file; the best and median wall times are printed with their ratio, for
the input and for an input of twice the size (the growth shows linearity).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_input(d, lines):
    headers = 40
    for h in range(headers):
        with open(os.path.join(d, "inc", "h%02d.h" % h), "w") as f:
            f.write("#ifndef H%02d_H\n#define H%02d_H\n" % (h, h))
            for i in range(250):
                f.write("#define K%02d_%03d (0x%x + %d)\n" % (h, i, i * 7, h))
                f.write("#define F%02d_%03d(a, b) ((a) * K%02d_%03d + (b))\n" % (h, i, h, i))
            f.write("#define STR%02d(x) #x\n#define CAT%02d(a, b) a ## b\n#endif\n" % (h, h))
    body = []
    n = 0
    i = 0
    for h in range(headers):
        body.append('#include "h%02d.h"\n' % h)
        n += 1
    while n < lines:
        h, k = i % headers, (i * 7) % 250
        body.append("/* block %d: a comment\n   over two lines */\n" % i)
        body.append("int v%d = F%02d_%03d(K%02d_%03d, %d) + F%02d_%03d(F%02d_%03d(1, 2), 3);\n"
                    % (i, h, k, h, (k + 1) % 250, i, h, (k + 2) % 250, h, (k + 3) % 250))
        body.append("const char *s%d = STR%02d(text %d \"q\");  // trailing comment\n" % (i, h, i))
        body.append("int CAT%02d(name_, %d) = __LINE__;\n" % (h, i))
        body.append("#if K%02d_%03d > 100 && defined(F%02d_%03d)\n" % (h, k, h, k))
        body.append("long big%d = %dL;\n#else\nshort small%d;\n#endif\n" % (i, i, i))
        body.append("\n\n\n\n\n\n")
        body.append("unsigned char buf%d[16] = { 1, 2, 3, 4 };\n" % i)
        n += 16
        i += 1
        if i % 1000 == 0:
            body.append('#include "h%02d.h"\n' % (i // 1000 % headers))
            n += 1
    with open(os.path.join(d, "main.c"), "w") as f:
        f.writelines(body)
    return n


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "build", "install", "kv8-2.31", "vyk", "bin", "macrox")
    macrox = sys.argv[1] if len(sys.argv) > 1 else default
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    gcc = shutil.which("gcc")
    print("%-8s %8s %10s %10s %10s %10s %7s" % ("lines", "", "macrox", "median", "gcc -E", "median", "ratio"))
    for size in (lines, 2 * lines):
        with tempfile.TemporaryDirectory() as d:
            os.mkdir(os.path.join(d, "inc"))
            n = make_input(d, size)
            src = os.path.join(d, "main.c")
            m = timed([macrox, "-I" + os.path.join(d, "inc"), src, os.path.join(d, "out.pre")], runs)
            g = timed([gcc, "-E", "-I" + os.path.join(d, "inc"), src, "-o", os.path.join(d, "out.i")], runs) if gcc else (0, 0)
            ratio = g[0] / m[0] if gcc and m[0] else 0
            print("%-8d %8s %9.3fs %9.3fs %9.3fs %9.3fs %6.2fx" % (n, "best", m[0], m[1], g[0], g[1], ratio))


if __name__ == "__main__":
    main()
