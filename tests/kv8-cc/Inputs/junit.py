#!/usr/bin/env python3
"""Reads a JUnit XML report with a real XML parser (so a report that is not
well-formed fails) and prints one line per test case: "pass NAME" or
"fail NAME: TYPE: MESSAGE: OUTPUT" (the output's first non-empty line), after
a line "suite NAME"."""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print("suite %s" % root.get("name"))
for case in root.findall("testcase"):
    failure = case.find("failure")
    if failure is None:
        print("pass %s" % case.get("name"))
        continue
    lines = [l for l in (failure.text or "").splitlines() if l.strip()]
    print("fail %s: %s: %s: %s" % (case.get("name"), failure.get("type"), failure.get("message"),
                                  lines[0] if lines else ""))
