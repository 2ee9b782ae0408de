# Assembles the simulator's test programs of one core with mnemo (through
# the preprocessor macrox for their #include), links them with binder,
# converts them with romform and compares the Intel HEX with the image the
# test-only encoder vykenc.py makes of the same source (its leading
# extended-address record aside), then runs each image in vyksim; the
# image assembled with -O (optimise) computes the same in it.
#   sh simprogs.sh BIN SRCROOT CORE CHIP ROMWORDS VYKSIM...
set -e
bin=$1 src=$2 core=$3 chip=$4 romwords=$5
shift 5
progs=$src/tests/vyksim/programs
for name in loop callchain indirect delay; do
  "$bin/macrox" -I"$src/tests/vyksim/include" "$progs/$core/$name.as" "$name.pre"
  "$bin/mnemo" --chip="$chip" -o "$name.obj" "$name.pre"
  "$bin/binder" -o"$name.abs" "$name.obj" 2>/dev/null
  "$bin/romform" -i -16,1 "$name.abs" "$name.hex"
  python3 "$progs/vykenc.py" --core="$core" --romwords="$romwords" "$progs/$core/$name.as" |
    grep -v '^:02000004' > "$name.ref"
  grep -v '^:02000004' "$name.hex" | cmp - "$name.ref"
  echo "$name: same image"
  "$@" --chip="$chip" "$name.hex" > "$name.run" 2>&1 || true
  tail -n 2 "$name.run"
  "$bin/mnemo" -O --chip="$chip" -o "$name.opt.obj" "$name.pre"
  "$bin/binder" -o"$name.opt.abs" "$name.opt.obj" 2>/dev/null
  "$bin/romform" -i -16,1 "$name.opt.abs" "$name.opt.hex"
  "$@" --chip="$chip" "$name.opt.hex" > "$name.opt.run" 2>&1 || true
  sed 's/ at PC .*//' "$name.run" > "$name.result"
  sed 's/ at PC .*//' "$name.opt.run" | cmp - "$name.result"
  echo "$name: optimised computes the same"
done
