#!/usr/bin/env python3
"""Writes the small images of the command-line tests into a directory: a
few VYK14 words each, as Intel HEX, and a few malformed files."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "programs"))
from vykenc import record  # noqa: E402


def image(words):
    data = []
    for w in words:
        data += [w & 0xFF, w >> 8]
    return record([len(data), 0, 0, 0] + data) + "\n:00000001FF\n"


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
files = {
    # movf 20h,w; movwf TMR0 (the exit register): the status is the RAM fill
    "uninit.hex": image([0x0820, 0x0081]),
    # movlw 5; movwf 20h; movwf TMR0: exits with 5, no uninitialised read
    "exit5.hex": image([0x3005, 0x00A0, 0x0081]),
    # movlw 'A'; movwf 20h; movlw 7; movwf 21h: output and exit at 20h/21h (--io=20,21)
    "io.hex": image([0x3041, 0x00A0, 0x3007, 0x00A1]),
    # goto $
    "spin.hex": image([0x2800]),
    # movlw 1; addlw 0FFh; sleep
    "trace.hex": image([0x3001, 0x3EFF, 0x0063]),
    # VYK18: movlw 1; addlw 0FFh; bz +0; sleep
    "trace18.hex": image([0x0E01, 0x0FFF, 0xE000, 0x0003]),
    # VYK14E: goto 8; (4) incf 70h,f; retfie; (8) bsf INTCON,7; nop x3; movf 70h,w; movwf 0Dh (exit)
    "irq14e.hex": image([0x2808, 0, 0, 0, 0x0AF0, 0x0009, 0, 0, 0x178B, 0, 0, 0, 0x0870, 0x008D]),
    "badsum.hex": ":020000000130CE\n:00000001FF\n",
    "noeof.hex": ":020000000130CD\n",
    "baddigit.hex": ":0200000001G0CF\n:00000001FF\n",
    "badtype.hex": ":020000070130C6\n:00000001FF\n",
}
for name, text in files.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
