#!/usr/bin/env python3
"""Instruction counts of a command, the figure that does not depend on the
machine's load.  Used by the start-up and linker benchmarks.

`perf stat -e instructions:u` is used where the host has the counter; where
it has not (virtual machines often lack it), the command runs once under
valgrind's callgrind, which counts the instructions each process runs
(children too: a driver's count is given per process).
"""
import glob
import os
import re
import shutil
import subprocess
import tempfile


def _perf_works():
    if not shutil.which("perf"):
        return False
    r = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "true"],
                       capture_output=True, text=True)
    return r.returncode == 0 and "<not supported>" not in r.stderr and "instructions" in r.stderr


_PERF = None


def method():
    """'perf', 'callgrind' or None when neither can count."""
    global _PERF
    if _PERF is None:
        _PERF = _perf_works()
    if _PERF:
        return "perf"
    return "callgrind" if shutil.which("valgrind") else None


def count(argv, cwd=None):
    """[(program, instructions), ...], one row per process (perf: one row
    for the whole tree of processes), or [] when nothing can count."""
    how = method()
    if how == "perf":
        r = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "--"] + list(argv),
                           cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in r.stderr.splitlines():
            f = line.split(",")
            if len(f) > 2 and f[2].startswith("instructions") and f[0].isdigit():
                return [(os.path.basename(argv[0]), int(f[0]))]
        return []
    if how != "callgrind":
        return []
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "cg.%p")
        subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                        "--callgrind-out-file=" + out, "--"] + list(argv),
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows = []
        for f in sorted(glob.glob(os.path.join(d, "cg.*")), key=lambda p: int(p.rsplit(".", 1)[1])):
            cmd, total = "?", 0
            with open(f, errors="replace") as fh:
                for line in fh:
                    if line.startswith("cmd:"):
                        cmd = os.path.basename(line[4:].split()[0]) if line[4:].split() else "?"
                    m = re.match(r"(?:summary|totals):\s+(\d+)", line)
                    if m:
                        total = int(m.group(1))
            rows.append((cmd, total))
        return rows
