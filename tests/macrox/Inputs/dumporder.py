#!/usr/bin/env python3
"""Differential test of the macro table's order: a model of the 8192 chains
(hash = character sum plus length; a new name goes before the first record
of its chain with the same hash whose name is not less than it, else at the
chain's end; a redefinition keeps its record, #undef removes it) against
the order of macrox -dM.

Usage: dumporder.py MACROX WORKDIR"""
import os
import random
import subprocess
import sys


def main():
    macrox, work = sys.argv[1], sys.argv[2]
    rnd = random.Random(22)
    # Names built to collide: permutations of the same letters share a hash,
    # and long names wrap around the 8192 chains.
    pool = []
    for _ in range(600):
        letters = rnd.choice(["abc", "xyz_", "QQQ", "mn0", "ab"])
        name = "".join(rnd.sample(letters, len(letters))) + rnd.choice(["", "1", "2", "_x", "x9"])
        if name[0].isdigit():
            name = "_" + name
        pool.append(name)
    pool += ["L" * rnd.randint(60, 120) + str(i) for i in range(40)]
    chains = [[] for _ in range(8192)]

    def hsh(n):
        return (sum(map(ord, n)) + len(n)) & 0xFFFFFFFF

    def find(n):
        for c in chains:
            for i, (h, m) in enumerate(c):
                if m == n:
                    return c, i
        return None, None

    lines = []
    for _ in range(1500):
        n = rnd.choice(pool)
        if rnd.random() < 0.2:
            lines.append("#undef %s\n" % n)
            c, i = find(n)
            if c is not None:
                del c[i]
            continue
        lines.append("#define %s %d\n" % (n, rnd.randint(0, 9)))
        c, i = find(n)
        if c is not None:
            continue
        h = hsh(n)
        c = chains[h % 8192]
        at = len(c)
        for j, (hh, m) in enumerate(c):
            if hh == h and not (m < n):
                at = j
                break
        c.insert(at, (h, n))
    src = os.path.join(work, "order.c")
    with open(src, "w") as f:
        f.writelines(lines)
    out = subprocess.run([macrox, "-N255", "-W9", "-U__STDC__", "-U__DATE__", "-U__TIME__", "-dM", src],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    got = [l.split()[1] for l in out.splitlines()]
    want = [n for c in chains for (_, n) in c]
    if got != want:
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                print("first difference at %d: macrox %s, model %s" % (i, g, w))
                break
        print("macrox %d names, model %d" % (len(got), len(want)))
        return 1
    print("order of %d names agrees" % len(got))
    return 0


if __name__ == "__main__":
    sys.exit(main())
