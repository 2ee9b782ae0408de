# Runs a command with a pseudo-terminal as its standard input, output and
# error, prints what it wrote and then "status=N": python3 onpty.py CMD ARGS...
import os, pty, sys

pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
out = b""
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out += data
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode("utf-8", "replace").replace("\r\n", "\n"))
sys.stdout.write("status=%d\n" % os.waitstatus_to_exitcode(status))
