#!/usr/bin/env python3
"""Runs a table of command lines through one driver and compares what its
stub child logged.

    drvtable.py PROGRAM TABLE

The driver runs in the current directory with STUB_LOG pointing at a fresh
log for every case.  A table holds cases separated by lines "=== <name>":

    === -o with a directory
    args: -mcpu=16a87 -o out/prog.hex x.c
    env: STUB_KV8_EXIT=3        (optional, any number)
    status: 3                   (optional; 0 when absent)
    stdout: text                (optional, any number: a part of stdout;
                                "\\n" in it stands for a line end)
    stderr: text                (optional, any number: a part of stderr;
                                "(empty)": nothing at all on that stream)
    ---
    == kv8                      (the exact log of the children; "(none)"
    --kv8cc                     for a case that starts no child; no "---"
    ...                         section when the log is not compared)

In the expected log, "<kv8cc-head>" stands for the lines every kv8-cc run
for a VYK device starts with, "<kv8cc-tail>" for the end-of-line additions
and message formats of a plain VYK run, and "<formats>" for the three
message-format options alone ("<kv8cc-formats>" as kv8-cc's command file
holds them); "<cwd>" in a line stands for the current directory.  Prints every mismatch; exits 1 when there was
one.
"""
import os
import shlex
import subprocess
import sys

FORMATS = [
    "--errformat=%f:%l:%c: error: (%n) %s",
    "--warnformat=%f:%l:%c: warning: (%n) %s",
    "--msgformat=%f:%l:%c: advisory: (%n) %s",
]
# kv8-cc writes them to its command file with the blanks escaped and quoted.
CMDFILE_FORMATS = ['"%s"' % f.replace(" ", "\\ ") for f in FORMATS]
MACROS = {
    "<kv8cc-head>": ["== kv8", "--kv8cc", "-q", "--opt=none"],
    "<kv8cc-tail>": ["--std=c99", "--callgraph=none", "--warn=-3"] + CMDFILE_FORMATS,
    "<kv8cc-formats>": CMDFILE_FORMATS,
    "<formats>": FORMATS,
}


def parse(path):
    cases, case, section = [], None, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("=== "):
                case = {"name": line[4:], "args": [], "env": {}, "status": 0,
                        "stdout": [], "stderr": [], "log": None}
                cases.append(case)
                section = "head"
            elif case is None or (section == "head" and (not line or line.startswith("#"))):
                continue
            elif section == "head" and line == "---":
                section = "log"
                case["log"] = []
            elif section == "head":
                key, _, value = line.partition(": ")
                if key == "args":
                    case["args"] = shlex.split(value)
                elif key == "env":
                    k, _, v = value.partition("=")
                    case["env"][k] = v
                elif key == "status":
                    case["status"] = int(value)
                elif key in ("stdout", "stderr"):
                    case[key].append(value.replace("\\n", "\n"))
                else:
                    sys.exit("%s: unknown line %r" % (path, line))
            elif line:
                case["log"].extend(MACROS.get(line, [line.replace("<cwd>", os.getcwd())]))
    return cases


def main():
    program, table = sys.argv[1], sys.argv[2]
    failures = 0
    log = os.path.abspath("stub.log")
    for case in parse(table):
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ)
        env["STUB_LOG"] = log
        env.update(case["env"])
        proc = subprocess.run([program] + case["args"], env=env, capture_output=True,
                              text=True, errors="replace")
        problems = []
        if proc.returncode != case["status"]:
            problems.append("status %d, expected %d" % (proc.returncode, case["status"]))
        for stream in ("stdout", "stderr"):
            for part in case[stream]:
                if part == "(empty)":
                    if getattr(proc, stream):
                        problems.append("%s is not empty" % stream)
                elif part not in getattr(proc, stream):
                    problems.append("%s lacks %r" % (stream, part))
        if case["log"] is not None:
            got = []
            if os.path.exists(log):
                with open(log, encoding="utf-8", errors="replace") as f:
                    got = f.read().splitlines()
            want = [] if case["log"] == ["(none)"] else case["log"]
            if got != want:
                problems.append("child log differs:\n  expected: %r\n  got:      %r" % (want, got))
        if problems:
            failures += 1
            print("FAIL: %s\n  %s\n  stdout: %r\n  stderr: %r" % (
                case["name"], "\n  ".join(problems), proc.stdout, proc.stderr))
        else:
            print("ok: %s" % case["name"])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
