// Code coverage (--codecov=ram): the program's control flow handed to the
// external coverage tool as XML, the blocks it chooses each given a one-bit
// variable that the block sets, and the coverage table at the end of the
// assembly output.  Until functions are split into basic blocks each
// function is one block, both entry and exit.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/uxml2.h"
#include "common/vector.h"

namespace {

XmlNode *child(XmlNode *parent, const char *name, const char *text) {
  XmlNode *n = uxml_newNode(name);
  if (text) uxml_setText(n, text);
  uxml_addChild(parent, n);
  return n;
}

void attr(XmlNode *node, const char *name, const char *value) {
  XmlAttribute *a = uxml_newAttribute(name);
  uxml_setAttributeValue(a, value);
  uxml_addAttribute(node, a);
}

bool covered(const SymbolRecord *f) {
  return f->s_func && !(f->s_flags & SF_LIBRARY) && !(f->s_track & (TR_UNREACHED | TR_NOSTACK));
}

}  // namespace

void coverage_instrument(CodeGen &cg) {
  WholeState &w = cg.whole;
  msg_setPosition(nullptr, nullptr);
  XmlNode *root = uxml_newNode("kvccov");
  for (SymbolRecord *f : cg.genList) {
    if (!covered(f)) continue;
    XmlNode *fn = child(root, "fn", nullptr);
    attr(fn, "name", f->s_basename);
    XmlNode *bb = child(fn, "bb", nullptr);
    attr(bb, "type", "entry");
    child(bb, "idx", "0");
    XmlNode *last = child(fn, "bb", nullptr);
    attr(last, "type", "exit");
    child(last, "idx", "0");
  }
  char *in = osdep_tmpFile();
  char *out = osdep_tmpFile();
  FILE *fp = in ? std::fopen(in, "w") : nullptr;
  const bool written = fp && uxml_write(root, fp);
  if (fp) std::fclose(fp);
  uxml_destroyTree(root);
  if (!written) msg_fatal(461, "coverage", in ? in : "");
  const char *bin = kvinstdir(KVINSTDIR_BIN);
  const char *tool = cache_sprintf("%s/kv-ccov", bin ? bin : ".");
  if (access(tool, X_OK) != 0) msg_fatal(2045, tool);
  char *argv[] = {const_cast<char *>(tool), in, const_cast<char *>("-o"), out, nullptr};
  const int status = osdep_run(tool, argv);
  if (status != 0) {
    msg_print("error (%d)  executing %s\n", status, tool);
    msg_exit(status < 0 ? 1 : status);
  }
  FILE *rp = std::fopen(out, "r");
  XmlNode *result = rp ? uxml_read(rp) : nullptr;
  if (rp) std::fclose(rp);
  if (!result) msg_fatal(2360, out);
  Vector *fns = uxml_children(result);
  for (size_t i = 0; i < vec_size(fns); ++i) {
    XmlNode *fn = static_cast<XmlNode *>(vec_elementAt(fns, i));
    XmlAttribute *name = uxml_findAttribute(fn, "name");
    SymbolRecord *f = name ? symFind(cg, uxml_attributeValue(name)) : nullptr;
    if (!f || !covered(f)) continue;
    Vector *kids = uxml_children(fn);
    for (size_t k = 0; k < vec_size(kids); ++k) {
      const char *text = uxml_text(static_cast<XmlNode *>(vec_elementAt(kids, k)));
      if (!text || !*text) continue;
      std::vector<uint32_t> blocks;
      for (const char *p = text; *p;) {
        while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
        if (!*p) break;
        blocks.push_back(static_cast<uint32_t>(std::strtoul(p, const_cast<char **>(&p), 10)));
        while (*p && *p != ' ' && *p != '\t' && *p != '\n') ++p;
      }
      // Only block 0 exists; a block chosen twice gets one bit.
      if (blocks.empty() || blocks[0] != 0) continue;
      bool had = false;
      for (const auto &r : w.coverage) had |= r.func == f;
      if (had) continue;
      SymbolRecord *bit = symNew(cg, cache_sprintf("__ccovbit%u_%u", blocks[0], ++w.ccovBit));
      bit->s_class = SC_VAR;
      bit->s_storage = STOR_EXTERN;
      bit->s_level = 0;
      bit->s_type = typeQualify(cg, cg.tyBit, Q_VOLATILE);
      bit->s_track |= TR_VOLATILE;
      bit->s_flags |= SF_COVERAGE;
      bit->s_filename = f->s_filename;
      bit->s_line = f->s_line;
      cg.symtab[bit->s_lexname] = bit;
      bit->s_installed = true;
      cg.allocList.push_back(bit);
      w.coverage.push_back({bit, f, blocks});
    }
    vec_destroy(kids);
  }
  vec_destroy(fns);
  uxml_destroyTree(result);
  if (!w.coverage.empty()) varsAllocate(cg, false);
}

void coverage_write(CodeGen &cg) {
  asm_printf(cg, ";\n; Code-coverage Info Header\n;\n");
  asm_printf(cg, "\tdb  16 ; SIZE\n\tddw 1  ; VERSION\n\tdb  1  ; POINTSIZE\n\tdb  8  ; UNITSIZE\n"
                 "\tdb  1  ; FLAGS=SET\n\tddw 0  ; Reserved\n\tddw 0  ; Reserved\n");
  asm_printf(cg, ";\n; Code-coverage Info\n;\n");
  uint32_t label = 0;
  for (const auto &r : cg.whole.coverage) {
    if (r.func->s_track & (TR_UNREACHED | TR_NOSTACK)) continue;
    ++label;
    std::string list;
    for (uint32_t b : r.blocks) list += (list.empty() ? "" : ",") + std::to_string(b);
    asm_printf(cg, "\t; Function: %s, coverage: %s\n", symSrcName(r.func), list.c_str());
    const char *bit = r.bit->s_basename;
    asm_printf(cg, "\tddw 0 \t; CC_ADDR_SPACE=Data\n\tddw (%s)/8 \t; CC_ADDR\n\tddw 1 \t; NUM_POINTS\n"
                   "\tddw (%s)&7 \t; OFFSET\n\tddw 0 \t; Reserved\n\tddw 1 \t; RANGE_SPACE=Program\n",
               bit, bit);
    asm_printf(cg, "\tddw %u \t; NUM_RANGES\n", 1u);
    asm_printf(cg, "\tddw __ccov%u_start_blk%u \t; block %u START_ADDR\n", label, 0u, 0u);
    asm_printf(cg, "\tddw __ccov%u_end_blk%u \t; block %u END_ADDR\n", label, 0u, 0u);
  }
}
