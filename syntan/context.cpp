// The context of a run (see context.h).
#include "syntan/context.h"

#include "syntan/lexer.h"
#include "syntan/pragma.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {

ProtoList *proto_new(Syn &s) {
  s.protos.emplace_back();
  return &s.protos.back();
}

void syn_release(Syn &s) {
  for (ParserSymbol *b : s.syms.blocks) {
    for (uint32_t i = 0; i < SymTab::kBlockSize; ++i) delete b[i].sy_members;
    delete[] b;
  }
  s.syms.blocks.clear();
  s.syms.freeList = nullptr;
  for (ParserSymbol *&c : s.syms.chains) c = nullptr;
  s.syms.byName.clear();
}

void syn_init(Syn &s) {
  qual_init(s);
  symInit(s);
  lex_init(s);
  s.pragmaHandler = pragma_handle;
}

}  // namespace syn
