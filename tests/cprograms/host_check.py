#!/usr/bin/env python3
"""Runs the self-checking C programs on the host.

Every program is compiled with the host C compiler as C90 (-std=c90
-pedantic, warnings as errors, plain char unsigned as on the target, and
CPROG_HOST, under which check.h writes to stdout), run, and must print its
"prints:" lines and then PASS.  The programs' own types (cptypes.h) give
the target's integer widths on the host, so the expected values are known
to be right before the target's compiler sees the programs.  The header
lines are checked against the device database too.

    host_check.py [--cc=CC] [--cflags=OPTIONS] [--ini=DIR] [--work=DIR] [PROGRAM.c | DIR]...

Prints one line per program ("ok NAME" or "FAIL NAME: why") and a summary;
the exit status is 1 when any program failed.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import progmeta  # noqa: E402

FLAGS = ["-std=c90", "-pedantic", "-Wall", "-Wextra", "-Werror", "-Wno-missing-field-initializers",
         "-funsigned-char", "-O1", "-DCPROG_HOST"]


def programs(paths):
    found = []
    for p in paths:
        if os.path.isdir(p):
            found += [os.path.join(p, n) for n in sorted(os.listdir(p)) if n.endswith(".c")]
        else:
            found.append(p)
    return found


def run_one(cc, cflags, path, devices, work):
    prog = progmeta.read_program(path)
    errors = progmeta.check_program(prog, devices)
    if errors:
        return "; ".join(errors)
    exe = os.path.join(work, prog.name)
    cmd = [cc] + FLAGS + cflags + ["-I", os.path.dirname(os.path.abspath(path)), path, "-o", exe]
    built = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    if built.returncode != 0:
        return "does not compile:\n" + built.stdout
    try:
        ran = subprocess.run([exe], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True,
                             timeout=60)
    except subprocess.TimeoutExpired:
        return "does not finish"
    want = "".join(line + "\n" for line in prog.prints) + "PASS\n"
    if ran.returncode != 0 or ran.stdout != want:
        return "status %d, printed:\n%s" % (ran.returncode, ran.stdout)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cc", default=os.environ.get("CC", "cc"))
    ap.add_argument("--cflags", default="", help="more compiler options (e.g. -O2 -fsanitize=undefined)")
    ap.add_argument("--ini", help="the device database's ini directory (checks the device names)")
    ap.add_argument("--work", help="where the host programs are built (default: a temporary directory)")
    ap.add_argument("paths", nargs="*", default=[os.path.dirname(os.path.abspath(__file__))])
    args = ap.parse_args()
    devices = progmeta.read_devices(args.ini) if args.ini else None
    work = args.work or tempfile.mkdtemp(prefix="cprograms-")
    os.makedirs(work, exist_ok=True)
    failed = 0
    progs = programs(args.paths)
    for path in progs:
        why = run_one(args.cc, args.cflags.split(), path, devices, work)
        name = os.path.splitext(os.path.basename(path))[0]
        if why:
            failed += 1
            print("FAIL %s: %s" % (name, why.rstrip()))
        else:
            print("ok %s" % name)
    print("%d of %d programs pass on the host" % (len(progs) - failed, len(progs)))
    return 1 if failed or not progs else 0


if __name__ == "__main__":
    sys.exit(main())
