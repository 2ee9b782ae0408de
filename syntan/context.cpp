// The context of a run (see context.h).
#include "syntan/context.h"

#include "syntan/lexer.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {

void syn_init(Syn &s) {
  qual_init(s);
  symInit(s);
  lex_init(s);
}

}  // namespace syn
