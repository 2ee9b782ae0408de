#!/usr/bin/env python3
"""Differential check of two installations on the benchmarks' inputs: every
output file, the standard output and error and the exit status of each job
must be the same byte for byte (the work directory's own name is replaced
in the texts; both runs use the same work directory's name).

    python3 bench/outputs_diff.py OLD_INSTALL NEW_INSTALL

Each INSTALL is an installation tree such as build/install/kv8-2.31 (copy
one aside before a change).  The jobs: the start-up benchmark's trivial
jobs; the device listings of drover in every form; links of 2, 50, 2,000
and 6,000 generated objects with their maps (the last one more symbols
than the linker's slot table holds); fettle's merge job at 1 MB; C builds
of a generated program and of three self-checking programs through drover
and kv8-cc, with a debug package.  Prints each job that differs and ends
with status 1 if any did.  Not part of the test run.
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from binder_bench import obj  # noqa: E402
from compile_chain import make_source  # noqa: E402
from fettle_merge import hex_image  # noqa: E402

SRC = os.path.dirname(HERE)


def jobs(inst, work):
    v = os.path.join(inst, "vyk", "bin")
    b = lambda name: os.path.join(v, name)  # noqa: E731
    w = lambda name: os.path.join(work, name)  # noqa: E731
    out = []
    for n in (2, 50, 2000, 6000):
        d = w("objs%d" % n)
        names = [os.path.join(d, "o%05d.obj" % i) for i in range(n)]
        out.append(("binder %d objects" % n,
                    [b("binder"), "-ACODE=0-FFFFFFh", "-Pdata=1000000h", "-Ml%d.map" % n,
                     "-Ol%d.obj" % n] + names))
    out += [
        ("romform l2.obj", [b("romform"), "-I", w("l2.obj"), w("r.hex")]),
        ("dump l2.obj", [b("dump"), "-O" + w("d.txt"), w("l2.obj")]),
        ("shelver m", [b("shelver"), "m", w("t.lib")]),
        ("fettle merge", [b("fettle"), w("a.hex"), w("b.hex"), "-FILL=w1:0xFF@0:0x1FFFFF",
                          "-ck=0-1FFFFF@200000w4g-5p04C11DB7+FFFFFFFF", "-O" + w("m.hex"),
                          "-logfile=" + w("m.hxl")]),
        ("merrow (usage)", [b("merrow")]),
    ]
    for opt in ("--chipinfo", "--chipinforaw", "--chipinfohtml", "--chipinfodump=" + w("chips.txt")):
        out.append(("drover " + opt.split("=")[0], [b("drover"), opt]))
    out.append(("drover C build", [b("drover"), "--chip=16A87", "-Q", "gen.c"]))
    for prog in ("loops_control.c", "static_init.c", "switch_nodefault.c"):
        out.append(("drover " + prog, [b("drover"), "--chip=16A87", "-Q", "--kvdebug=zip:" + prog + ".zip",
                                       "-I" + os.path.join(SRC, "tests", "vyksim", "include"),
                                       "-o" + prog + ".hex", os.path.join(SRC, "tests", "cprograms", prog)]))
    out.append(("kv8-cc --version", [os.path.join(inst, "bin", "kv8-cc"), "--version"]))
    out.append(("kv8-cc build", [os.path.join(inst, "bin", "kv8-cc"), "-mcpu=16A87", "-std=c90",
                                 "-o", "p.elf", "gen.c"]))
    out.append(("vyk-as --version", [os.path.join(inst, "vyk-as", "bin", "vyk-as"), "--version"]))
    return out


def prepare(work, inst):
    for n in (2, 50, 2000, 6000):
        d = os.path.join(work, "objs%d" % n)
        os.makedirs(d)
        for i in range(n):
            with open(os.path.join(d, "o%05d.obj" % i), "wb") as f:
                f.write(obj(i, n))
    hex_image(os.path.join(work, "a.hex"), 0, 0x100000, 1)
    hex_image(os.path.join(work, "b.hex"), 0x100000, 0x100000, 2)
    make_source(os.path.join(work, "gen.c"), 300)
    # The library holds the time it was made: made once, listed by both.
    subprocess.run([os.path.join(inst, "vyk", "bin", "shelver"), "r", "t.lib", "objs2/o00000.obj",
                    "objs2/o00001.obj"], cwd=work, check=True, stdout=subprocess.DEVNULL)


def run_all(inst, work):
    results = []
    for label, argv in jobs(inst, work):
        r = subprocess.run(argv, cwd=work, capture_output=True)
        text = lambda t: t.replace(inst.encode(), b"<inst>")  # noqa: E731
        results.append((label, r.returncode, text(r.stdout), text(r.stderr)))
    return results


def same_files(a, b, names):
    """Files that differ between the two work trees, with the names
    (installation paths) replaced in their texts; zip packages are compared
    by their member names, since they hold times."""
    bad = []
    for root, _, files in os.walk(a):
        for f in files:
            pa = os.path.join(root, f)
            pb = os.path.join(b, os.path.relpath(pa, a))
            if not os.path.exists(pb):
                bad.append(os.path.relpath(pa, a) + " (missing)")
            elif f.endswith(".zip"):
                # Temporaries have random names.
                members = [re.sub(rb"kv[A-Za-z0-9]{7}\.", b"kvXXXXXXX.",
                                  subprocess.run(["unzip", "-Z1", p], capture_output=True).stdout)
                           for p in (pa, pb)]
                if members[0] != members[1]:
                    bad.append("%s (members: %s / %s)" % (os.path.relpath(pa, a), members[0].decode().split(),
                                                          members[1].decode().split()))
            elif not filecmp.cmp(pa, pb, shallow=False):
                with open(pa, "rb") as x, open(pb, "rb") as y:
                    tx, ty = x.read(), y.read()
                for old, new in names:
                    tx = tx.replace(old.encode(), b"<inst>")
                    ty = ty.replace(new.encode(), b"<inst>")
                if tx != ty:
                    bad.append(os.path.relpath(pa, a))
    return bad


def main():
    old, new = (os.path.abspath(p) for p in sys.argv[1:3])
    base = tempfile.mkdtemp(prefix="kv8diff")
    try:
        wa, wb = os.path.join(base, "w"), os.path.join(base, "x")
        os.makedirs(wa)
        prepare(wa, old)
        shutil.copytree(wa, wb)
        ra = run_all(old, wa)
        # The second run sees the same directory name as the first.
        os.rename(wa, wa + ".old")
        os.rename(wb, wa)
        rb = run_all(new, wa)
        os.rename(wa, wb)
        os.rename(wa + ".old", wa)
        differ = 0
        for x, y in zip(ra, rb):
            if x[1:] != y[1:]:
                differ += 1
                print("DIFFERS: %s (status %d / %d)" % (x[0], x[1], y[1]))
            else:
                print("same:    %s (status %d)" % (x[0], x[1]))
        for f in same_files(wa, wb, [(old, new)]):
            differ += 1
            print("DIFFERS: file %s" % f)
        print("%s" % ("all outputs the same" if not differ else "%d differences" % differ))
        sys.exit(1 if differ else 0)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
