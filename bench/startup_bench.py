#!/usr/bin/env python3
"""Start-up benchmark: every installed program on a trivial job against a
trivial C++ program built the same way (and each pass of a C build on a
one-function unit) (the programs' compiler, -O2 -g and
the programs' link options: the C++ runtime linked in, --as-needed), side
by side in one run.

    python3 bench/startup_bench.py [INSTALL_DIR] [ROUNDS] [BEFORE_INSTALL_DIR]

INSTALL_DIR defaults to build/install/kv8-2.31, ROUNDS to 300.  The jobs
run in turn, round after round, through a small C timer (bench/startup/
spawnt.c, compiled here) that starts each one with posix_spawn and takes its
wall time, its CPU time (user + system, from wait4) and its minor page
faults; the medians and the ratios to the trivial C++ program are printed.  CPU time is the steadier
figure on a loaded machine; the instructions each job runs (bench/icount.py:
perf's counter, or callgrind where the host has no counter; a job of several
processes is also shown per process) do not depend on the load at all.  A trivial C program and a C++ one linked
against the shared C++ runtime are shown for reference, and the trivial
C++ program writing one small file through a temporary renamed over the
target, as every program writes its output: the jobs that replace an
output file (dump, fettle, romform, binder) pay that file-system work too,
so romform is also run with its output to /dev/null.  The wrappers (kv8-cc,
kv8, kv8-ar) start a child, so each is also run in a copy of the
installation whose child is the trivial C++ program: that job less one
trivial program is the wrapper's own process, shown as "own" beside the
whole job.  With BEFORE_INSTALL_DIR (a copy of an earlier installation) the
wrappers' jobs with the trivial child also run for that installation, in the
same rounds, so the wrappers' own processes before and now are side by side
in one run.  Not part of the test run; the figures go into
docs/BENCHMARKS.md.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from binder_bench import obj  # noqa: E402  (the linker benchmark's objects)
import icount  # noqa: E402

CPP = """#include <cstdio>
#include <string>
int main(int argc, char **argv) {
  std::string s(argv[0]);
  std::printf("%zu %d\\n", s.size(), argc);
  return 0;
}
"""
# The same trivial program writing one small file the way the programs
# write theirs: a temporary beside the target, then swapped with the file it
# replaces, which is removed (renamed to the name when there is none).
CPP_WRITE = """#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
int main(int argc, char **argv) {
  if (argc < 2) return 2;
  std::string t = std::string(argv[1]) + ".XXXXXX";
  int fd = mkstemp(&t[0]);
  if (fd < 0) return 1;
  mode_t m = umask(0);
  umask(m);
  fchmod(fd, 0666 & ~m);
  FILE *f = fdopen(fd, "w");
  std::fprintf(f, ":00000001FF\\n");
  if (std::fclose(f) != 0) return 1;
  if (renameat2(AT_FDCWD, t.c_str(), AT_FDCWD, argv[1], RENAME_EXCHANGE) == 0) return unlink(t.c_str()) != 0;
  return std::rename(t.c_str(), argv[1]) != 0;
}
"""
# The same again renaming the temporary over the file it replaces, as the
# programs did before: on some file systems (ext4 with its default options)
# the rename starts writing the new file's data out in the calling process.
CPP_RENAME = CPP_WRITE.replace(
    "  if (renameat2(AT_FDCWD, t.c_str(), AT_FDCWD, argv[1], RENAME_EXCHANGE) == 0) return unlink(t.c_str()) != 0;\n", "")
# The same trivial program starting the trivial program and waiting for it:
# what any process pays for starting a child, beside the wrappers' own.
CPP_SPAWN = """#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <string>
extern char **environ;
int main(int argc, char **argv) {
  if (argc < 2) return 2;
  std::string s(argv[0]);
  char *args[] = {argv[1], nullptr};
  pid_t pid;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0) return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::printf("%zu %d\\n", s.size(), status);
  return 0;
}
"""
C = """#include <stdio.h>
int main(int argc, char **argv) { printf("%s %d\\n", argv[0], argc); return 0; }
"""
LINK = ["-static-libstdc++", "-static-libgcc", "-Wl,--as-needed", "-Wl,-z,pack-relative-relocs"]


def build(work):
    cxx = shutil.which("c++") or "g++"
    cc = shutil.which("cc") or "gcc"
    for name, text in (("triv.cpp", CPP), ("triv.c", C), ("trivw.cpp", CPP_WRITE), ("trivr.cpp", CPP_RENAME),
                       ("trivs.cpp", CPP_SPAWN)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    subprocess.run([cc, "-O2", "-o", os.path.join(work, "spawnt"),
                    os.path.join(HERE, "startup", "spawnt.c")], check=True)
    subprocess.run([cxx, "-O2", "-g", "-o", os.path.join(work, "cpp_same")]
                   + [os.path.join(work, "triv.cpp")] + LINK, check=True)
    subprocess.run([cxx, "-O2", "-g", "-o", os.path.join(work, "cpp_write")]
                   + [os.path.join(work, "trivw.cpp")] + LINK, check=True)
    subprocess.run([cxx, "-O2", "-g", "-o", os.path.join(work, "cpp_rename")]
                   + [os.path.join(work, "trivr.cpp")] + LINK, check=True)
    subprocess.run([cxx, "-O2", "-g", "-o", os.path.join(work, "cpp_spawn")]
                   + [os.path.join(work, "trivs.cpp")] + LINK, check=True)
    subprocess.run([cxx, "-O2", "-g", "-o", os.path.join(work, "cpp_shared"),
                    os.path.join(work, "triv.cpp")], check=True)
    subprocess.run([cc, "-O2", "-o", os.path.join(work, "c_plain"), os.path.join(work, "triv.c")],
                   check=True)


C_UNIT = "int a;\nint main(void) { a = 3; return a; }\n"
# The smallest program the code generator takes (it compiles whole programs,
# so an empty unit is an error).
C_MIN = "int main(void) { return 0; }\n"


def inputs(work, vyk):
    """Tiny inputs: two linked objects, their absolute object, a library, a hex
    file, and a one-function C unit with its preprocessed text, parse tree
    and assembly (made here by the passes themselves)."""
    for i in range(2):
        with open(os.path.join(work, "o%d.obj" % i), "wb") as f:
            f.write(obj(i, 2))
    objs = [os.path.join(work, "o%d.obj" % i) for i in range(2)]
    link = [os.path.join(vyk, "bin", "binder"), "-ACODE=0-FFFFh", "-Pdata=1000h",
            "-O" + os.path.join(work, "l.obj")] + objs
    subprocess.run(link, check=True, cwd=work, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(vyk, "bin", "shelver"), "r", os.path.join(work, "t.lib")] + objs,
                   check=True, cwd=work, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "t.hex"), "w") as f:
        f.write(":0400000001020304F2\n:00000001FF\n")
    with open(os.path.join(work, "q.c"), "w") as f:
        f.write(C_UNIT)
    for argv in c_passes(work, vyk):
        subprocess.run(argv, check=True, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "m.c"), "w") as f:
        f.write(C_MIN)
    for argv in c_passes(work, vyk, "m")[:2]:
        subprocess.run(argv, check=True, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    open(os.path.join(work, "e.as"), "w").close()
    return objs, link


def c_passes(work, vyk, unit="q"):
    """The passes of a C build on the one-function unit (or another unit's
    files named `unit`.c, `unit`.pre and so on), one trivial job each."""
    b = os.path.join(vyk, "bin")
    w = lambda name: os.path.join(work, name)  # noqa: E731
    # The device's configuration data, as a build gives it (without it the
    # parser and the merger say so, which reads the message catalogue).
    cfg = "--cfgdata=" + os.path.join(vyk, "dat", "cfgdata", "vyk16a87.cfgdata")
    return [
        [os.path.join(b, "macrox"), w(unit + ".c"), w(unit + ".pre")],
        [os.path.join(b, "syntan"), cfg, w(unit + ".pre"), w(unit + ".syntan")],
        [os.path.join(b, "gencode"), "-PVYKVYK16A87", "-C", os.path.join(vyk, "dat", "ini", "vyk16a87.ini"),
         "-PMS1:data:0@COMMON=070h-07Fh", "-A", w(unit + ".as"), w(unit + ".syntan")],
        [os.path.join(b, "mnemo"), "-mcpu=VYK16A87", "-o", w(unit + ".obj"), w(unit + ".as")],
        [os.path.join(b, "weaver"), cfg, "-o" + w(unit + ".w"), w(unit + ".syntan"), w(unit + ".pre")],
    ]


# The wrappers' jobs whose child is replaced by the trivial program: (label,
# the whole job's label, the child's path in the installation, the argv
# relative to the installation).
WRAPPERS = [
    ("kv8-cc --version, child trivial", "kv8-cc --version", "vyk/bin/kv8", ["bin/kv8-cc", "--version"]),
    ("kv8 --ver, child trivial", "kv8 --ver (two processes)", "vyk/bin/drover", ["vyk/bin/kv8", "--ver"]),
    ("kv8-ar t t.lib, child trivial", "kv8-ar t t.lib (two processes)", "vyk/bin/shelver",
     ["bin/kv8-ar", "t", None]),
]


def program_jobs(inst, work, objs, link):
    """Every installed program on its trivial job: (label, argv) pairs, run in
    `work`, where `inputs` has made the files.  The code-layout generator
    (bench/hotorder.py) runs the same jobs."""
    vyk = os.path.join(inst, "vyk")
    b = os.path.join(vyk, "bin")
    w = lambda name: os.path.join(work, name)  # noqa: E731
    return [
        ("dump x.obj", [os.path.join(b, "dump"), "-O" + w("d.txt"), objs[0]]),
        # A program's first message: the catalogue is consulted.
        ("dump (missing input, message)", [os.path.join(b, "dump"), "-O" + w("d.txt"), w("none.obj")]),
        ("shelver m t.lib", [os.path.join(b, "shelver"), "m", w("t.lib")]),
        ("fettle t.hex", [os.path.join(b, "fettle"), w("t.hex"), "-O" + w("f.hex")]),
        ("romform l.obj", [os.path.join(b, "romform"), "-I", w("l.obj"), w("r.hex")]),
        ("romform l.obj > /dev/null", [os.path.join(b, "romform"), "-I", w("l.obj"), "/dev/null"]),
        ("drover --chipinfo", [os.path.join(b, "drover"), "--chipinfo"]),
        ("binder 2 objects", link),
        ("merrow (usage)", [os.path.join(b, "merrow")]),
        ("macrox q.c", c_passes(work, vyk)[0]),
        ("syntan q.pre", c_passes(work, vyk)[1]),
        ("gencode q.syntan", c_passes(work, vyk)[2]),
        ("mnemo q.as", c_passes(work, vyk)[3]),
        ("gencode m.syntan (main only)", c_passes(work, vyk, "m")[2]),
        ("mnemo e.as (empty source)", c_passes(work, vyk, "e")[3]),
        ("weaver q.syntan", c_passes(work, vyk)[4]),
        ("kv8 --ver (two processes)", [os.path.join(b, "kv8"), "--ver"]),
        ("kv8-ar t t.lib (two processes)", [os.path.join(inst, "bin", "kv8-ar"), "t", w("t.lib")]),
        ("kv8-cc --version", [os.path.join(inst, "bin", "kv8-cc"), "--version"]),
        ("vyk-as --version", [os.path.join(inst, "vyk-as", "bin", "vyk-as"), "--version"]),
    ]


def stub_installation(inst, work, child, tag=""):
    """A copy of the installation (hard links where the file system allows)
    whose program `child` is the trivial C++ program."""
    name = child.replace("/", "_")
    copy = os.path.join(work, "inst_" + tag + name)

    def link(src, dst):
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)
    shutil.copytree(inst, copy, symlinks=True, copy_function=link)
    target = os.path.join(copy, child)
    os.remove(target)
    shutil.copy2(os.path.join(work, "cpp_same"), target)
    return copy


def main():
    inst = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/install/kv8-2.31")
    rounds = sys.argv[2] if len(sys.argv) > 2 else "300"
    before = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    vyk = os.path.join(inst, "vyk")
    with tempfile.TemporaryDirectory() as work:
        build(work)
        objs, link = inputs(work, vyk)
        w = lambda name: os.path.join(work, name)  # noqa: E731
        jobs = [
            ("trivial C++ (same build)", [w("cpp_same")]),
            ("trivial C++ (shared runtime)", [w("cpp_shared")]),
            ("trivial C", [w("c_plain")]),
            ("trivial C++ writing a file", [w("cpp_write"), w("w.hex")]),
            ("trivial C++ renaming over a file", [w("cpp_rename"), w("rn.hex")]),
            ("trivial C++ starting trivial C++", [w("cpp_spawn"), w("cpp_same")]),
        ] + program_jobs(inst, work, objs, link)
        for label, _, child, argv in WRAPPERS:
            for tag, tree in (("", inst), ("before ", before)):
                if tree:
                    copy = stub_installation(tree, work, child, tag.strip())
                    jobs.append((tag + label, [os.path.join(copy, argv[0])] + [a if a else w("t.lib") for a in argv[1:]]))
        with open(w("jobs.txt"), "w") as f:
            for _, argv in jobs:
                f.write("\t".join(argv) + "\n")
        out = subprocess.run([w("spawnt"), rounds, w("jobs.txt")], check=True, cwd=work,
                             capture_output=True, text=True).stdout.split("\n")
        rows = [tuple(float(x) for x in line.split()) for line in out if line.strip()]
        base_wall, base_cpu, _ = rows[0]
        counts = [icount.count(argv, cwd=work) for _, argv in jobs]
        base_ins = sum(n for _, n in counts[0]) if counts[0] else 0
        print("%-30s %10s %10s %8s %8s %7s %12s %8s" % ("job (median of %s)" % rounds, "wall ms", "cpu ms",
                                                     "wall x", "cpu x", "faults", "instructions", "ins x"))
        for (label, _), (wall, cpu, faults), procs in zip(jobs, rows, counts):
            ins = sum(n for _, n in procs)
            print("%-30s %10.3f %10.3f %8.2f %8.2f %7d %12s %8s" % (
                label, wall / 1000, cpu / 1000, wall / base_wall, cpu / base_cpu, faults,
                "{:,}".format(ins) if procs else "-",
                "%.2f" % (ins / base_ins) if procs and base_ins else "-"))
            if len(procs) > 1:
                for name, n in procs:
                    print("%-30s %10s %10s %8s %8s %7s %12s" % ("  process " + name, "", "", "", "", "",
                                                                "{:,}".format(n)))
        # Each wrapper's own process: its job with the trivial child, less one
        # trivial program.
        by_label = dict(zip([label for label, _ in jobs], zip(rows, counts)))
        print("%-30s %10s %10s %8s %8s %7s %12s %8s" % ("wrapper's own process", "", "cpu ms", "",
                                                     "cpu x", "faults", "instructions", "ins x"))
        base_faults = rows[0][2]
        (_, cpu, faults), procs = by_label["trivial C++ starting trivial C++"]
        print("%-30s %10s %10.3f %8s %8.2f %7d %12s" % (
            "trivial C++ starting one", "", (cpu - base_cpu) / 1000, "", (cpu - base_cpu) / base_cpu,
            faults - base_faults, "{:,}".format(procs[0][1]) if procs else "-"))
        for label, whole, _, _ in WRAPPERS:
            if before:
                (_, cpu, faults), procs = by_label["before " + label]
                own = procs[0][1] if procs else 0
                print("%-30s %10s %10.3f %8s %8.2f %7d %12s %8s" % (
                    "before: " + whole.split(" (")[0], "", (cpu - base_cpu) / 1000, "", (cpu - base_cpu) / base_cpu,
                    faults - base_faults, "{:,}".format(own) if procs else "-",
                    "%.2f" % (own / base_ins) if procs and base_ins else "-"))
            (_, cpu, faults), procs = by_label[label]
            (_, whole_cpu, _), _ = by_label[whole]
            own = procs[0][1] if procs else 0
            print("%-30s %10s %10.3f %8s %8.2f %7d %12s %8s" % (
                whole.split(" (")[0], "", (cpu - base_cpu) / 1000, "", (cpu - base_cpu) / base_cpu,
                faults - base_faults, "{:,}".format(own) if procs else "-",
                "%.2f" % (own / base_ins) if procs and base_ins else "-"))
            print("%-30s %10s %10.3f %8s %8.2f" % ("  whole job", "", whole_cpu / 1000, "", whole_cpu / base_cpu))
        print("instructions counted by: %s" % (icount.method() or "nothing (no perf counter, no valgrind)"))


if __name__ == "__main__":
    main()
