"""Writes a program whose code psect is 2.5 pages of five blocks.  With the
argument "goto" each block ends in a jump to the next block's label, with
"call" in a call of a routine in another psect, with "none" it has neither:
the only cut points are those jumps, those calls, or none at all."""
import sys

mode = sys.argv[1] if len(sys.argv) > 1 else "goto"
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
\tpsect\tsubtext,class=CODE,delta=2
sub:
\tmovlw\t46
\tmovwf\tOUT
\treturn
\tpsect\ttext1,class=CODE,delta=2
first:
"""
out = [HEAD]
for k in range(5):
    out.append(f"\tmovlw\t{65 + k}\n\tmovwf\tOUT\n")
    out.append("\tnop\n" * 1000)
    if mode == "goto":
        out.append(f"\tgoto\tL{k}\nL{k}:\n")
    elif mode == "call":
        out.append("\tfcall\tsub\n")
out.append("\treturn\n")
sys.stdout.write("".join(out))
