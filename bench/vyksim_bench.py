#!/usr/bin/env python3
"""Simulator benchmark: runs a VYK14 and a VYK18 program of about 100
million simulated instructions on vyksim, and a C counting loop of as many
iterations on the host, in the same run, and prints the times and their
ratio (the simulator should stay within 100 times the C loop).

    python3 bench/vyksim_bench.py [BUILD_DIR] [RUNS]

The programs are three nested decfsz loops with eight data operations in
the inner body (moves, additions, logic, rotates, bit operations and a
skip test that skips: nine instructions an inner iteration), encoded by the tests'
encoder (tests/vyksim/programs/vykenc.py).  The C loop counts in a
volatile variable, compiled with cc -O2, so that it cannot be folded away.
BUILD_DIR defaults to build.  Not part of the test run; the figures go into
docs/BENCHMARKS.md.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "vyksim", "programs"))
import vykenc  # noqa: E402

LOOP14 = """
c1	equ	20h
c2	equ	21h
c3	equ	22h
	org	0
	movlw	{outer}
	movwf	c3
l3:	clrf	c2
l2:	clrf	c1
l1:	movf	c1,w
	addwf	23h,f
	xorwf	24h,f
	rlf	25h,f
	incf	26h,f
	bsf	27h,0
	btfsc	27h,1
	nop
	decfsz	c1,f
	goto	l1
	decfsz	c2,f
	goto	l2
	decfsz	c3,f
	goto	l3
	sleep
"""
LOOP18 = LOOP14.replace("goto", "bra").replace("rlf", "rlcf")
C_LOOP = r"""
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv) {
  volatile unsigned long n = 0;
  unsigned long count = strtoul(argv[1], 0, 10);
  for (unsigned long i = 0; i < count; ++i) n = n + 1;
  printf("%lu\n", (unsigned long)n);
  return 0;
}
"""


def best(cmd, runs):
    times = []
    out = None
    for _ in range(runs):
        t = time.perf_counter()
        p = subprocess.run(cmd, capture_output=True, text=True)
        times.append(time.perf_counter() - t)
        out = p
    return min(times), out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    vyksim = os.path.join(build, "tests", "vyksim", "vyksim")
    family = os.path.join(build, "install", "kv8-2.31", "vyk")
    with tempfile.TemporaryDirectory() as tmp:
        # 170 outer iterations of 256 x 256 inner ones: about 100 million instructions.
        images = []
        for core, chip, src in (("vyk14", "VYK16A87", LOOP14), ("vyk18", "VYK18A45", LOOP18)):
            asm = os.path.join(tmp, core + ".as")
            with open(asm, "w") as f:
                f.write(src.format(outer=170))
            enc = vykenc.Encoder(core)
            enc.assemble(asm, 0x2000)
            hexfile = os.path.join(tmp, core + ".hex")
            with open(hexfile, "w") as f:
                f.write(enc.hex())
            images.append((core, chip, hexfile))
        csrc = os.path.join(tmp, "count.c")
        cexe = os.path.join(tmp, "count")
        with open(csrc, "w") as f:
            f.write(C_LOOP)
        subprocess.run(["cc", "-O2", "-o", cexe, csrc], check=True)

        print("| program | instructions | vyksim best | C loop best | ratio |")
        print("|---|---|---|---|---|")
        for core, chip, hexfile in images:
            t_sim, p = best([vyksim, "--family=" + family, "--chip=" + chip, "--max-cycles=1000000000", hexfile],
                            runs)
            m = re.search(r"(\d+) cycles, (\d+) instructions", p.stderr)
            if p.returncode != 0 or not m:
                sys.exit("vyksim failed: " + p.stderr)
            insns = int(m.group(2))
            t_c, _ = best([cexe, str(insns)], runs)
            print("| %s on %s | %d | %.3f s | %.3f s | %.1f |" % (core, chip, insns, t_sim, t_c, t_sim / t_c))


if __name__ == "__main__":
    main()
