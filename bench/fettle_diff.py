#!/usr/bin/env python3
"""Differential check of fettle in two installations on random jobs: the hex
output, the log, the standard output and error and the exit status of each
job must be the same byte for byte.

    python3 bench/fettle_diff.py OLD_INSTALL NEW_INSTALL [jobs] [seed]

Each INSTALL is an installation tree such as build/install/kv8-2.31.  A job
is one to three generated Intel HEX inputs (records of 1 to 255 bytes, runs
across 64 KB boundaries and block edges, near the top of the address space,
overlapping inputs with equal or conflicting data, forced inputs, input
ranges and shifts, now and then a damaged record) with random options
(masks, fills, breaks, formats and record lengths, serials, checksums,
-SIZE, a log).  Prints each job that differs and ends with status 1 if any
did.  Not part of the test run.
"""
import os
import random
import subprocess
import sys
import tempfile


def record(rtype, addr, data):
    rec = [len(data), (addr >> 8) & 255, addr & 255, rtype] + list(data)
    return ":" + "".join("%02X" % b for b in rec) + "%02X" % (-sum(rec) & 255)


def hex_text(rnd, pieces, damage):
    lines = []
    for base, data in pieces:
        upper = -1
        off = 0
        while off < len(data):
            addr = base + off
            if addr >> 16 != upper:
                upper = addr >> 16
                lines.append(record(4, 0, [upper >> 8, upper & 255]))
            n = rnd.choice([1, 3, 16, 16, 16, 32, 64, 255])
            n = min(n, len(data) - off, 0x10000 - (addr & 0xFFFF))
            lines.append(record(0, addr & 0xFFFF, data[off:off + n]))
            off += n
    if damage and lines:
        i = rnd.randrange(len(lines))
        line = lines[i]
        kind = rnd.randrange(3)
        if kind == 0:
            line = line[:-2] + ("00" if line[-2:] != "00" else "01")
        elif kind == 1:
            line = line[:len(line) // 2]
        else:
            j = rnd.randrange(1, len(line))
            line = line[:j] + "G" + line[j + 1:]
        lines[i] = line
    lines.append(":00000001FF")
    return "\n".join(lines) + "\n"


def make_job(rnd, work, k):
    bases = [0, 0x3FC0, 0xFFF0, 0x1FFE0, 0x123456, 0xFFFFFF00, 0x7FFF8]
    args = []
    shared = [rnd.randrange(256) for _ in range(600)]
    for i in range(rnd.choice([1, 1, 2, 3])):
        pieces = []
        for _ in range(rnd.randrange(1, 4)):
            base = rnd.choice(bases) + rnd.randrange(0, 200)
            base = min(base, 0xFFFFFFFF - 700)
            n = rnd.randrange(1, 600)
            if rnd.random() < 0.5:
                data = shared[:n]  # equal data where inputs overlap
                base = bases[0] if rnd.random() < 0.5 else base
            else:
                base += i * 0x800  # apart from the other inputs' most of the time
                data = [rnd.randrange(256) for _ in range(n)]
            pieces.append((base, data))
        name = os.path.join(work, "in%d_%d.hex" % (k, i))
        with open(name, "w") as f:
            f.write(hex_text(rnd, pieces, rnd.random() < 0.08))
        arg = name
        if rnd.random() < 0.2:
            arg = "r%X-%Xs%X," % (rnd.randrange(0, 0x100), rnd.randrange(0x100, 0x20000),
                                   rnd.randrange(0, 0x300)) + arg
        if rnd.random() < 0.3:
            arg = "+" + arg
        args.append(arg)
    if rnd.random() < 0.3:
        args.append("-MASK=%02X@%X-%X" % (rnd.randrange(256), rnd.randrange(0, 0x100),
                                          rnd.randrange(0x100, 0x20000)))
    if rnd.random() < 0.3:
        args.append("-BREAK=" + ",".join("%X" % rnd.randrange(0, 0x20000)
                                         for _ in range(rnd.randrange(1, 5))))
    if rnd.random() < 0.5:
        fmt = rnd.choice(["INHX32", "INHX032", "INHX8M"])
        args.append("-FORMAT=%s,%d" % (fmt, rnd.choice([1, 5, 8, 16, 31, 64, 128, 0])))
    if rnd.random() < 0.3:
        s = rnd.randrange(0, 0x1000)
        w = rnd.choice([1, 2])
        args.append("-FILL=w%d:0x%X@0x%X:0x%X%s" % (w, rnd.randrange(256 ** w), s,
                                                    s + rnd.randrange(1, 0x3000),
                                                    rnd.choice(["", ",data"])))
    if rnd.random() < 0.2:
        args.append("-SERIAL=%X@%X" % (rnd.randrange(65536), rnd.randrange(0, 0x400)))
    if rnd.random() < 0.2:
        args.append("-ck=0-FFF@%Xw4g-5p04C11DB7+FFFFFFFF" % rnd.randrange(0x20000, 0x30000))
    if rnd.random() < 0.3:
        args.append("-SIZE")
    out = os.path.join(work, "out%d.hex" % k)
    log = os.path.join(work, "out%d.hxl" % k)
    args.append("-O" + out)
    if rnd.random() < 0.4:
        args.append("-logfile=" + log)
    return args, [out, log]


def run(fettle, args, files):
    for f in files:
        if os.path.exists(f):
            os.remove(f)
    p = subprocess.run([fettle] + args, capture_output=True)
    got = [p.returncode, p.stdout, p.stderr]
    for f in files:
        got.append(open(f, "rb").read() if os.path.exists(f) else None)
    return got


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    old = os.path.join(sys.argv[1], "vyk", "bin", "fettle")
    new = os.path.join(sys.argv[2], "vyk", "bin", "fettle")
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    rnd = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    bad = 0
    statuses = {}
    with tempfile.TemporaryDirectory() as work:
        for k in range(count):
            args, files = make_job(rnd, work, k)
            a = run(old, args, files)
            b = run(new, args, files)
            statuses[a[0]] = statuses.get(a[0], 0) + 1
            if a != b:
                bad += 1
                print("differs:", " ".join(args))
    print("%d jobs, %d differ; exit statuses %s" % (count, bad, statuses))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
