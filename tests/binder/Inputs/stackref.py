#!/usr/bin/env python3
"""Checks the linker's compiled-stack layout against a plain walk of every path.

    stackref.py BINDER WORKDIR [COUNT]

Makes COUNT random acyclic call graphs (fixed seeds; shared callees, one to
three roots), links each, and compares the block offsets (from the symbol
file), the stack size and the critical-path report (-Cc) with a reference
that walks every call path, as the layout rule is written.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkreports  # noqa: E402
from mkobj import write  # noqa: E402


class Node:
    def __init__(self, name, arg, size):
        self.name, self.arg, self.size = name, arg, size
        self.edges, self.offset, self.extent = [], 0, 0
        self.root, self.alloc, self.onpath, self.critical = -1, False, False, False


def reference(funcs, sizes, calls, roots):
    L = {f: Node(f, False, sizes[f][0]) for f in funcs}
    A = {f: Node(f, True, sizes[f][1]) for f in funcs}
    for f in funcs:
        A[f].edges.append(L[f])
    for a, b in calls:
        if A[b] not in L[a].edges:
            L[a].edges.append(A[b])

    def alloc(n, off, root):
        n.offset = max(n.offset, off)
        end = n.offset + n.size
        n.root, n.alloc, n.onpath = root, True, True
        if not n.edges:
            n.critical, n.onpath, n.extent = True, False, end
            return end
        largest, results = end, []
        for c in n.edges:
            r = alloc(c, end, root)
            results.append(r)
            largest = max(largest, r)
        n.extent = largest
        for c, r in zip(n.edges, results):
            if c.critical and c.offset == end and r == largest:
                n.critical = True
        n.onpath = False
        return largest

    largest = 0
    for i, r in enumerate(roots):
        largest = max(largest, alloc(A[r], largest, i))
    size = largest
    for f in funcs:
        for n in (A[f], L[f]):
            if not n.alloc and n.size:
                n.offset = 0
                size = max(size, n.size)

    lines = []

    def end(n):
        return n.offset + n.size

    def show(n, has_limit, limit, level):
        if n.onpath:
            return
        crit = False
        if has_limit and n.critical:
            if end(n) == limit:
                crit = True
            elif n.extent == limit:
                crit = all(c.offset == end(n) for c in n.edges)
        if not crit:
            return
        body = n
        if n.arg and len(n.edges) == 1 and n.edges[0] is L[n.name]:
            text = "%s size %d,%d offset %d" % (n.name, n.size, n.edges[0].size, n.offset)
            body = n.edges[0]
        else:
            text = "%s %ssize %d offset %d" % (n.name, "ARG " if n.arg else "", n.size, n.offset)
        lines.append("*" + "    " * level + text)
        n.onpath = body.onpath = True
        for c in body.edges:
            show(c, True, limit, level + 1)
        n.onpath = body.onpath = False

    for r in roots:
        show(A[r], True, A[r].extent, 0)
    offsets = {}
    for f in funcs:
        # Blocks never reached and of size 0 get no symbol.
        if L[f].alloc or L[f].size:
            offsets["?_" + f] = L[f].offset
        if A[f].alloc or A[f].size:
            offsets["?a_" + f] = A[f].offset
    return offsets, size, lines


def random_graph(seed):
    rnd = random.Random(seed)
    n = rnd.randint(3, 14)
    funcs = ["_f%d" % i for i in range(n)]
    density = rnd.choice([0.2, 0.35, 0.6])
    sizes = {f: (rnd.randint(0, 4), rnd.choice([0, 0, 1, 2])) for f in funcs}
    calls = []
    for i in range(n):
        for j in range(i + 1, n):
            if rnd.random() < density:
                calls.append((funcs[i], funcs[j]))
    nroots = rnd.randint(1, 3)
    roots = funcs[:1] + rnd.sample(funcs[1:], min(nroots - 1, n - 1))
    # A function reachable from two roots is an error; keep roots disjoint.
    reach = {}
    for r in roots:
        seen, work = set(), [r]
        while work:
            x = work.pop()
            if x in seen:
                continue
            seen.add(x)
            work += [b for a, b in calls if a == x]
        reach[r] = seen
    for r in roots[1:]:
        for other in roots:
            if other != r and reach[r] & reach[other]:
                roots = roots[:1]
                break
    return funcs, sizes, calls, roots


def main():
    binder, work = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(work, exist_ok=True)
    bad = 0
    for seed in range(count):
        funcs, sizes, calls, roots = random_graph(seed)
        mkreports.graph(work, "g.obj", funcs, sizes, calls, roots)
        obj, sym = os.path.join(work, "g.obj"), os.path.join(work, "g.sym")
        res = subprocess.run([binder, "-M", "-Cc", "-Ptext=0,cstack=0", "-D" + sym, "-O" +
                              os.path.join(work, "g.out"), obj], capture_output=True, text=True)
        offsets, size, lines = reference(funcs, sizes, calls, roots)
        got = {}
        with open(sym) as f:
            for line in f:
                v, name = line.split()
                got[name] = int(v, 16)
        # Roots after the first print after an empty line and the depth line.
        head = "Call graph (critical paths only):\n"
        if head not in res.stdout:
            print("seed %d: no report\n%s" % (seed, res.stderr))
            bad += 1
            continue
        rep = [l for l in res.stdout.split(head, 1)[1].split("\n\n\n")[0].split("\n")
               if l.startswith("*")]
        want = offsets
        gotb = {k: got[k] for k in got if k.startswith("?")}
        stack = got.get("__Hcstack", 0) - got.get("__Lcstack", 0)
        if gotb != want or stack != size or rep != lines:
            bad += 1
            print("seed %d differs:" % seed)
            print("  graph", funcs, sizes, calls, roots)
            print("  offsets", gotb, "want", want)
            print("  stack", stack, "want", size)
            print("  report", rep, "want", lines)
    print("%d graphs, %d differ" % (count, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
