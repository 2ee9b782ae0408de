#!/usr/bin/env python3
"""Assembler benchmark: assembles a generated source of N instructions
(100,000 by default) with labels, calls across psects (and so across
pages), macros and data, then one twice as large, with and without -O, and
prints the best of three times of each run and the ratio of the doubled
input to the single one (linear time gives about 2).

    python3 bench/mnemo_bench.py [BIN_DIR] [INSTRUCTIONS]

BIN_DIR defaults to build/install/kv8-2.31/vyk/bin.  Not part of the test
run; the figures go into docs/BENCHMARKS.md.
"""
import os
import subprocess
import sys
import tempfile
import time

PER_FUNCTION = 20   # instructions of one generated function
PER_PSECT = 40      # functions per psect


def source(n):
    lines = ["\tprocessor\tVYK16A87",
             "add2\tmacro\treg",
             "\tincf\treg,f",
             "\tincf\treg,f",
             "\tendm"]
    functions = max(1, n // PER_FUNCTION)
    for f in range(functions):
        if f % PER_PSECT == 0:
            lines.append("\tpsect\ttext%d,class=CODE,delta=2" % (f // PER_PSECT))
        lines.append("\tglobal\t_f%d" % f)
        lines.append("_f%d:" % f)
        lines.append("\tmovlw\t%d" % (f & 0xFF))
        lines.append("\tmovwf\t20h")
        lines.append("l%d:" % f)
        lines.append("\tadd2\t21h")
        for k in range(PER_FUNCTION - 12):
            lines.append("\taddwf\t%dh,%s" % (0x22 + k % 16, "fw"[k & 1]))
        lines.append("\tbtfss\t3,2")
        lines.append("\tgoto\tl%d" % f)
        lines.append("\tfcall\t_f%d" % ((f * 7 + 3) % functions))
        lines.append("\tdecfsz\t20h,f")
        lines.append("\tgoto\tl%d" % f)
        lines.append("\treturn")
    return "\n".join(lines) + "\n"


def best(cmd):
    times = []
    for _ in range(3):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return min(times)


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/install/kv8-2.31/vyk/bin"
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    mnemo = os.path.join(bindir, "mnemo")
    with tempfile.TemporaryDirectory() as d:
        results = {}
        for size in (n, 2 * n):
            src = os.path.join(d, "b%d.as" % size)
            with open(src, "w") as f:
                f.write(source(size))
            for opt in ("", "-O"):
                cmd = [mnemo, "--chip=VYK16A87"] + ([opt] if opt else []) + ["-o" + os.path.join(d, "b.obj"), src]
                results[(size, opt)] = best(cmd)
        for opt in ("", "-O"):
            a, b = results[(n, opt)], results[(2 * n, opt)]
            print("mnemo %-3s %7d instructions: %.3f s   %7d: %.3f s   ratio %.2f"
                  % (opt or "", n, a, 2 * n, b, b / a))


if __name__ == "__main__":
    main()
