"""Writes two mergeable code psects that call each other, each of the
given per-cent of a 2048-word page."""
import sys

pct = int(sys.argv[1])
words = 2048 * pct // 100
out = ["\tprocessor\tVYK16A87\n\tglobal\t_main, start_initialization\n",
       "\tpsect\tmaintext,class=CODE,delta=2\nstart_initialization:\n_main:\n\tfcall\tfa\n\tgoto\t$\n"]
for name, other in (("a", "b"), ("b", "a")):
    out.append(f"\tpsect\ttext_{name},class=CODE,delta=2,merge=1\nf{name}:\n")
    out.append("\tnop\n" * (words - 8))
    out.append(f"\tfcall\tf{other}\n\treturn\n")
sys.stdout.write("".join(out))
