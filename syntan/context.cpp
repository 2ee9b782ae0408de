// The context of a run (see context.h).
#include "syntan/context.h"

#include <new>
#include <type_traits>

#include "syntan/lexer.h"
#include "syntan/pragma.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {

ProtoList *proto_new(Syn &s) {
  s.protos.emplace_back();
  return &s.protos.back();
}

// Blocks are released without running destructors.
static_assert(std::is_trivially_destructible_v<ParserSymbol>);

void syn_release(Syn &s) {
  for (size_t k = 0; k < s.syms.blocks.size(); ++k) {
    ParserSymbol *b = s.syms.blocks[k];
    const uint32_t made = k + 1 == s.syms.blocks.size() ? s.syms.bumpNext : SymTab::kBlockSize;
    for (uint32_t i = 0; i < made; ++i) delete b[i].sy_members;
    ::operator delete(b);  // the symbols own nothing else
  }
  s.syms.blocks.clear();
  s.syms.bumpNext = SymTab::kBlockSize;
  s.syms.freeList = nullptr;
  for (ParserSymbol *&c : s.syms.chains) c = nullptr;
  symClearNames(s.syms);
}

void syn_init(Syn &s) {
  qual_init(s);
  symInit(s);
  s.pragmaHandler = pragma_handle;
}

}  // namespace syn
