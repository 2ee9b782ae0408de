"""Writes a program whose code psect is 2.5 pages of five coverage blocks,
each ending in a jump to the next block's label.  With the argument "end"
the label of the jump stands before the block's end-of-block label (the
psect may be cut there; the end-of-block label stays with its block), with
"start" the block ends before its jump and the next block's start label
follows the jump's label (no cut point at all)."""
import sys

mode = sys.argv[1] if len(sys.argv) > 1 else "end"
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
    out.append(f"\tglobal\t__ccov0_start_blk{k}, __ccov0_end_blk{k}\n__ccov0_start_blk{k}:\n")
    out.append(f"\tmovlw\t{65 + k}\n\tmovwf\tOUT\n")
    out.append("\tnop\n" * 1000)
    if mode == "end":
        out.append(f"\tgoto\tL{k}\nL{k}:\n__ccov0_end_blk{k}:\n")
    else:
        out.append(f"__ccov0_end_blk{k}:\n\tgoto\tL{k}\nL{k}:\n")
out.append("\treturn\n")
sys.stdout.write("".join(out))
