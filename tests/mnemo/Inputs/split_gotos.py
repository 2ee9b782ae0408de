"""Writes a program whose code psect is 2.5 pages of five blocks, each
ending in a jump to the next block's label (the only cut points)."""
import sys

HEAD = """\tprocessor\tVYK16A87
\tglobal\t_main, start_initialization
OUT\tequ\t06h
EXIT\tequ\t01h
\tpsect\tmaintext,class=CODE,delta=2
start_initialization:
_main:
\tfcall\tfirst
\tmovlw\t10
\tmovwf\tOUT
\tclrf\tEXIT
\tpsect\ttext1,class=CODE,delta=2
first:
"""
out = [HEAD]
for k in range(5):
    out.append(f"\tmovlw\t{65 + k}\n\tmovwf\tOUT\n")
    out.append("\tnop\n" * 1000)
    out.append(f"\tgoto\tL{k}\nL{k}:\n")
out.append("\treturn\n")
sys.stdout.write("".join(out))
