#!/usr/bin/env python3
"""Code layout of the programs: which functions each program runs on small
jobs, so that the build links them together at the front of the program's
code (cmake/Kv8.cmake reads the lists).

    python3 bench/hotorder.py INSTALL_DIR [INSTALL_DIR ...]

Each INSTALL_DIR (for example build/install/kv8-2.31 of a RelWithDebInfo and
of a Release build: their compilers inline differently, so their function
sets differ a little) runs every program's trivial job of
bench/startup_bench.py, a one-function C build by `drover` and the same build
through `kv8-cc`, under valgrind's callgrind with the children traced.  For
every installed program, the functions of its own image that ran are written
to cmake/order/<program>.txt by their symbol names, sorted (all of them are
placed together, so their order matters little, and a sorted list changes
only where the code does).  Run by hand after changes that
rename or add much code; a stale list costs only speed, never correctness:
names that no longer exist are not linked anywhere special.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import startup_bench  # noqa: E402

ROOT = os.path.dirname(HERE)
# A name the linker script can name as an input section.
NAME = re.compile(r"^[A-Za-z_.$][A-Za-z0-9_.$]*$")


def programs(inst):
    """The file names of every program of the installation."""
    names = set()
    for d in ("bin", "vyk/bin", "vyk-as/bin"):
        for p in glob.glob(os.path.join(inst, d, "*")):
            if os.path.isfile(p) and os.access(p, os.X_OK):
                names.add(os.path.basename(p))
    return names


def jobs(inst, work):
    vyk = os.path.join(inst, "vyk")
    objs, link = startup_bench.inputs(work, vyk)
    out = [argv for _, argv in startup_bench.program_jobs(inst, work, objs, link)]
    out.append([os.path.join(vyk, "bin", "drover"), "--chip=16A87", os.path.join(work, "q.c")])
    out.append([os.path.join(inst, "bin", "kv8-cc"), "-mcpu=16A87", "-std=c90", os.path.join(work, "q.c"),
                "-o", os.path.join(work, "qk.elf")])
    return out


def functions(path, names, found):
    """Adds to found[program] the functions of the program's image that ran,
    in the order the callgrind file first names them."""
    objects, fns, image = {}, {}, None
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r"(c?ob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                if m.group(3):
                    objects[m.group(2)] = m.group(3)
                if m.group(1) == "ob":
                    base = os.path.basename(objects.get(m.group(2), ""))
                    image = base if base in names else None
                continue
            m = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                if m.group(3):
                    fns[m.group(2)] = m.group(3).split("'")[0]
                if m.group(1) == "fn" and image:
                    name = fns[m.group(2)]
                    if NAME.match(name):
                        seen, order = found.setdefault(image, (set(), []))
                        if name not in seen:
                            seen.add(name)
                            order.append(name)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    found = {}
    for inst in (os.path.abspath(a) for a in sys.argv[1:]):
        names = programs(inst)
        with tempfile.TemporaryDirectory() as work:
            startup_bench.build(work)
            cg = os.path.join(work, "cg")
            os.mkdir(cg)
            for i, argv in enumerate(jobs(inst, work)):
                subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes", "--demangle=no",
                                "--callgrind-out-file=" + os.path.join(cg, "%d.%%p" % i)] + argv,
                               cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for path in sorted(glob.glob(os.path.join(cg, "*")),
                               key=lambda p: [int(x) for x in os.path.basename(p).split(".")]):
                functions(path, names, found)
    out = os.path.join(ROOT, "cmake", "order")
    os.makedirs(out, exist_ok=True)
    for image, (_, order) in sorted(found.items()):
        with open(os.path.join(out, image + ".txt"), "w") as f:
            f.write("# Functions %s runs on small jobs (bench/hotorder.py).\n" % image)
            f.write("".join(n + "\n" for n in sorted(order)))
        print("%-10s %5d functions" % (image, len(order)))


if __name__ == "__main__":
    main()
