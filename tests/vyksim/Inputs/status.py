#!/usr/bin/env python3
"""Runs a command and prints its exit status ("status: N") after its
output, so that a lit test can check the exact status of the simulator."""
import subprocess
import sys

sys.stdout.flush()
rc = subprocess.call(sys.argv[1:])
print("status: %d" % rc, flush=True)
