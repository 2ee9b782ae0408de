"""Random assembly programs for the optimiser: straight code on eight RAM
registers with bit tests before jumps, returns or one instruction, forward
jumps to labels placed later, calls of two leaf routines, decfsz, and runs
shared by both ways of a flag test; the program prints the registers and
stops.  Only forward jumps, so every program ends.

    python3 randasm.py BIN VYKSIM CHIP FIRST COUNT

assembles each program without -O, with -O and with -O --opt=space, links, converts and runs both
in the simulator, and prints one line per program whose two runs differ,
then "N programs, M differ".  With one argument (a seed) it prints that
program."""
import os
import random
import shlex
import subprocess
import sys
import tempfile
def prog(seed, chip="VYK16A87"):
    R = random.Random(seed)
    regs = [0x20 + i for i in range(8)]
    out, exitr = ("06h", "01h") if chip == "VYK16A87" else ("0Ch", "0Dh")
    L = ["\tprocessor\t%s" % chip, "OUT\tequ\t%s" % out, "EXIT\tequ\t%s" % exitr,
         "\tpsect\ttext,class=CODE,delta=2,abs", "\torg\t0", "start:"]
    for r in regs:
        L += ["\tmovlw\t%d" % R.randrange(256), "\tmovwf\t%02Xh" % r]
    nf = 3
    L += ["\tcall\t_f0", "\tcall\t_f1", "\tcall\t_f2"]
    for r in regs:
        L += ["\tmovf\t%02Xh,w" % r, "\tmovwf\tOUT"]
    L += ["\tclrf\tEXIT"]
    lab = [0]
    # Straight runs that recur (for procedural abstraction), a test inside.
    blocks = []
    for _ in range(2):
        blk = []
        for k in range(R.randrange(7, 11)):
            r = "%02Xh" % R.choice(regs)
            if k == 3:
                blk += ["\tbtfsc\t%s,%d" % (r, R.randrange(8)), "\tincf\t%s,f" % r]
            else:
                blk.append(R.choice(["\tmovf\t%s,w", "\tmovwf\t%s", "\taddwf\t%s,f", "\tincf\t%s,f", "\txorwf\t%s,w"]) % r)
        blocks.append(blk)
    def body(fn, n):
        B = []
        pending = []  # labels to place later
        i = 0
        while i < n:
            # place pending labels sometimes
            if pending and R.random() < 0.3:
                # Sometimes the label stands between a test and the
                # instruction it guards.
                if R.random() < 0.3:
                    B.append("\t%s\t%02Xh,%d" % (R.choice(["btfsc", "btfss"]), R.choice(regs), R.randrange(8)))
                B.append(pending.pop(0) + ":")
            r = "%02Xh" % R.choice(regs)
            b = R.randrange(8)
            c = R.random()
            if c < 0.10: B.append("\tmovlw\t%d" % R.choice([0, 1, 5, 0x7F, 0x80, 0xFF, R.randrange(256)]))
            elif c < 0.20: B.append("\tmovwf\t%s" % r)
            elif c < 0.28: B.append("\tmovf\t%s,%s" % (r, R.choice("wf")))
            elif c < 0.36: B.append("\t%s\t%s,%s" % (R.choice(["addwf", "subwf", "andwf", "iorwf", "xorwf"]), r, R.choice("wf")))
            elif c < 0.42: B.append("\t%s\t%s,%s" % (R.choice(["incf", "decf", "comf", "rlf", "rrf", "swapf"]), r, R.choice("wf")))
            elif c < 0.46: B.append("\tclrf\t%s" % r)
            elif c < 0.52: B.append("\t%s\t%s,%d" % (R.choice(["bcf", "bsf"]), r if R.random() < 0.8 else "3", b if R.random() < 0.8 else R.choice([0, 2])))
            elif c < 0.58: B.append("\t%s\t%d" % (R.choice(["addlw", "sublw", "andlw", "iorlw", "xorlw"]), R.choice([0, 1, 0xFF, R.randrange(256)])))
            elif c < 0.62: B.append("\tclrw")
            elif c < 0.66: B += R.choice(blocks)
            elif c < 0.80:
                # a test then one instruction or a forward jump
                reg = r if R.random() < 0.7 else "3"
                bit = b if reg != "3" else R.choice([0, 2])
                B.append("\t%s\t%s,%d" % (R.choice(["btfsc", "btfss"]), reg, bit))
                k = R.random()
                if k < 0.5:
                    lab[0] += 1; name = "L%d" % lab[0]; pending.append(name); B.append("\tgoto\t%s" % name)
                elif k < 0.7:
                    B.append("\treturn" if R.random() < 0.5 else "\tretlw\t%d" % R.randrange(256))
                else:
                    B.append("\tincf\t%s,f" % r)
            elif c < 0.88:
                lab[0] += 1; name = "L%d" % lab[0]; pending.append(name)
                B.append("\t%s\t%s" % ("bra" if chip == "VYK16E82" and R.random() < 0.5 else "goto", name))
            elif c < 0.92 and fn + 1 < nf + 2:
                B.append("\tcall\t_g%d" % R.randrange(2))
            elif c < 0.95:
                B.append("\tdecfsz\t%s,f" % r)
                B.append("\tincf\t%s,f" % r)
            else:
                # a shared run on both ways
                lab[0] += 1; a = "L%d" % lab[0]; lab[0] += 1; e = "L%d" % lab[0]
                run = ["\tmovf\t%s,w" % r, "\tmovwf\t%02Xh" % R.choice(regs)]
                B += ["\tbtfsc\t3,%d" % R.choice([0, 2]), "\tgoto\t%s" % a] + run + ["\tincf\t%s,f" % r, "\tgoto\t%s" % e, a + ":"] + run + ["\tdecf\t%s,f" % r, e + ":"]
            i += 1
        for p in pending: B.append(p + ":")
        B.append("\treturn")
        return B
    for f in range(3):
        L += ["_f%d:" % f, "\tcallstack\t4"] + body(f, R.randrange(10, 40))
    for g in range(2):
        L += ["_g%d:" % g] + [x for x in body(9, R.randrange(3, 10)) if "call" not in x]
    return "\n".join(L) + "\n"


def run(bindir, vyksim, chip, first, count):
    differ = 0
    with tempfile.TemporaryDirectory() as d:
        for seed in range(first, first + count):
            src = os.path.join(d, "p.as")
            with open(src, "w") as f:
                f.write(prog(seed, chip))
            outputs = []
            for opt in ([], ["-O"], ["-O", "--opt=space"]):
                obj, ab, hexf = (os.path.join(d, "p" + e) for e in (".obj", ".abs", ".hex"))
                subprocess.run([os.path.join(bindir, "mnemo"), "--chip=" + chip] + opt + ["-o" + obj, src], check=True)
                subprocess.run([os.path.join(bindir, "binder"), "-o" + ab, obj], check=True, stderr=subprocess.DEVNULL)
                subprocess.run([os.path.join(bindir, "romform"), "-i", "-16,1", ab, hexf], check=True)
                r = subprocess.run(shlex.split(vyksim) + ["--chip=" + chip, hexf], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=60)
                outputs.append(r.stdout.split(b" at PC")[0])
            if outputs[0] != outputs[1] or outputs[0] != outputs[2]:
                differ += 1
                print("seed %d: %r without -O, %r with, %r for space" % (seed, outputs[0], outputs[1], outputs[2]))
    print("%d programs, %d differ" % (count, differ))


if __name__ == "__main__":
    if len(sys.argv) == 6:
        run(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.stdout.write(prog(int(sys.argv[1]), sys.argv[2] if len(sys.argv) > 2 else "VYK16A87"))
