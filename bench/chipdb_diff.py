#!/usr/bin/env python3
"""Differential check of the device database reader: random device files
(file-wide entries, faulty values and ranges, repeated and missing keys,
unknown keys, ARCH lines before and after other keys) are put beside the
bundled ones in copies of two installations, and `drover --chipinfo` must
print the same listing, the same messages and the same exit status in both.

    python3 bench/chipdb_diff.py OLD_INSTALL NEW_INSTALL [FILES]

FILES (default 400) random files are tried, one at a time, under the name
vyk16z.ini.  The installations are copied to a temporary directory; the
copies' paths are replaced by one name before comparing.  Not part of the
test run.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

ENTRIES = [
    "ROMSIZE=2000", "PAGESIZE=800", "PCBITS=D", "STACKDEPTH=8", "BANKS=4", "BANKSIZE=80",
    "BANKSELBITS=2", "RAMBANK=20-6F,A0-EF", "COMMON=70-7F,F0-FF", "EEPROM=2100-21FF", "EEADRBITS=8",
    "EEPROMINT=EEREG_INT", "CONFIG=2007-2007", "IDLOC=2000-2003", "SFR=INDF,0,8", "SFRFLD=C,3,0,1",
    "FLASH_WRITE=20", "FLASH_ERASE=10", "LINEARBASE=2000", "OSCHOW=RETLW", "FLASHTYPE=READ",
    "PROCID=1234", "MAKE=test", "ALIAS=VYK16A87", "CONFIG=2008-2008", "IDLOC=2000-200X",
    "ROMSIZE=zz", "BANKSIZE=0", "FOO=1", "RAMBANK=30-20", "COMMON", "ARCH=VYK14", "ARCH=VYK14E",
    "OSCHOW=BAD", "FLASHTYPE=BAD", "EEPROMINT=BAD", "PCBITS=40", "romsize=1000", "Banks=2",
]


def device_file(rng):
    out = [rng.choice(ENTRIES) for _ in range(rng.randint(0, 4))]
    for d in range(rng.randint(1, 3)):
        out.append("[VYK16Z%d%d]" % (d, rng.randint(0, 9)))
        body = rng.sample(ENTRIES, rng.randint(5, 20))
        if rng.random() < 0.8:
            body.insert(rng.randint(0, len(body)), rng.choice(["ARCH=VYK14", "ARCH=VYK14E", "ARCH=VYK12"]))
        out += body
    return "\n".join(out) + "\n"


def listing(inst, tag):
    r = subprocess.run([os.path.join(inst, "vyk", "bin", "drover"), "--chipinfo"],
                       capture_output=True, text=True, errors="replace")
    return (r.stdout + r.stderr).replace(inst, tag), r.returncode


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    rng = random.Random(20)
    differ = 0
    with tempfile.TemporaryDirectory() as work:
        old, new = os.path.join(work, "old"), os.path.join(work, "new")
        shutil.copytree(sys.argv[1], old, symlinks=True)
        shutil.copytree(sys.argv[2], new, symlinks=True)
        for i in range(files):
            text = device_file(rng)
            for inst in (old, new):
                with open(os.path.join(inst, "vyk", "dat", "ini", "vyk16z.ini"), "w") as f:
                    f.write(text)
            a, b = listing(old, "INST"), listing(new, "INST")
            if a != b:
                differ += 1
                print("file %d differs:\n%s--- old (status %d)\n%s--- new (status %d)\n%s"
                      % (i, text, a[1], a[0], b[1], b[0]))
    print("%d of %d device files give different listings or messages" % (differ, files))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
