// Struct types matched across modules: every module numbers its tags
// anew, so a struct declared in two modules reaches the code generator as
// two tags.  Once a tag has its C names, an earlier tag with the same name
// and the same members (names, bit-fields, types) becomes its real tag, so
// that both modules use one type; a tag of the same name with other
// members stays a type of its own.
#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"

namespace {

bool sameName(const char *a, const char *b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

const TypeRecord *structLevel(const TypeRecord *t) {
  t = typeUnqual(const_cast<TypeRecord *>(t));
  return t && t->t_item == T_STRUCT ? t : nullptr;
}

}  // namespace

uint32_t structHash(const SymbolRecord *tag) {
  uint32_t h = 0;
  for (const char *p = tag->s_realname ? tag->s_realname : ""; *p; ++p) h = static_cast<unsigned char>(*p) + 2 * h;
  if (const TypeRecord *t = structLevel(tag->s_type))
    for (const SymbolRecord *m : t->t_members)
      if (m->s_realname && *m->s_realname) h = static_cast<unsigned char>(m->s_realname[0]) + 2 * h;
  return h;
}

bool structEquiv(CodeGen &cg, const SymbolRecord *a, const SymbolRecord *b) {
  // Pairs still to compare; nested struct members join the list, so the
  // comparison needs no recursion.
  std::vector<std::pair<const SymbolRecord *, const SymbolRecord *>> work{{a, b}};
  for (size_t i = 0; i < work.size(); ++i) {
    if (work.size() > 100000) return false;
    const SymbolRecord *x = work[i].first, *y = work[i].second;
    if (i == 0 && !sameName(x->s_realname, y->s_realname)) return false;
    const TypeRecord *tx = structLevel(x->s_type), *ty = structLevel(y->s_type);
    if (!tx || !ty) return false;
    if (tx == ty || &tx->t_members == &ty->t_members) continue;
    if (!typeCompare(cg, tx, ty, true) || tx->t_members.size() != ty->t_members.size()) return false;
    for (size_t k = 0; k < tx->t_members.size(); ++k) {
      const SymbolRecord *mx = tx->t_members[k], *my = ty->t_members[k];
      if (!sameName(mx->s_realname, my->s_realname) || mx->s_isbitfld != my->s_isbitfld) return false;
      if (mx->s_isbitfld && (mx->s_bitwidth != my->s_bitwidth || mx->s_offset != my->s_offset)) return false;
      if (!typeCompare(cg, mx->s_type, my->s_type, false)) return false;
      if (structLevel(mx->s_type) && structLevel(my->s_type)) work.emplace_back(mx, my);
    }
  }
  return true;
}

void structMatchTag(CodeGen &cg, SymbolRecord *tag) {
  std::vector<SymbolRecord *> &same = cg.data.structTags[structHash(tag)];
  for (SymbolRecord *earlier : same) {
    if (earlier == tag) return;
    if (structEquiv(cg, earlier, tag)) {
      tag->s_real = earlier;
      return;
    }
  }
  same.push_back(tag);
}
