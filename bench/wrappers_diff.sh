#!/bin/sh
# Differential check of the wrapper drivers (kv8-cc, vyk-as, kv8, kv8-ar) of
# two installations: each command line below runs in two copies of each
# installation whose children are the stub kit's stub.sh (one with kv8 a
# stub, so kv8-cc's and vyk-as's command files are logged as written; one
# with drover, drover18, shelver and the WEQ tools as stubs, so kv8's and
# kv8-ar's command lines are logged), and the logs (the children's
# arguments, the wrappers' messages and exit statuses) must be the same.
#
#   sh bench/wrappers_diff.sh OLD_INSTALL NEW_INSTALL
#
# Each INSTALL is a version directory such as build/install/kv8-2.31.  Ends
# with status 1 and the differences when the logs differ.  Not part of the
# test run.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  out=$work/$1
  mkdir -p "$out"
  cp -a "$2" "$out/inst"
  cp -a "$2" "$out/instk"
  sh "$src/tests/fixtures/stubkit/children.sh" "$out/inst" vyk/bin/drover vyk/bin/drover18 vyk/bin/drover18d \
    vyk/bin/shelver weq/bin/weq-gcc weq/bin/weq-ar
  sh "$src/tests/fixtures/stubkit/children.sh" "$out/instk" vyk/bin/kv8 weq/bin/weq-gcc
  # The work directory: the inputs, and a library of two objects.
  d=$work/files
  rm -rf "$d" && mkdir -p "$d" && cd "$d" || exit 2
  touch x.c a.as b.S "sp ace.c" foo.a
  python3 - "$src/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from binder_bench import obj
for i in range(2):
    open("o%d.obj" % i, "wb").write(obj(i, 2))
EOF
  "$2/vyk/bin/shelver" r t.lib o0.obj o1.obj >/dev/null
  log=$out/log
  : >"$log"
  export STUB_LOG=$log
  while IFS= read -r line; do
    echo "### $line" >>"$log"
    eval "set -- $line"
    prog=$1
    shift
    for v in instk inst; do
      echo "# in $v" >>"$log"
      "$out/$v/$prog" "$@" >>"$log" 2>&1
      echo "status $?" >>"$log"
    done
  done <<'LINES'
bin/kv8-cc --version
bin/kv8-cc -mcpu=VYK16A87 x.c
bin/kv8-cc -mcpu=16a87 -v -o out/prog.hex -O2 -Wl,-Map=m.map,--foo -Wa,-a -DX=1 -I. -lm -L. "sp ace.c" 'q"uo	e' "a'b" 'back\slash' -c a.as b.S
bin/kv8-cc -mcpu=16a87 -V -Xkv8 --errformat=x -Wl,--memorysummary,m.xml -mreserve=rom@0x100:0x1ff -std=gnu99 -w -mext=foo -mmcu=16x1 -xnone c x.c
bin/kv8-cc -mcpu=wq128a1 -Wl,-Map=x,--foo -Xparser a.c -mprint-builtins x.c
bin/kv8-cc --help=target,warnings
bin/kv8-cc -mcpu=18a45 -misa=x '<LKR>-Map' x.c
bin/kv8-cc x.c
vyk-as/bin/vyk-as -mcpu=16x1 -c a.as -O2 -v
vyk-as/bin/vyk-as --version
vyk-as/bin/vyk-as -mcpu=16x1 -mcallgraph=full a.as -Wa,-a
vyk/bin/kv8 --ver
vyk/bin/kv8 --chip=18x1 --bins=debug a.c
vyk/bin/kv8 --memorysummary out.xml a.c -v "sp ace" 'q"x'
vyk/bin/kv8 --ext=zot --zot -Eerr.txt a.c
bin/kv8-ar r lib.lib x.c
bin/kv8-ar t t.lib
bin/kv8-ar -v -rcs t.lib o0.obj
bin/kv8-ar -x t.lib "<LKR>d" d=1
bin/kv8-ar -v -rcs lib.a x.c
bin/kv8-ar --target=vyk18x1 m lib.lpp a.syntan
bin/kv8-ar --target vyk16 t x
bin/kv8-ar
LINES
  # Installation paths and command-file names differ from run to run.
  sed "s#$out#OUT#g; s#@/tmp/[^ ]*#@TMP#g" "$log" >"$log.norm"
}

old=$(cd "$1" && pwd) && new=$(cd "$2" && pwd) || exit 2
run old "$old"
run new "$new"
if diff "$work/old/log.norm" "$work/new/log.norm"; then
  echo "all wrapper command lines the same ($(grep -c '^###' "$work/new/log.norm") lines)"
else
  exit 1
fi
