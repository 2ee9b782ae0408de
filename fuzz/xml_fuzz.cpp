// Fuzz harness of the XML reader: any input must give a tree or none, never
// a crash, a hang or a leak; a tree that was read must write back.
#include <cstdint>
#include <cstdio>

#include "common/uxml2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (in == nullptr) return 0;
  XmlNode *root = uxml_read(in);
  fclose(in);
  if (root) {
    FILE *out = fopen("/dev/null", "w");
    if (out) {
      uxml_write(root, out);
      fclose(out);
    }
    uxml_destroyTree(root);
  }
  return 0;
}
