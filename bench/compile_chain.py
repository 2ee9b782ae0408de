#!/usr/bin/env python3
"""Benchmark of a whole C build: drover from C source to a hex image.

Usage: bench/compile_chain.py [bindir] [runs]

The program is generated here: functions of byte arithmetic on globals
(additions, subtractions, masks, an increment in place, a condition) of
about six lines each, every one called from main, so that the program is
a wide call graph that fits the hardware stack; programs of 1,000 and
2,000 lines.  Each run builds the program with drover for the VYK16A87
(preprocessor, parser, code generator, assembler, linker, hex converter),
and, side by side, runs "gcc -O2" on the same source (compile and link;
a few lines make it a hosted program).  The median wall times, the ratio
of ours to gcc's and the ratio of the 2,000-line build to the 1,000-line
one are printed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_source(path, lines):
    out = ["unsigned char g0, g1, g2, g3, g4;"]
    n = 0
    while len(out) < lines - 3:
        out.append(f"void f{n}(void) {{")
        out.append(f"  g0 = g1 + {n % 200};")
        out.append("  g2 = g3 - g0;")
        out.append(f"  g1 = g2 & {(n * 7) % 256};")
        out.append("  g3 = g0 | g4;")
        out.append("  ++g4;")
        out.append("}")
        n += 1
    out.append("void main(void) {")
    out += [f"  f{i}();" for i in range(n)]
    out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return n


def timed(cmd, cwd):
    t = time.perf_counter()
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, universal_newlines=True)
    elapsed = time.perf_counter() - t
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr[-2000:]))
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bindir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "install", "kv8-2.31", "vyk", "bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    drover = os.path.join(os.path.abspath(bindir), "drover")
    gcc = shutil.which("gcc")
    work = tempfile.mkdtemp(prefix="kv8-compile-")
    medians = {}
    try:
        for lines in (1000, 2000):
            d = os.path.join(work, str(lines))
            os.makedirs(d)
            funcs = make_source(os.path.join(d, "p.c"), lines)
            with open(os.path.join(d, "host.c"), "w") as f:
                f.write('#include "p.c"\nint main(void) { return 0; }\n')
            with open(os.path.join(d, "p.c")) as f:
                text = f.read().replace("void main(void)", "void run(void)")
            with open(os.path.join(d, "p.c"), "w") as f:
                f.write(text)
            with open(os.path.join(d, "target.c"), "w") as f:
                f.write('#include "p.c"\nvoid main(void) { run(); }\n')
            ours, theirs = [], []
            for _ in range(runs):
                ours.append(timed([drover, "--chip=16A87", "-q", "target.c"], d))
                theirs.append(timed([gcc, "-O2", "-w", "-o", "host", "host.c"], d))
            mo, mt = statistics.median(ours), statistics.median(theirs)
            medians[lines] = mo
            print("%5d lines, %4d functions: drover %.3f s, gcc -O2 %.3f s, ratio %.2f" % (lines, funcs, mo, mt, mo / mt))
        print("2000 lines / 1000 lines: %.2f" % (medians[2000] / medians[1000]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
