#!/usr/bin/env python3
"""Builds the self-checking C programs with kv8-cc and runs them in vyksim.

For every program, every device of its "targets:" line and every
optimisation level (none, the default, the highest), the program is
compiled to a hex image and run in the simulator with RAM poisoned at
reset; it must print its "prints:" lines, then PASS, and end with exit
status 0.  For every device of a "rejects:" line the build must fail,
print each listed message number, and leave no hex image.

    target_run.py --bin=DIR --vyksim="VYKSIM [--family=DIR]" [--work=DIR]
                  [--levels=-O0,,-O3] [--known-failures=FILE] [--jobs=N]
                  [--list-failures] [PROGRAM.c | DIR]...

One line per build ("ok NAME DEVICE LEVEL" or "FAIL ...: why", with what
the program printed, so that a failing check shows its source line) and a
summary; the exit status is 1 when anything failed.

--known-failures names a file of builds known to fail while the compiler
does not cover everything the programs use, one "NAME DEVICE LEVEL" a line
('#' starts a comment): such a build that fails is reported "known" and is
not a failure, one that passes is a failure until its line is removed, so
the list only shrinks.  --list-failures prints the failing builds in that
form instead of the report.
"""
import argparse
import concurrent.futures
import os
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import progmeta  # noqa: E402

VYKSIM_INCLUDE = os.path.join(os.path.dirname(HERE), "vyksim", "include")


def run(cmd, timeout=300, cwd=None):
    try:
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True, errors="replace",
                           timeout=timeout, cwd=cwd)
        return r.returncode, r.stdout, r.stderr
    except subprocess.TimeoutExpired:
        return None, "", "timed out"


def build(args, prog, dev, level, stem):
    # Each build runs in a directory of its own and writes its image there:
    # the driver writes its intermediate files (start-up module, support
    # sources) beside the output and where it runs, and builds run side by
    # side.
    os.makedirs(stem, exist_ok=True)
    elf = os.path.join(stem, "prog.elf")
    hexfile = os.path.join(stem, "prog.hex")
    if os.path.exists(hexfile):
        os.remove(hexfile)
    cmd = [os.path.join(args.bin, "kv8-cc"), "-mcpu=" + dev, "-std=c90"] + ([level] if level else []) + prog.options
    cmd += ["-I" + VYKSIM_INCLUDE, "-I" + os.path.dirname(os.path.abspath(prog.path)), os.path.abspath(prog.path), "-o", elf]
    rc, out, err = run(cmd, cwd=stem)
    return rc, out + err, hexfile


def check_target(args, prog, dev, level, stem):
    rc, text, hexfile = build(args, prog, dev, level, stem)
    if rc != 0 or not os.path.exists(hexfile):
        return "build failed (status %s):\n%s" % (rc, text)
    rc, out, err = run(shlex.split(args.vyksim) + ["--chip=" + dev, "--ram=poison", hexfile])
    want = "".join(line + "\n" for line in prog.prints) + "PASS\n"
    last = err.strip().splitlines()[-1] if err.strip() else ""
    if rc != 0 or out != want or " exit 0 at " not in last + " ":
        return "run ended with status %s (%s), printed:\n%s" % (rc, last, out)
    return None


def check_reject(args, prog, dev, level, stem, numbers):
    rc, text, hexfile = build(args, prog, dev, level, stem)
    missing = [n for n in numbers if "(%d)" % n not in text]
    if rc == 0 or os.path.exists(hexfile) or missing:
        return "expected a failed build with messages %s (status %s, hex %s):\n%s" % (
            " ".join(map(str, numbers)), rc, "written" if os.path.exists(hexfile) else "absent", text)
    return None


def read_known(path):
    known = set()
    if not path:
        return known
    with open(path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words:
                known.add(tuple(words[:3]))
    return known


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", required=True, help="the installation's bin directory (kv8-cc)")
    ap.add_argument("--vyksim", required=True, help="the simulator's command line")
    ap.add_argument("--work", help="where images are built (default: a temporary directory)")
    ap.add_argument("--levels", default="-O0,,-O3", help="optimisation options, comma-separated ('' = default)")
    ap.add_argument("--known-failures", help="builds known to fail, one 'NAME DEVICE LEVEL' a line")
    ap.add_argument("--list-failures", action="store_true", help="print the failing builds in that form")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="builds run at once")
    ap.add_argument("paths", nargs="*", default=[HERE])
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="cprograms-target-")
    os.makedirs(work, exist_ok=True)
    known = read_known(args.known_failures)
    paths = []
    for p in args.paths:
        paths += [os.path.join(p, n) for n in sorted(os.listdir(p)) if n.endswith(".c")] if os.path.isdir(p) else [p]
    # Every build is independent: they run side by side and are reported
    # in program order.
    builds = []
    lines = []
    for path in paths:
        prog = progmeta.read_program(path)
        errors = progmeta.check_program(prog, None)
        if errors:
            lines.append((len(builds), "FAIL %s: %s" % (prog.name, "; ".join(errors)), True, None))
            continue
        for level in args.levels.split(","):
            tag = (level or "default").lstrip("-")
            jobs = [(dev, None) for dev in prog.targets] + sorted(prog.rejects.items())
            for dev, numbers in jobs:
                builds.append((prog, dev, level, tag, numbers))

    def one(b):
        prog, dev, level, tag, numbers = b
        stem = os.path.join(work, "%s-%s-%s" % (prog.name, dev, tag))
        if numbers is None:
            return check_target(args, prog, dev, level, stem)
        return check_reject(args, prog, dev, level, stem, numbers)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(one, builds))
    total = failed = expected = 0
    failing = []
    for _, text, bad, _ in lines:
        total += 1
        failed += 1
        print(text)
    for (prog, dev, level, tag, numbers), why in zip(builds, results):
        total += 1
        key = (prog.name, dev, tag)
        if why:
            failing.append(key)
        if args.list_failures:
            continue
        if why and key in known:
            expected += 1
            print("known %s %s %s" % key)
        elif why:
            failed += 1
            print("FAIL %s %s %s: %s" % (prog.name, dev, tag, why.rstrip()))
        elif key in known:
            failed += 1
            print("FAIL %s %s %s: passes now; remove it from the known failures" % key)
        else:
            print("ok %s %s %s" % key)
    if args.list_failures:
        for key in failing:
            print("%s %s %s" % key)
        return 0
    print("%d of %d builds pass on the target" % (total - failed - expected, total))
    print("%d builds fail as known, %d otherwise" % (expected, failed))
    return 1 if failed or not total else 0


if __name__ == "__main__":
    sys.exit(main())
