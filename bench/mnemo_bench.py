#!/usr/bin/env python3
"""Assembler benchmark: assembles a generated source of N instructions
(100,000 by default) with labels, calls across psects (and so across
pages), macros and data, then one twice as large, with and without -O, and
prints the best of three times of each run and the ratio of the doubled
input to the single one (linear time gives about 2).  The source gives
every optimiser pass work: bit tests before jumps, branches with a shared
tail, calls of an inline function and of one small enough to copy with
-auto_inline, a second test of a bit, a label nothing names, a run on
both ways of a test, a loop entered by a jump, page selections before
long calls, and start-up fetches of initial values; -O runs on the 14-bit and on the
enhanced core (page selections go only there), and there also for
space (procedural abstraction), and last one psect of equal instructions
(a fifth of the size, then two fifths) with --opt=space, where every place
starts the same run.

    python3 bench/mnemo_bench.py [BIN_DIR] [INSTRUCTIONS]
    python3 bench/mnemo_bench.py --before=OLD_BIN_DIR [BIN_DIR] [INSTRUCTIONS]

BIN_DIR defaults to build/install/kv8-2.31/vyk/bin.  With --before, each
job of the first table runs with both assemblers in turn, side by side:
the best of three CPU times (user + system) of each, their ratio, and
whether the two objects are the same bytes.  Not part of the test run; the
figures go into docs/BENCHMARKS.md.
"""
import filecmp
import os
import resource
import subprocess
import sys
import tempfile
import time

PER_FUNCTION = 50   # instructions of one generated function
FIXED = 41          # of which the shapes below (the rest are addwf)
PER_PSECT = 40      # functions per psect


def source(n, chip="VYK16A87"):
    lines = ["\tprocessor\t" + chip,
             "add2\tmacro\treg",
             "\tincf\treg,f",
             "\tincf\treg,f",
             "\tendm"]
    functions = max(1, n // PER_FUNCTION)
    for f in range(functions):
        if f % PER_PSECT == 0:
            p = f // PER_PSECT
            lines.append("\tpsect\tinl%dtext,class=CODE,delta=2,inline" % p)
            lines.append("_inl%d:" % p)
            lines.append("\tmovwf\t2Fh")
            lines.append("\tincf\t2Fh,f")
            lines.append("\treturn")
            lines.append("__end_of_inl%d:" % p)
            lines.append("\tpsect\ttiny%dtext,class=CODE,delta=2,merge=1" % p)
            lines.append("_tiny%d:" % p)
            lines.append("\tmovwf\t2Eh")
            lines.append("\treturn")
            lines.append("__end_of_tiny%d:" % p)
            lines.append("\tpsect\ttext%d,class=CODE,delta=2" % p)
        lines.append("\tglobal\t_f%d" % f)
        lines.append("_f%d:" % f)
        lines.append("\tcallstack\t4")
        lines.append("\tmovlw\t%d" % (f & 0xFF))
        lines.append("\tmovwf\t20h")
        lines.append("l%d:" % f)
        lines.append("\tadd2\t21h")
        lines.append("\tcall\t_inl%d" % (f // PER_PSECT))
        lines.append("\tbtfsc\t21h,0")
        lines.append("\tgoto\tt%d" % f)
        lines.append("\tmovlw\t1")
        lines.append("\tmovwf\t30h")
        lines.append("\tgoto\te%d" % f)
        lines.append("t%d:\tmovlw\t2" % f)
        lines.append("\tmovwf\t30h")
        lines.append("e%d:" % f)
        # A second test of the same bit after one word, a label nothing
        # names, the same run on both ways of a carry test, a loop entered
        # by a jump, a call of a function small enough to copy.
        lines.append("\tbtfsc\t21h,1")
        lines.append("\tgoto\tr%d" % f)
        lines.append("\tincf\t2Ah,f")
        lines.append("\tbtfss\t21h,1")
        lines.append("\tincf\t2Bh,f")
        lines.append("r%d:" % f)
        lines.append("m%d:" % f)
        lines.append("\tbtfsc\t3,0")
        lines.append("\tgoto\ts%d" % f)
        lines.append("\tmovf\t22h,w")
        lines.append("\tmovwf\t2Ch")
        lines.append("\tincf\t2Dh,f")
        lines.append("\tgoto\tu%d" % f)
        lines.append("s%d:\tmovf\t22h,w" % f)
        lines.append("\tmovwf\t2Ch")
        lines.append("\tclrf\t2Dh")
        lines.append("u%d:" % f)
        lines.append("\tgoto\tw%d" % f)
        lines.append("v%d:\tincf\t2Eh,f" % f)
        lines.append("\tbtfsc\t2Eh,2")
        lines.append("\tgoto\tx%d" % f)
        lines.append("w%d:\tincf\t2Fh,f" % f)
        lines.append("\tgoto\tv%d" % f)
        lines.append("x%d:" % f)
        lines.append("\tcall\t_tiny%d" % (f // PER_PSECT))
        for k in range(PER_FUNCTION - FIXED):
            lines.append("\taddwf\t%dh,%s" % (0x22 + k % 16, "fw"[k & 1]))
        lines.append("\tbtfss\t3,2")
        lines.append("\tgoto\tl%d" % f)
        lines.append("\tpagesel\t_f%d" % ((f * 7 + 3) % functions))
        lines.append("\tfcall\t_f%d" % ((f * 7 + 3) % functions))
        lines.append("\tdecfsz\t20h,f")
        lines.append("\tgoto\tl%d" % f)
        lines.append("\treturn")
    # The start-up code fetches one initial value per function.
    lines.append("\tpsect\tidataBANK0,class=CODE,delta=2")
    lines.append("__pidataBANK0:")
    for f in range(min(functions, 80)):
        lines.append("\tretlw\t%d" % (f & 0xFF))
    lines.append("\tpsect\tcinit,class=CODE,delta=2")
    for f in range(min(functions, 80)):
        lines.append("\tfcall\t__pidataBANK0+%d\t;fetch initializer" % f)
        lines.append("\tmovwf\t%dh" % (0x20 + f % 80))
    lines.append("\tljmp\t_f0")
    return "\n".join(lines) + "\n"


def same_source(n):
    """One psect of n equal instructions: every place starts the same run,
    the worst case for grouping the candidates of procedural abstraction."""
    lines = ["\tprocessor\tVYK16E82", "\tglobal\t_main", "\tpsect\tmaintext,class=CODE,delta=2",
             "start_initialization:", "_main:", "\tcallstack\t4"]
    lines += ["\tincf\t20h,f"] * n
    lines += ["stop:", "\tgoto\tstop"]
    return "\n".join(lines) + "\n"


def best(cmd):
    times = []
    for _ in range(3):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return min(times)


def best_cpu(cmd):
    """The best of three CPU times (user + system) of the command."""
    times = []
    for _ in range(3):
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(r1.ru_utime - r0.ru_utime + r1.ru_stime - r0.ru_stime)
    return min(times)


def source_file(d, size, chip):
    """The generated source of `size` instructions for `chip` in folder d,
    written at its first use."""
    src = os.path.join(d, "b%d-%s.as" % (size, chip))
    if not os.path.exists(src):
        with open(src, "w") as f:
            f.write(source(size, chip))
    return src


def side_by_side(before, bindir, n):
    """Each job with the old and the new assembler in turn."""
    old, new = os.path.join(before, "mnemo"), os.path.join(bindir, "mnemo")
    runs = (("VYK16A87", ""), ("VYK16A87", "-O"), ("VYK16E82", "-O"), ("VYK16E82", "-O --opt=space"))
    with tempfile.TemporaryDirectory() as d:
        for size in (n, 2 * n):
            for chip, opt in runs:
                src = source_file(d, size, chip)
                objs = [os.path.join(d, "old.obj"), os.path.join(d, "new.obj")]
                t = [best_cpu([m, "--chip=" + chip] + opt.split() + ["-o" + o, src])
                     for m, o in ((old, objs[0]), (new, objs[1]))]
                same = filecmp.cmp(objs[0], objs[1], shallow=False)
                print("mnemo %-8s %-14s %7d instructions: before %.3f s  now %.3f s  (%.2f times as fast)  %s"
                      % (chip, opt or "", size, t[0], t[1], t[0] / t[1], "same object" if same else "OBJECTS DIFFER"))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--before=")]
    before = [a[len("--before="):] for a in sys.argv[1:] if a.startswith("--before=")]
    bindir = args[0] if args else "build/install/kv8-2.31/vyk/bin"
    n = int(args[1]) if len(args) > 1 else 100000
    if before:
        side_by_side(before[0], bindir, n)
        return
    mnemo = os.path.join(bindir, "mnemo")
    with tempfile.TemporaryDirectory() as d:
        results = {}
        runs = (("VYK16A87", ""), ("VYK16A87", "-O"), ("VYK16A87", "-O -auto_inline"), ("VYK16E82", "-O"),
                ("VYK16E82", "-O --opt=space"))
        for size in (n, 2 * n):
            for chip, opt in runs:
                src = source_file(d, size, chip)
                cmd = [mnemo, "--chip=" + chip] + opt.split() + ["-o" + os.path.join(d, "b.obj"), src]
                results[(size, chip, opt)] = best(cmd)
        for chip, opt in runs:
            a, b = results[(n, chip, opt)], results[(2 * n, chip, opt)]
            print("mnemo %-8s %-14s %7d instructions: %.3f s   %7d: %.3f s   ratio %.2f"
                  % (chip, opt or "", n, a, 2 * n, b, b / a))
        # A fifth of the size as one run of equal instructions.
        same = {}
        for size in (n // 5, 2 * n // 5):
            src = os.path.join(d, "same%d.as" % size)
            with open(src, "w") as f:
                f.write(same_source(size))
            same[size] = best([mnemo, "--chip=VYK16E82", "-O", "--opt=space", "-o" + os.path.join(d, "b.obj"), src])
        a, b = same[n // 5], same[2 * n // 5]
        print("mnemo VYK16E82 -O --opt=space %7d equal instructions: %.3f s   %7d: %.3f s   ratio %.2f"
              % (n // 5, a, 2 * n // 5, b, b / a))


if __name__ == "__main__":
    main()
