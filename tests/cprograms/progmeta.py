"""The header lines of the self-checking C programs.

Each program begins with one-line comments that say where and how it runs:

    /* targets: VYK16A87 VYK16E82 */        the devices it must pass on
    /* options: -mstack=reentrant */        extra kv8-cc options (optional)
    /* rejects: VYK16A87 1463 1089 */       a device too small: the build
                                            must fail, printing these
                                            message numbers (the last one
                                            the error); optional, repeated
    /* prints: hello, world */              a line the run prints before
                                            PASS (optional, repeated)

read_program() returns them as a Program; check_program() lists what is
wrong with them against the device database (data/dat/ini).
"""
import os
import re

HEADER = re.compile(r"^/\* (targets|options|rejects|prints): (.*?) \*/$")


class Program:
    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.targets = []
        self.options = []
        self.rejects = {}   # device -> [message numbers]
        self.prints = []
        self.errors = []


def read_program(path):
    prog = Program(path)
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            m = HEADER.match(line.rstrip("\n"))
            if not m:
                break
            key, value = m.group(1), m.group(2)
            if key == "targets":
                prog.targets += value.split()
            elif key == "options":
                prog.options += value.split()
            elif key == "rejects":
                words = value.split()
                if len(words) < 2 or not all(w.isdigit() for w in words[1:]):
                    prog.errors.append("line %d: rejects needs a device and message numbers" % number)
                else:
                    prog.rejects[words[0]] = [int(w) for w in words[1:]]
            else:
                prog.prints.append(value)
    return prog


def read_devices(ini_dir):
    """Device name -> its key=value lines (first value of each key)."""
    devices = {}
    for entry in sorted(os.listdir(ini_dir)):
        if not entry.endswith(".ini"):
            continue
        name, keys = None, {}
        with open(os.path.join(ini_dir, entry), encoding="ascii", errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    name = line[1:-1]
                elif name and "=" in line and not line.startswith("#"):
                    k, v = line.split("=", 1)
                    keys.setdefault(k, v)
        if name:
            devices[name] = keys
    return devices


def check_program(prog, devices):
    """What is wrong with the header of prog (a list of texts)."""
    errors = list(prog.errors)
    if not prog.targets:
        errors.append("no targets line")
    for dev in prog.targets + list(prog.rejects):
        if devices is not None and dev not in devices:
            errors.append("unknown device %s" % dev)
    for dev in prog.rejects:
        if dev in prog.targets:
            errors.append("%s is both a target and rejected" % dev)
    if devices is not None and any(o.startswith("-mstack=reentrant") for o in prog.options):
        for dev in prog.targets:
            if dev in devices and devices[dev].get("ARCH") != "VYK14E":
                errors.append("reentrant program targets %s, which has no software stack" % dev)
    return errors
