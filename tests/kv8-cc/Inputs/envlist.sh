#!/bin/sh
# A stand-in child that lists the environment it was started with, one
# entry a line, in the order of the block the kernel was handed.
tr '\000' '\n' < /proc/$$/environ
