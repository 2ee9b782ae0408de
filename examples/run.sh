#!/usr/bin/env bash
# The bundled example: what the installed toolchain can do end to end today.
#   1. the classic driver lists the devices of the bundled device database;
#   2. two relocatable objects (examples/link/*.obj: a main module and a
#      function module) become a program image: the librarian puts the
#      function module into a library, the linker links the main module
#      against it (selecting the module that defines the wanted symbol),
#      the hex converter writes Intel HEX, and the hex utility fills the
#      unused words of the first 16 bytes and appends a checksum;
#   3. the object dumper shows the linked absolute object.
# Usage: examples/run.sh BIN_DIR   (the installation's bin directory)
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/link/main.obj" "$here/link/f.obj" .

echo "== devices (drover --chipinfo)"
"$bin/drover" --chipinfo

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
