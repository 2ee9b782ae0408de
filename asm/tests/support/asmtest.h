// Scaffolding of the assembler's unit tests: assembles source text given in
// the test (with optional extra files for INCLUDE) on a made-up device of
// the chosen architecture, captures the messages, and prints node lists in
// a short text form for golden comparisons.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asm/context.h"
#include "asm/driver.h"
#include "asm/keywords.h"
#include "asm/symtab.h"
#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace asmtest {

struct Result {
  std::unique_ptr<AsmContext> ctx;
  std::string messages;
  // The message numbers in the order they came, e.g. "851 876".
  std::string numbers() const {
    std::string out;
    for (size_t p = messages.find('('); p != std::string::npos; p = messages.find('(', p + 1)) {
      size_t e = messages.find(')', p);
      if (e == std::string::npos) break;
      std::string n = messages.substr(p + 1, e - p - 1);
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
      if (!out.empty()) out += ' ';
      out += n;
    }
    return out;
  }
};

// A device record of an architecture, without a database behind it.
inline ChipInfo *fakeChip(uint32_t arch) {
  static std::map<uint32_t, std::pair<ArchInfo, ChipInfo>> chips;
  auto &slot = chips[arch];
  slot.first = ArchInfo{arch, "VYKTEST"};
  slot.second = ChipInfo{};
  slot.second.c_name = const_cast<char *>("VYKTEST");
  slot.second.c_arch = &slot.first;
  slot.second.c_pagesize = 0x800;
  slot.second.c_romsize = 0x2000;
  return &slot.second;
}

// The directory the sources of a test program's runs are written to, removed
// when the program ends, by the process that made it.
struct ScratchDir {
  std::string path = testmsg::makeTempDir("asmtest");
  pid_t owner = getpid();
  ScratchDir() = default;
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  ~ScratchDir() {
    if (!path.empty() && getpid() == owner) testmsg::removeTree(path);
  }
};

inline Result assemble(const std::string &source, uint32_t arch = ARCH_VYK14,
                       const std::map<std::string, std::string> &files = {}, AsmOptions options = {}) {
  static const ScratchDir scratch;
  const std::string &dir = scratch.path;
  static int serial = 0;
  std::string name = dir + "/s" + std::to_string(++serial) + ".as";
  testmsg::writeFile(name, source);
  for (const auto &f : files) testmsg::writeFile(dir + "/" + f.first, f.second);
  Result r;
  r.ctx = std::make_unique<AsmContext>();
  r.ctx->opt = options;
  r.ctx->opt.sources = {name};
  r.ctx->includeDirs.push_back(dir);
  r.ctx->chip = arch ? fakeChip(arch) : nullptr;
  r.ctx->expansionLimit = 100000;
  testmsg::out.clear();
  msg_setOutputHook(testmsg::capture);
  msg_setExitHook(testmsg::throwingExit);
  msg_setErrorLimit(UINT32_MAX);
  try {
    asm_readSources(*r.ctx);
  } catch (const testmsg::Exited &e) {
    testmsg::out += "exit " + std::to_string(e.status) + "\n";
  }
  r.messages = testmsg::out;
  return r;
}

inline std::string exprText(const ExprValue &v) {
  std::string off = v.v_offs ? (v.v_offs > 0 ? "+" : "") + std::to_string(v.v_offs) : "";
  switch (v.kind & 0x7F) {
    case EK_CONST:
    case EK_CONSTLEAF: return std::to_string(v.v_offs);
    case EK_SYMREF: return std::string((v.kind & EK_SEGOF) ? "seg " : "") + v.symbol->s_name + off;
    case EK_HERE: return "$" + off;
    case EK_FWDLABEL: return std::to_string(v.tlabNumber) + "f@" + std::to_string(v.tlabWalk);
    case EK_BACKLABEL: return std::to_string(v.tlabNumber) + "b@" + std::to_string(v.tlabWalk);
    case EK_DEFINED: return std::string("defined ") + v.text;
    default: break;
  }
  std::string s = "(" + std::to_string(v.kind) + " " + exprText(*v.left);
  if (v.right) s += " " + exprText(*v.right);
  return s + ")" + off;
}

// One line per node of a psect: the mnemonic or kind, then the operands.
inline std::string dump(AsmContext &ctx, const char *psect = "") {
  Symbol *p = sym_findIn(ctx, psect, NS_PSECT);
  if (!p) return "<no psect>";
  std::string out;
  const NodeList &l = p->s_psect->p_node;
  for (OpNode *n = l.head->next; n != l.tail; n = n->next) {
    const KeywordEntry *k = ctx.keywords.main.byTokenValue(n->op_type, n->subop);
    std::string line;
    switch (n->op_type) {
      case TK_NAME: line = std::string(n->label->s_name) + ":"; break;
      case TK_NUMBER: line = std::to_string(n->tempLabel) + ":"; break;
      case TK_EQU: case TK_SET:
        line = std::string(n->label->s_name) + (n->op_type == TK_EQU ? " equ " : " set ") + exprText(n->op1);
        break;
      case TK_DB:
        line = "d" + std::to_string(n->subop);
        for (size_t i = 0; i < n->data.size(); ++i) line += (i ? "," : " ") + exprText(*n->data[i]);
        break;
      case TK_ENDM: line = "endm"; break;
      case TK_ORG: line = "org " + std::to_string(n->orgValue); break;
      default:
        line = k ? k->name : std::to_string(n->op_type);
        if (n->form) line += " " + exprText(n->op1);
        if (n->op2Kind || n->form == FORM_FSRINC) line += "," + exprText(n->op2);
        if (n->dest) line += n->dest == TK_W ? ",w" : ",f";
        break;
    }
    if (n->op_flags & NF_COMPJUMP) line += " [cj]";
    out += line + "\n";
  }
  return out;
}

}  // namespace asmtest
