#!/usr/bin/env python3
"""Benchmark of syntan: parse a generated preprocessed C source of 100,000 lines.

Usage: bench/syntan_parse.py [path/to/syntan] [lines] [runs]

The source is generated here: units of about 70 lines, each a struct with
three members, a typedef, a qualified pointer, an array, an enumeration, a
prototype and a function definition whose body is 60 lines of statements.
It stays below the parser's limit of live symbols (30 blocks of 1024).  Each
run parses it with syntan and, side by side, with "gcc -fsyntax-only"; the
best and median wall times and their ratio are printed.

The parser reads declarations in full; statement bodies are read as tokens
and passed over until the statement parser exists, so the figure measures
the lexer, the declarations, the symbol table and the record writer.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_source(path, lines):
    out = ['# 1 "big.c"']
    i = 0
    while len(out) < lines:
        i += 1
        out.append(f"struct s{i} {{ int a; char *p; unsigned long n[4]; }};")
        out.append(f"typedef struct s{i} T{i};")
        out.append(f"static const unsigned char * const cp{i} [{i % 7 + 1}];")
        out.append(f"volatile unsigned int v{i}, *vp{i};")
        out.append(f"enum e{i} {{ A{i}, B{i} = {i % 100}, C{i} }};")
        out.append(f"extern long e{i}f(int a, char *b, T{i} *t);")
        out.append(f"int f{i}(int a, int b)")
        out.append("{")
        for k in range(60):
            out.append(f"  a = a + b * {k}; if (a > {k}) b = b - 1;")
        out.append("  return a;")
        out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    prog = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "build", "install", "kv8-2.31", "vyk", "bin", "syntan")
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "big.pre")
        make_source(src, lines)
        out = os.path.join(d, "big.syntan")
        best, median = timed([prog, "-V", "-N31", src, out, os.path.join(d, "strings")], runs)
        print(f"syntan            {lines} lines: best {best:.3f} s, median {median:.3f} s")
        gcc = shutil.which("gcc")
        if gcc:
            gbest, gmedian = timed([gcc, "-fsyntax-only", "-x", "c", src], runs)
            print(f"gcc -fsyntax-only {lines} lines: best {gbest:.3f} s, median {gmedian:.3f} s")
            print(f"ratio (gcc / syntan, best): {gbest / best:.2f}")


if __name__ == "__main__":
    main()
