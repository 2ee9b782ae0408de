#!/usr/bin/env bash
# The bundled example: what the installed toolchain does end to end.
#   1. the classic driver lists the devices of the bundled device database;
#   2. the main job: the GCC-style driver builds a C program
#      (examples/blink/blink.c) into a hex image for the VYK16A87, the
#      classic driver does the same with its own command line, and, when
#      the simulator of the test suite is given, the image runs in it and
#      the values the program wrote to port B are shown;
#   3. two relocatable objects (examples/link/*.obj: a main module and a
#      function module) become a program image: the librarian puts the
#      function module into a library, the linker links the main module
#      against it (selecting the module that defines the wanted symbol),
#      the hex converter writes Intel HEX, and the hex utility fills the
#      unused words of the first 16 bytes and appends a checksum;
#   4. the object dumper shows the linked absolute object.
# Usage: examples/run.sh BIN_DIR [VYKSIM]
#   BIN_DIR  the installation's vyk/bin directory
#   VYKSIM   the simulator (build/tests/vyksim/vyksim), optional
set -euo pipefail
bin="$(cd "$1" && pwd)"
sim="${2:+$(cd "$(dirname "$2")" && pwd)/$(basename "$2")}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/link/main.obj" "$here/link/f.obj" "$here/blink/blink.c" .

echo "== devices (drover --chipinfo)"
"$bin/drover" --chipinfo

echo "== C to hex image (kv8-cc)"
"$bin/../../bin/kv8-cc" -mcpu=16A87 -std=c90 -o leds.hex blink.c
cat leds.hex

echo "== C to hex image (drover)"
"$bin/drover" --chip=16A87 --opt=none -oleds2.hex blink.c
cmp leds.hex leds2.hex && echo "the same image"

if [ -n "$sim" ]; then
  echo "== run in the simulator (vyksim): the values written to port B"
  "$sim" --chip=VYK16A87 leds.hex 2>run.log | od -An -tx1
  cat run.log
fi

echo "== library (shelver)"
"$bin/shelver" r app.lib f.obj
"$bin/shelver" m app.lib

echo "== link (binder), hex (romform), fill and checksum (fettle)"
"$bin/binder" -Ptext=0,data=100h -Oblink.obj main.obj app.lib
"$bin/romform" -i blink.obj blink.hex
"$bin/fettle" blink.hex -FILL=w1:0xFF@0:0xF -ck=0-F@10w2g2 -Oblink-ck.hex
cat blink-ck.hex

echo "== linked object (dump)"
"$bin/dump" blink.obj
