#!/usr/bin/env python3
"""Benchmark of fettle: merge two 1 MB Intel HEX images, fill the gaps and
store a CRC, as the driver does at the end of a build (but larger).

Usage: bench/fettle_merge.py [path/to/fettle] [runs]

The inputs are generated here: image A covers 0 .. FFFFFh and image B
100000h .. 1FFFFFh, each with a 4 KB hole every 64 KB, written as 16-byte
records.  Each run merges them, fills 0 .. 1FFFFFh with FFh, stores a
CRC-32 (reflected, all-ones seed) over the whole range at 200000h, and
writes the hex output and the log.  The best and median wall times are
printed; when srec_cat is installed the same job is timed with it too.
"""
import os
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


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    fettle = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "build", "install", "kv8-2.31", "vyk", "bin", "fettle")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.hex"), os.path.join(tmp, "b.hex")
        hex_image(a, 0x000000, 0x100000, 1)
        hex_image(b, 0x100000, 0x100000, 2)
        out, log = os.path.join(tmp, "out.hex"), os.path.join(tmp, "out.hxl")
        cmd = [fettle, a, b, "-FILL=w1:0xFF@0:0x1FFFFF",
               "-ck=0-1FFFFF@200000w4g-5p04C11DB7+FFFFFFFF", "-O" + out, "-logfile=" + log]
        best, median = timed(cmd, runs)
        print("fettle  merge 2 x 1 MB + fill + CRC-32: best %.3f s, median %.3f s (%d runs)"
              % (best, median, runs))
        print("        inputs %d + %d bytes of hex, output %d bytes, log %d bytes"
              % (os.path.getsize(a), os.path.getsize(b), os.path.getsize(out),
                 os.path.getsize(log)))
        if shutil.which("srec_cat"):
            scmd = ["srec_cat", "(", a, "-intel", b, "-intel", ")", "-fill", "0xFF", "0", "0x200000",
                    "-crc32-little-endian", "0x200000", "-o", os.path.join(tmp, "s.hex"), "-intel"]
            best, median = timed(scmd, runs)
            print("srec_cat same merge, fill and CRC-32:   best %.3f s, median %.3f s" % (best, median))


if __name__ == "__main__":
    main()
