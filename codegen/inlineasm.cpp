// Inline assembly and source-text records.  Both begin with the "[;" word:
// a source-text record (text beginning with ";") carries a C source line
// that becomes an assembly comment, an inline-assembly record carries the
// words of an asm statement between the opening word <" and the closing
// word "> followed by operand descriptors.  The reader builds the "[;" node
// and notes the C names the assembly text refers to, so the library scan
// loads their modules and their values are not tracked across the text.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// A pending note longer than this takes no more source lines.
constexpr size_t kNoteLimit = 512;

std::vector<std::string> splitWords(const std::string &text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// An operand descriptor: "!" and a clobbered name, or "i"/"o", a bracketed
// name, a quoted constraint and a parenthesised expression ending the word.
bool descriptorOk(const std::string &w) {
  if (w.empty()) return false;
  if (w[0] == '!') return w.size() > 1;
  if (w[0] != 'i' && w[0] != 'o') return false;
  size_t p = 1;
  if (p >= w.size() || w[p] != '[') return false;
  p = w.find(']', p);
  if (p == std::string::npos) return false;
  if (++p >= w.size() || w[p] != '"') return false;
  p = w.find('"', p + 1);
  if (p == std::string::npos) return false;
  if (++p >= w.size() || w[p] != '(') return false;
  return w.back() == ')' && w.size() > p + 1;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Counts every "_name" of the text, loads its module and marks its symbol.
void noteNames(CodeGen &cg, const std::string &text) {
  EmitState &e = cg.emit;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '_') {
      size_t j = i + 1;
      while (j < text.size() && isNameChar(text[j])) ++j;
      const std::string name = text.substr(i, j - i);
      i = j + 1;  // the character after the name is passed over
      if (name == "_main") continue;
      SymbolRecord *sym = symFind(cg, name.c_str());
      auto it = e.refNames.find(name);
      if (it == e.refNames.end()) {
        const char *asmName = sym && sym->s_basename ? sym->s_basename : cache_string(name.c_str());
        e.refNames.emplace(name, EmitState::RefName{asmName, 1});
        cg.opt.wanted.push_back(cache_string(name.c_str()));
      } else {
        it->second.count++;
      }
      if (sym) sym->s_track |= TR_VOLATILE;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '?') {
      while (i < text.size() && (isNameChar(text[i]) || text[i] == '?')) ++i;
    } else {
      ++i;
    }
  }
}

}  // namespace

TreeNode *read_inline_asm(CodeGen &cg, IcodeStream &st) {
  EmitState &e = cg.emit;
  const std::string line = streamGetLine(st);
  if (kvdebug_tracing()) {
    kvdebug_printLine("yylineno = %u", cg.rd.srcLine);
    kvdebug_printLine("abuf = \"%s\"", line.c_str());
    kvdebug_printLine("abufsz = %u", static_cast<unsigned>(line.size()));
  }
  const size_t lead = line.find_first_not_of(" \t");
  const std::string text = lead == std::string::npos ? std::string() : line.substr(lead);

  if (!text.empty() && text[0] == ';') {
    if (cg.opt.firstRun) return nullptr;
    e.sourceSeen = true;
    if (cg.rd.autmark.size() <= 1) {
      asm_printf(cg, "%s\n", text.c_str());
    } else if (!e.pendingNote) {
      e.pendingNote = cache_string(text.c_str());
    } else if (std::strlen(e.pendingNote) < kNoteLimit) {
      e.pendingNote = cache_string((std::string(e.pendingNote) + "\n" + text).c_str());
    }
    return nullptr;
  }

  const std::vector<std::string> words = splitWords(text);
  std::string joined;
  size_t i = 0;
  bool bad = words.empty() || words[0] != "<\"";
  if (!bad) ++i;
  bool closed = false;
  for (; i < words.size(); ++i) {
    if (words[i] == "\">") {
      closed = true;
      ++i;
      break;
    }
    joined += words[i];
    joined += ' ';
  }
  if (bad || !closed) msg_once(714);
  for (; i < words.size(); ++i)
    if (!descriptorOk(words[i])) msg_once(714);

  TreeNode *n = new_node(cg, OP_ASM);
  n->t_type = cg.tyVoid;
  n->t_text = cache_string((joined + "\n").c_str());
  noteNames(cg, joined);
  return n;
}

void emit_inline_asm(CodeGen &cg, TreeNode *node) {
  EmitState &e = cg.emit;
  if (cg.suppressOutput || !node || !node->t_text) return;
  const char *text = node->t_text;
  if (text[0] != ';' && !cg.opt.codecov)
    asm_printf(cg, "# %d \"%s\"\n", static_cast<int>(cg.rd.srcLine), cg.rd.srcFile ? cg.rd.srcFile : "");
  asm_printf(cg, "%s", text);
  if (text[0] != ';') e.asmWritten = true;
}
