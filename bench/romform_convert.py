#!/usr/bin/env python3
"""Benchmark of romform: convert an absolute object holding a 2 MB image.

Usage: bench/romform_convert.py [path/to/romform] [runs]

The object is generated here: IDENT, 8192 TEXT records of 256 bytes that
cover 0 .. 1FFFFFh (written in a shuffled order, as a linker may place
psects), a START record and END.  Each run converts it to Intel HEX with
linear address records (-I), to Motorola S-records (-M), to a binary image
(-B) and to UBROF (-UB); the best and median wall times of each are
printed.  When srec_cmp is installed the Intel HEX and S-record outputs are
checked against the binary image once.
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SIZE = 2 * 1024 * 1024
CHUNK = 256


def make_object(path):
    rnd = random.Random(1)
    ident = bytes([0, 1, 2, 3, 0, 1]) + b"VYK18F8722\0" + bytes([3, 11])
    out = [struct.pack("<HB", len(ident), 7) + ident]
    order = list(range(0, SIZE, CHUNK))
    rnd.shuffle(order)
    for addr in order:
        data = bytes(rnd.getrandbits(8) for _ in range(CHUNK))
        body = struct.pack("<I", addr) + b"text\0" + data
        out.append(struct.pack("<HB", len(body), 1) + body)
    start = struct.pack("<I", 0) + b"text\0"
    out.append(struct.pack("<HB", len(start), 5) + start)
    out.append(struct.pack("<HB", 2, 6) + b"\0\0")
    with open(path, "wb") as f:
        f.write(b"".join(out))


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    prog = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "build", "install", "kv8-2.31", "vyk", "bin", "romform")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as d:
        obj = os.path.join(d, "big.obj")
        make_object(obj)
        print("object: %.1f MB" % (os.path.getsize(obj) / 1e6))
        jobs = [("Intel HEX -I", ["-I"], "big.hex"), ("S-records -M", ["-M"], "big.s37"),
                ("binary -B", ["-B"], "big.bin"), ("UBROF -UB", ["-UB"], "big.ubr")]
        for name, opts, out in jobs:
            path = os.path.join(d, out)
            best, med = timed([prog] + opts + [obj, path], runs)
            print("%-14s best %.3f s  median %.3f s  output %.1f MB"
                  % (name, best, med, os.path.getsize(path) / 1e6))
        if shutil.which("srec_cmp"):
            for out, fmt in (("big.hex", "-intel"), ("big.s37", "-motorola")):
                subprocess.run(["srec_cmp", os.path.join(d, out), fmt,
                                os.path.join(d, "big.bin"), "-binary"], check=True,
                               stderr=subprocess.DEVNULL)
            print("srec_cmp: Intel HEX and S-records match the binary image")


if __name__ == "__main__":
    main()
