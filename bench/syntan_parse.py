#!/usr/bin/env python3
"""Benchmark of the C front end: macrox then syntan on a generated C90 program.

Usage: bench/syntan_parse.py [bindir] [lines] [runs]

The program is generated here: units of about 70 lines, each a struct with
three members, a typedef, an enumeration, a table with an initialiser, a
prototype and a function whose body holds a switch statement with cases
and a default, a for loop, a while loop, conditional expressions, member
access, subscripts, compound assignments and calls; a few macros are used
throughout so that the preprocessor has work to do.  It stays below the
parser's limit of live symbols (30 blocks of 1024).

Each run preprocesses the program with macrox and parses the result with
syntan, and, side by side, runs "gcc -std=c89 -fsyntax-only" on the same
source; the best and median wall times and their ratio are printed, for
a quarter, a half and the whole of the line count, to show that the time
grows linearly with the input.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_source(path, lines):
    out = ["#define MAX(a, b) ((a) > (b) ? (a) : (b))",
           "#define SCALE(x) ((x) << 2)",
           "#define N 8"]
    i = 0
    while len(out) < lines:
        i += 1
        out.append(f"struct s{i} {{ int a; char *p; unsigned long n[4]; }};")
        out.append(f"typedef struct s{i} T{i};")
        out.append(f"enum e{i} {{ A{i}, B{i} = {i % 100}, C{i} }};")
        out.append(f"static const unsigned char tab{i}[N] = {{ 1, 2, 3, 4, 5, 6, 7, {i % 200} }};")
        out.append(f"extern long e{i}f(int a, char *b, T{i} *t);")
        out.append(f"int f{i}(int a, int b, T{i} *t)")
        out.append("{")
        out.append("  int k, acc = 0;")
        out.append("  switch (a & 7) {")
        for c in range(8):
            out.append(f"  case {c}: acc += SCALE(b) - {c}; break;")
        out.append("  default: acc = -1;")
        out.append("  }")
        out.append("  for (k = 0; k < N; k++) {")
        for k in range(20):
            out.append(f"    acc += MAX(a, tab{i}[k]) * {k} + (b > {k} ? t->n[k & 3] : (unsigned long)b);")
        out.append("  }")
        out.append("  while (b-- > 0) {")
        for k in range(20):
            out.append(f"    if (acc > {k * 10}) acc -= b ^ {k}; else acc |= {k};")
        out.append("  }")
        out.append(f"  t->a = acc; t->n[0] += (unsigned long)e{i}f(acc, t->p, t);")
        out.append("  return acc;")
        out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def timed(fn, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)


def run(cmd, stdout=subprocess.DEVNULL):
    subprocess.run(cmd, check=True, stdout=stdout, stderr=subprocess.DEVNULL)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bindir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
    macrox = os.path.join(bindir, "macrox", "macrox")
    syntan = os.path.join(bindir, "syntan", "syntan")
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    gcc = shutil.which("gcc")
    with tempfile.TemporaryDirectory() as d:
        for n in (lines // 4, lines // 2, lines):
            src = os.path.join(d, f"big{n}.c")
            pre = os.path.join(d, f"big{n}.pre")
            out = os.path.join(d, f"big{n}.syntan")
            make_source(src, n)

            def ours():
                with open(pre, "w") as f:
                    run([macrox, src], stdout=f)
                run([syntan, "-V", pre, out])

            best, median = timed(ours, runs)
            line = f"{n:7d} lines: macrox+syntan best {best:.3f} s, median {median:.3f} s"
            if gcc:
                gbest, gmedian = timed(lambda: run([gcc, "-std=c89", "-fsyntax-only", src]), runs)
                line += f"; gcc -std=c89 -fsyntax-only best {gbest:.3f} s, median {gmedian:.3f} s"
                line += f"; ratio (gcc / ours, best) {gbest / best:.2f}"
            print(line, flush=True)


if __name__ == "__main__":
    main()
