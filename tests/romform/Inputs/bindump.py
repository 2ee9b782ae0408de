#!/usr/bin/env python3
"""Prints a binary file as hexadecimal lines for FileCheck.

    bindump.py FILE [FROM [COUNT]] [--mask=OFF:LEN ...] [--words=OFF:COUNT]

Each line is the file offset (6 digits), a colon and up to 16 bytes.  Bytes
under a mask (a time stamp, a date) print as "..".  Runs of identical lines
print once followed by "*".  FROM and COUNT take Python integer syntax.
"""
import sys


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    masks = []
    for a in sys.argv[1:]:
        if a.startswith("--mask="):
            off, ln = a[7:].split(":")
            masks.append((int(off, 0), int(ln, 0)))
    data = open(args[0], "rb").read()
    start = int(args[1], 0) if len(args) > 1 else 0
    count = int(args[2], 0) if len(args) > 2 else len(data) - start
    print("size %d" % len(data))
    last = None
    starred = False
    for off in range(start, min(len(data), start + count), 16):
        cells = []
        for i in range(off, min(off + 16, start + count, len(data))):
            masked = any(m <= i < m + n for m, n in masks)
            cells.append(".." if masked else "%02x" % data[i])
        body = " ".join(cells)
        if body == last and off + 16 < start + count:
            if not starred:
                print("*")
                starred = True
            continue
        starred = False
        last = body
        print("%06x: %s" % (off, body))


if __name__ == "__main__":
    main()
