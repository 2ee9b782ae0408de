#!/bin/sh
# signal.sh SHELVER DIR: starts the librarian reading its arguments from a
# pipe that never delivers them, sends it SIGTERM once it runs, and prints
# its exit status.
shelver="$1"; dir="$2"
fifo="$dir/args.fifo"
rm -f "$fifo" && mkfifo "$fifo" || exit 1
sleep 30 > "$fifo" &
writer=$!
"$shelver" < "$fifo" &
pid=$!
# Wait until the process is the librarian itself (not the shell about to
# start it), then give it a moment to block on its input.
n=0
while [ "$n" -lt 500 ]; do
  case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
    *shelver) break ;;
  esac
  sleep 0.01
  n=$((n + 1))
done
sleep 0.2
kill -TERM "$pid"
wait "$pid"
echo "status=$?"
kill "$writer" 2>/dev/null
rm -f "$fifo"
