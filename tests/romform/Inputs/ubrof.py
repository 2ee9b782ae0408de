#!/usr/bin/env python3
"""Reads a UBROF file as romform writes it and prints one line per record.

The check register is recomputed here and compared with the two records
that carry it; the date bytes print as "DD MM YY" after being checked for
plausibility, so that the output does not depend on the day of the run.
"""
import datetime
import sys


def crc(reg, data):
    for b in data:
        for i in range(8):
            t = ((reg >> 15) & 1) ^ ((b >> i) & 1)
            reg = (reg << 1) & 0xFFFF
            if t:
                reg ^= 0x8005
    return reg


def main():
    d = open(sys.argv[1], "rb").read()
    # The module record (after the date and check records) gives the order.
    little = len(d) < 10 or d[9] == 3
    p = 0
    reg = 0
    out = []

    def val16(q):
        return d[q] | d[q + 1] << 8 if little else d[q] << 8 | d[q + 1]

    def addr32(q):
        v = d[q:q + 4]
        return int.from_bytes(v, "little" if little else "big")

    while p < len(d):
        t = d[p]
        if t == 0x4D:
            # The local date of the run (or of the day before, across midnight).
            dates = [datetime.date.today() - datetime.timedelta(days=k) for k in (0, 1)]
            assert any((x.day, x.month, (x.year - 1900) & 0xFF) == tuple(d[p + 1:p + 4])
                       for x in dates), "bad date %s" % d[p + 1:p + 4].hex()
            reg = crc(0, d[p:p + 4])
            out.append("date DD MM YY")
            p += 4
        elif t == 0x3F:
            reg = crc(reg, b"?")
            ok = val16(p + 1) == reg
            out.append("check %s" % ("ok" if ok else "BAD %04X != %04X" % (val16(p + 1), reg)))
            p += 3
            reg = 0
        elif t == 0x01:
            little = d[p + 2] == 3
            n = d[p + 7]
            name = d[p + 8:p + 8 + n].decode()
            reg = crc(reg, d[p:p + 8 + n])
            out.append("module order=%d %02X name=%s (%d)" % (d[p + 2], d[p + 3], name, n))
            p += 8 + n
        elif t == 0x4C:
            n = d[p + 8]
            name = d[p + 9:p + 9 + n].decode()
            ln = 9 + n + 3
            assert d[p + 9 + n:p + ln] == b"\0\0\0"
            reg = crc(reg, d[p:p + ln])
            out.append("symbol kind=%d class=%d value=%X name=%s | %s"
                       % (d[p + 1], val16(p + 2), addr32(p + 4), name, d[p:p + ln].hex(" ")))
            p += ln
        elif t == 0x51:
            reg = crc(reg, d[p:p + 6])
            out.append("address %X" % addr32(p + 2))
            p += 6
        elif t == 0x39:
            n = d[p + 1]
            reg = crc(reg, d[p:p + 2 + n])
            out.append("data %d: %s" % (n, d[p + 2:p + 2 + n].hex()))
            p += 2 + n
        elif t == 0x3D:
            reg = crc(reg, d[p:p + 7])
            ok = val16(p + 7) == reg
            out.append("end start=%X check %s" % (addr32(p + 3), "ok" if ok else "BAD"))
            p += 9
            out.append("trailer %02X" % d[p])
            p += 1
        else:
            out.append("UNKNOWN %02X" % t)
            break
    print("\n".join(out))


if __name__ == "__main__":
    main()
