#!/usr/bin/env python3
"""Checks fettle's CRCs (normal and reflected, 1 to 4 bytes wide, odd
polynomials and seeds) against a bit-at-a-time reference over 300 bytes.
Prints one line per case: "ok" or the two values."""
import os
import re
import subprocess
import sys


def reflect(v, bits):
    return int(format(v, "0%db" % bits)[::-1], 2)


def crc(data, bits, poly, seed, reflected):
    mask = (1 << bits) - 1
    r = seed & mask
    if reflected:
        rp = reflect(poly & mask, bits)
        for b in data:
            r ^= b
            for _ in range(8):
                r = (r >> 1) ^ rp if r & 1 else r >> 1
    else:
        top = 1 << (bits - 1)
        for b in data:
            r ^= b << (bits - 8)
            for _ in range(8):
                r = ((r << 1) ^ poly) if r & top else (r << 1)
            r &= mask
    return r


def main():
    fettle, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    data = bytes((i * 37 + 11) & 255 for i in range(300))
    lines = []
    for off in range(0, 300, 16):
        chunk = data[off:off + 16]
        rec = bytes([len(chunk), off >> 8, off & 255, 0]) + chunk
        lines.append(":" + rec.hex().upper() + "%02X" % (-sum(rec) & 255))
    lines.append(":00000001FF")
    hexfile = os.path.join(work, "crc.hex")
    with open(hexfile, "w") as f:
        f.write("\n".join(lines) + "\n")
    cases = [(1, 0x07, 0x00), (1, 0x31, 0xFF), (2, 0x1021, 0xFFFF), (2, 0x8005, 0x1234),
             (3, 0x864CFB, 0xB704CE), (3, 0x5D6DCB, 0xABCDEF), (4, 0x04C11DB7, 0xFFFFFFFF),
             (4, 0x1EDC6F41, 0x0BADF00D)]
    for width, poly, seed in cases:
        for reflected in (False, True):
            option = "-ck=0-12B@400w%dg%s5p%X+%X" % (width, "-" if reflected else "", poly, seed)
            log = os.path.join(work, "crc.log")
            subprocess.run([fettle, hexfile, option, "-O" + os.path.join(work, "crc.out"),
                            "-logfile=" + log], check=True, stdout=subprocess.DEVNULL)
            text = open(log).read()
            m = re.search(r"Checksum 0 : \(0h to 12Bh\) = 0x([0-9A-F]+)", text)
            got = m.group(1) if m else "none"
            want = crc(data, 8 * width, poly, seed, reflected)
            want = "".join("%02X" % ((want >> (8 * i)) & 255) for i in range(width))
            print("%s %s: %s" % (option, "ok" if got == want else "got " + got + " want", want))


if __name__ == "__main__":
    main()
