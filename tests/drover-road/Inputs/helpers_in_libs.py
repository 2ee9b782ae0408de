"""Prints every helper routine of the manifest that a built vyk-intlib does
not define, then "checked N libraries"; the symbols come from the
librarian's symbol listing.  Helpers that a source of PERPROGRAM (the
sources the driver compiles with each program that needs them, such as the
EEPROM routines) defines are not looked for in the libraries.

    helpers_in_libs.py HELPERS.txt SHELVER LIBDIR PERPROGRAM
"""
import glob
import os
import re
import subprocess
import sys


def main():
    manifest, shelver, libdir, perprogram = sys.argv[1:5]
    with open(manifest) as f:
        helpers = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    # A C name __x is the assembler's ___x.
    elsewhere = set()
    for src in glob.glob(os.path.join(perprogram, "*.c")):
        with open(src) as f:
            elsewhere |= {"_" + m for m in re.findall(r"^[A-Za-z_][^;()]*[ *](__[A-Za-z0-9_]+)\(", f.read(), re.M)}
    helpers = [h for h in helpers if h not in elsewhere]
    libs = sorted(glob.glob(os.path.join(libdir, "vyk-intlib-*.lpp")))
    for lib in libs:
        listing = subprocess.run([shelver, "s", lib], stdout=subprocess.PIPE, universal_newlines=True, check=True).stdout
        defined = {w[1] for w in (l.split() for l in listing.splitlines()) if len(w) == 2 and w[0] == "D"}
        for name in helpers:
            if name not in defined:
                print("%s: %s is not defined" % (os.path.basename(lib), name))
    print("checked %d libraries" % len(libs))


if __name__ == "__main__":
    main()
