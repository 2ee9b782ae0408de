"""Makes the many-macros source and checks what the preprocessor made of it."""
import re
import sys

N = 10000


def body(i):
    return i * 7 + 3 if i % 5 else i * 11 + 1  # every fifth name is defined twice


def gen():
    lines = ["#define M%d %d" % (i, i * 7 + 3) for i in range(N)]
    lines += ["#undef M%d" % i for i in range(0, N, 5)]
    lines += ["#undef M%d" % i for i in range(2, N, 5)]
    lines += ["#define M%d %d" % (i, i * 11 + 1) for i in range(0, N, 5)]
    lines += ["int v%d = M%d;" % (i, i) for i in range(N)]
    print("\n".join(lines))


def check():
    got = {}
    for line in sys.stdin:
        m = re.match(r"\s*int v(\d+) = (\S+);", line)
        if m:
            got[int(m.group(1))] = m.group(2)
    bad = 0
    for i in range(N):
        want = "M%d" % i if i % 5 == 2 else str(body(i))
        if got.get(i) != want:
            bad += 1
            if bad < 10:
                print("v%d: got %r, want %r" % (i, got.get(i), want))
    if bad:
        sys.exit("%d of %d names wrong" % (bad, N))


if __name__ == "__main__":
    gen() if sys.argv[1] == "gen" else check()
