"""Checks the installed device headers against the per-device INI files.

    check_sfrs.py INI_DIR PROC_DIR

Every register of every 12/14-bit device must appear in its C header as a
volatile object at its address and in its assembler file as an EQU of the
address (unless the name is an assembler keyword, then as a comment), and
every one-bit field with a name of its own as a bit object at the register's
address times 8 plus the bit.  Prints the first disagreement and exits 1."""
import glob
import os
import re
import sys

ini_dir, proc_dir = sys.argv[1], sys.argv[2]
ctype = {8: "unsigned char", 16: "unsigned int", 24: "__uint24", 32: "unsigned long"}
checked = 0


def fail(text):
    print("mismatch: " + text)
    sys.exit(1)


for path in sorted(glob.glob(os.path.join(ini_dir, "*.ini"))):
    device, arch, sfrs, flds = None, "", [], []
    for line in open(path):
        line = line.strip()
        if line.startswith("["):
            device = line.strip("[]").strip()
        elif "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            key = key.strip().upper()
            if key == "ARCH":
                arch = value.strip().upper()
            elif key == "SFR":
                sfrs.append(value.split(","))
            elif key == "SFRFLD":
                flds.append(value.split(","))
    if not arch.startswith(("VYK12", "VYK14")):
        continue
    base = os.path.join(proc_dir, device.lower())
    h = open(base + ".h").read()
    inc = open(base + ".inc").read()
    owner = {}
    for name, addr, width in sfrs:
        a, w = int(addr, 16), int(width)
        decl = "extern volatile %s %s __attribute__((address(0x%03X)));" % (ctype[w], name, a)
        if decl not in h:
            fail("%s: %s" % (device, decl))
        if not re.search(r"^%s\tequ\t0x%03X$" % (re.escape(name), a), inc, re.M) and \
           ("; %s (0x%03X) is an assembler keyword" % (name, a)) not in inc:
            fail("%s: %s equ 0x%03X" % (device, name, a))
        if a not in owner or w < owner[a][1]:
            owner[a] = (name, w)
        checked += 1
    names = [f[0] for f in flds]
    regs = [s[0] for s in sfrs]
    for name, addr, pos, width in flds:
        a, p, w = int(addr, 16), int(pos), int(width)
        if ("unsigned %s : %d;" % (name, w)) not in h:
            fail("%s: field %s" % (device, name))
        if "%sbits __attribute__((address(0x%03X)))" % (owner[a][0], a) not in h:
            fail("%s: %sbits" % (device, owner[a][0]))
        if w == 1 and names.count(name) == 1 and name not in regs:
            decl = "extern volatile __bit %s __attribute__((address(0x%04X)));" % (name, a * 8 + p)
            if decl not in h:
                fail("%s: %s" % (device, decl))
        if names.count(name) == 1 and name.upper() not in [r.upper() for r in regs]:
            if not re.search(r"^%s\tequ\t%d$" % (re.escape(name), p), inc, re.M) and \
               ("; %s is an assembler keyword" % name) not in inc:
                fail("%s: %s equ %d" % (device, name, p))
        checked += 1
print("checked %d registers and fields" % checked)
