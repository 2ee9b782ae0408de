#!/usr/bin/env python3
"""Benchmark of fettle beside srec_cat, in one run, with ratios.

Usage: bench/fettle_merge.py [path/to/fettle] [runs] [big MB]

Jobs (inputs generated here, Intel HEX of 16-byte records):
  merge  image A (0 .. FFFFFh) and B (100000h .. 1FFFFFh), each with a 4 KB
         hole every 64 KB, fill 0 .. 1FFFFFh with FFh, store a CRC-32
         (reflected, all-ones seed) at 200000h, write the hex and the log
         (srec_cat: the same merge, fill and CRC-32, no log);
  copy   one image of 32 MB read and written again, and the same with a
         CRC-32 over it: the difference is the CRC's own cost, given in MB/s
         for both tools;
  big    two images of 16 MB each merged into one output: time and peak
         memory (the child's maximum resident set) of both tools.
Each job's best and median wall times and fettle's share of srec_cat's best
time are printed, and the best CPU times (user + system) with their ratio.
Not part of the test run; the figures go into docs/BENCHMARKS.md.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def hex_image(path, base, size, seed):
    lines = []
    upper = -1
    x = seed
    for off in range(0, size, 16):
        addr = base + off
        if (off % 0x10000) >= 0xF000:  # leave a 4 KB hole in every 64 KB
            continue
        if addr >> 16 != upper:
            upper = addr >> 16
            rec = [2, 0, 0, 4, upper >> 8, upper & 255]
            lines.append(":" + "".join("%02X" % b for b in rec) + "%02X" % (-sum(rec) & 255))
        data = []
        for _ in range(16):
            x = (x * 1103515245 + 12345) & 0x7FFFFFFF
            data.append((x >> 16) & 255)
        rec = [16, (addr >> 8) & 255, addr & 255, 0] + data
        lines.append(":" + "".join("%02X" % b for b in rec) + "%02X" % (-sum(rec) & 255))
    lines.append(":00000001FF")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def fast_hex_image(path, base, size, seed):
    """A dense image of random bytes, quickly written (no holes)."""
    rnd = random.Random(seed)
    data = rnd.randbytes(size)
    out = []
    upper = -1
    for off in range(0, size, 16):
        addr = base + off
        if addr >> 16 != upper:
            upper = addr >> 16
            rec = bytes([2, 0, 0, 4, upper >> 8, upper & 255])
            out.append(":" + rec.hex().upper() + "%02X" % (-sum(rec) & 255))
        rec = bytes([16, (addr >> 8) & 255, addr & 255, 0]) + data[off:off + 16]
        out.append(":" + rec.hex().upper() + "%02X" % (-sum(rec) & 255))
    out.append(":00000001FF")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def run_once(cmd):
    """Wall time, CPU time (user + system) and peak resident memory (KB) of
    one run.  The memory is read by /usr/bin/time where it exists: a child
    forked from this (large) process would report this process's peak."""
    memfile = None
    if os.path.exists("/usr/bin/time"):
        fd, memfile = tempfile.mkstemp()
        os.close(fd)
        cmd = ["/usr/bin/time", "-f", "%M", "-o", memfile] + cmd
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t0
    if status != 0:
        sys.exit("failed (%d): %s" % (status, " ".join(cmd)))
    kb = usage.ru_maxrss
    if memfile:
        with open(memfile) as f:
            kb = int(f.read().split()[-1])
        os.remove(memfile)
    return dt, usage.ru_utime + usage.ru_stime, kb


def timed(cmd, runs):
    """Best and median wall time, best CPU time, peak memory."""
    times, cpus, rss = [], [], 0
    for _ in range(runs):
        dt, cpu, kb = run_once(cmd)
        times.append(dt)
        cpus.append(cpu)
        rss = max(rss, kb)
    return min(times), statistics.median(times), rss, min(cpus)


def report(name, f, s):
    # Beside the wall times, the best CPU times (user + system) and their
    # ratio: on a loaded host they vary less than the wall times.
    print("%-32s fettle best %.3f s median %.3f s | srec_cat best %.3f s median %.3f s | ratio %.2f"
          " | CPU %.3f s / %.3f s, ratio %.2f"
          % (name, f[0], f[1], s[0], s[1], f[0] / s[0], f[3], s[3], f[3] / max(s[3], 1e-6)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    fettle = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "build", "install", "kv8-2.31", "vyk", "bin", "fettle")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    big = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    if not shutil.which("srec_cat"):
        sys.exit("srec_cat is needed for the comparison")
    with tempfile.TemporaryDirectory() as tmp:
        j = lambda n: os.path.join(tmp, n)  # noqa: E731
        a, b = j("a.hex"), j("b.hex")
        hex_image(a, 0x000000, 0x100000, 1)
        hex_image(b, 0x100000, 0x100000, 2)
        cmd = [fettle, a, b, "-FILL=w1:0xFF@0:0x1FFFFF",
               "-ck=0-1FFFFF@200000w4g-5p04C11DB7+FFFFFFFF", "-O" + j("out.hex"),
               "-logfile=" + j("out.hxl")]
        scmd = ["srec_cat", "(", a, "-intel", b, "-intel", ")", "-fill", "0xFF", "0", "0x200000",
                "-crc32-little-endian", "0x200000", "-o", j("s.hex"), "-intel"]
        print("%d runs each; inputs generated in %s" % (runs, tmp))
        report("merge 2 x 1 MB + fill + CRC-32", timed(cmd, runs), timed(scmd, runs))

        size = 2 * big * 0x100000
        c = j("c.hex")
        fast_hex_image(c, 0, size, 3)
        end = "%X" % (size - 1)
        plain = [fettle, c, "-O" + j("c.out")]
        crc = plain + ["-ck=0-%s@%Xw4g-5p04C11DB7+FFFFFFFF" % (end, size)]
        splain = ["srec_cat", c, "-intel", "-o", j("sc.out"), "-intel"]
        scrc = ["srec_cat", c, "-intel", "-crc32-little-endian", "0x%X" % size, "-o", j("sc.out"),
                "-intel"]
        fp, fc = timed(plain, runs), timed(crc, runs)
        sp, sc = timed(splain, runs), timed(scrc, runs)
        report("copy %d MB" % (2 * big), fp, sp)
        report("copy %d MB + CRC-32" % (2 * big), fc, sc)
        mb = size / 1e6
        # CPU times: the difference of two wall times is lost in a loaded
        # machine's noise.
        fcost, scost = max(fc[3] - fp[3], 1e-3), max(sc[3] - sp[3], 1e-3)
        print("%-32s fettle %.3f s (%.0f MB/s) | srec_cat %.3f s (%.0f MB/s) | srec_cat / fettle %.1f"
              % ("CRC-32 over %d MB (CPU, difference)" % (2 * big), fcost, mb / fcost, scost,
                 mb / scost, scost / fcost))
        os.remove(c)

        x, y = j("x.hex"), j("y.hex")
        fast_hex_image(x, 0, big * 0x100000, 4)
        fast_hex_image(y, big * 0x100000, big * 0x100000, 5)
        f = timed([fettle, x, y, "-O" + j("xy.hex")], runs)
        s = timed(["srec_cat", x, "-intel", y, "-intel", "-o", j("sxy.hex"), "-intel"], runs)
        report("merge 2 x %d MB" % big, f, s)
        image_kb = 2 * big * 1024
        print("%-32s fettle %d KB (%.2f x the image) | srec_cat %d KB (%.2f x the image)"
              % ("peak memory, merge 2 x %d MB" % big, f[2], f[2] / image_kb, s[2], s[2] / image_kb))


if __name__ == "__main__":
    main()
