#!/bin/sh
# Runs a command and prints its exit status after its output (standard
# error joined to standard output), so a test can check the exact status:
# sh status.sh CMD ARGS...
"$@" 2>&1
echo "status=$?"
