#!/usr/bin/env python3
"""A whole one-unit C build, program by program: what a user waits for at
every build of a small source.

    python3 bench/cbuild_bench.py INSTALL [BEFORE_INSTALL] [ROUNDS]

INSTALL (and BEFORE_INSTALL, a copy of an earlier installation) are
installation roots (the folder holding kv8-<version>).  Each is copied in
turn to one scratch path and built there in one working directory, since
the outputs and the instructions depend on the installation's path name
and on the working directory.  For each installation `drover
--chip=16A87 q.c` builds the one-function unit of bench/startup_bench.py
once under bench/icount.py (instructions of every process of the build,
summed per program), then the installations' builds alternate ROUNDS
times (default 40) and the median and minimum CPU time of the whole build
(user + system of every process) are printed.  Not part of the test run;
the figures go into docs/BENCHMARKS.md.
"""
import glob
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import icount  # noqa: E402
from startup_bench import C_UNIT  # noqa: E402


def place(install, scratch):
    """The installation copied to the scratch path; the drover to run."""
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(install, scratch, symlinks=True)
    drovers = glob.glob(os.path.join(scratch, "kv8-*", "vyk", "bin", "drover"))
    if not drovers:
        sys.exit("no kv8-*/vyk/bin/drover under " + install)
    return drovers[0]


def build_cpu(drover, work):
    """CPU milliseconds of one whole build (every process it starts)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([drover, "--chip=16A87", "q.c"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return 1000 * (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    installs = [sys.argv[1]]
    if len(sys.argv) > 2 and not sys.argv[2].isdigit():
        installs.insert(0, sys.argv[2])
    rounds = int(sys.argv[-1]) if sys.argv[-1].isdigit() and len(sys.argv) > 2 else 40
    labels = ["now"] if len(installs) == 1 else ["before", "now"]
    scratch_root = tempfile.mkdtemp(prefix="kvcb")
    scratch = os.path.join(scratch_root, "inst")
    work = os.path.join(scratch_root, "work")
    os.mkdir(work)
    with open(os.path.join(work, "q.c"), "w") as f:
        f.write(C_UNIT)

    counts = []
    for inst in installs:
        drover = place(inst, scratch)
        per = {}
        for name, n in icount.count([drover, "--chip=16A87", "q.c"], cwd=work):
            k, total = per.get(name, (0, 0))
            per[name] = (k + 1, total + n)
        counts.append(per)
    print("instructions counted by:", icount.method())
    names = sorted({n for per in counts for n in per}, key=lambda n: -counts[-1].get(n, (0, 0))[1])
    print("%-12s %s" % ("program", "  ".join("%18s" % l for l in labels)))
    for n in names:
        print("%-12s %s" % (n, "  ".join("%3d x %12s" % (per.get(n, (0, 0))[0], format(per.get(n, (0, 0))[1], ","))
                                         for per in counts)))
    print("%-12s %s" % ("whole build", "  ".join("%18s" % format(sum(t for _, t in per.values()), ",")
                                              for per in counts)))

    # CPU time: the installations alternate, each from the same scratch
    # path (one copy each, swapped in by renaming).
    copies = []
    for i, inst in enumerate(installs):
        c = os.path.join(scratch_root, "copy%d" % i)
        shutil.copytree(inst, c, symlinks=True)
        copies.append(c)
    shutil.rmtree(scratch, ignore_errors=True)
    times = [[] for _ in installs]
    for _ in range(rounds):
        for i, c in enumerate(copies):
            os.rename(c, scratch)
            try:
                drover = glob.glob(os.path.join(scratch, "kv8-*", "vyk", "bin", "drover"))[0]
                times[i].append(build_cpu(drover, work))
            finally:
                os.rename(scratch, c)
    for label, t in zip(labels, times):
        print("%-7s cpu ms of the whole build: median %.1f, minimum %.1f (%d rounds)"
              % (label, statistics.median(t), min(t), rounds))
    shutil.rmtree(scratch_root, ignore_errors=True)


if __name__ == "__main__":
    main()
