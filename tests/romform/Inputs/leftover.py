#!/usr/bin/env python3
"""Lists the files of a directory other than the objects and the names
given: what a run left behind."""
import os
import sys

keep = set(sys.argv[2:])
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith(".obj") and name not in keep:
        print(name)
