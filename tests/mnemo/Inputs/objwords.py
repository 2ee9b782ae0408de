# Prints the instruction words of an object file's TEXT records, one per
# line as "psect+offset: word" (word offsets, 16-bit little-endian words).
# The relocations are read with dump.
import struct
import sys

data = open(sys.argv[1], "rb").read()
pos = 0
while pos + 3 <= len(data):
    length, rtype = struct.unpack_from("<HB", data, pos)
    body = data[pos + 3:pos + 3 + length]
    pos += 3 + length
    if rtype == 1:
        offset = struct.unpack_from("<I", body, 0)[0]
        end = body.index(0, 4)
        name = body[4:end].decode()
        words = body[end + 1:]
        for i in range(0, len(words) - 1, 2):
            print("%s+%x: %04X" % (name, (offset + i) // 2, words[i] | words[i + 1] << 8))
