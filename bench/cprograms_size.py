#!/usr/bin/env python3
"""Code size, data size and run time of the self-checking C programs.

Usage: bench/cprograms_size.py [--bin=DIR] [--vyksim=PATH] [--level=OPT]

Every program of tests/cprograms is built with kv8-cc for every device its
"targets:" line names (at the default optimisation level, or --level), and
run in the simulator with RAM poisoned at reset.  For each build that
passes, the table gives the program words and data bytes of the linker's
memory summary and the cycles the simulator counted to the program's end;
a build that fails shows why instead.  The table is written as Markdown,
ready for docs/BENCHMARKS.md, so that a change that makes code bigger or
slower shows in the diff.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "cprograms"))
import progmeta  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "install", "kv8-2.31", "bin"))
    ap.add_argument("--vyksim", default=os.path.join(ROOT, "build", "tests", "vyksim", "vyksim"))
    ap.add_argument("--level", default="")
    args = ap.parse_args()
    progdir = os.path.join(ROOT, "tests", "cprograms")
    include = os.path.join(ROOT, "tests", "vyksim", "include")
    work = tempfile.mkdtemp(prefix="kv8-size-")
    print("| program | device | words | data bytes | cycles |")
    print("|---|---|---:|---:|---:|")
    for name in sorted(n for n in os.listdir(progdir) if n.endswith(".c")):
        prog = progmeta.read_program(os.path.join(progdir, name))
        for dev in prog.targets:
            stem = os.path.join(work, "%s-%s" % (prog.name, dev))
            cmd = [os.path.join(args.bin, "kv8-cc"), "-mcpu=" + dev, "-std=c90"] + ([args.level] if args.level else [])
            cmd += prog.options + ["-I" + include, "-I" + progdir, prog.path, "-o", stem + ".elf"]
            r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
            words = re.search(r"Program space\s+used\s+\w+h \(\s*(\d+)\)", r.stdout)
            data = re.search(r"Data space\s+used\s+\w+h \(\s*(\d+)\)", r.stdout)
            if r.returncode != 0 or not os.path.exists(stem + ".hex"):
                print("| %s | %s | build fails | | |" % (prog.name, dev))
                continue
            s = subprocess.run([args.vyksim, "--chip=" + dev, "--ram=poison", stem + ".hex"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, universal_newlines=True)
            cycles = re.search(r"exit 0 at PC \S+ (\d+) cycles", s.stderr)
            ok = s.returncode == 0 and s.stdout.endswith("PASS\n") and cycles
            print("| %s | %s | %s | %s | %s |" % (prog.name, dev, words.group(1) if words else "?",
                                                 data.group(1) if data else "?",
                                                 cycles.group(1) if ok else "fails in the simulator"))


if __name__ == "__main__":
    main()
