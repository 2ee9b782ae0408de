// Reading the inputs: every intermediate-code file (or standard input), then
// the modules of the intermediate-code libraries that the program needs.
// parseIcode reads one stream record by record: declarations and tags go to
// the declaration reader, statements are queued on their function as
// prefix-order node lists, scopes open and close, attribute kinds and sets
// and sections are kept.  A malformed record is message 714 and reading goes
// on with the next word.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <strings.h>

#include "codegen/core.h"
#include "codegen/icrecords.h"
#include "codegen/select.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "objfmt/library.h"

namespace {

// Statements longer than this many words are damaged input.
constexpr size_t kMaxExprNodes = 200000;

bool isLabelOp(uint32_t op) {
  return op == OP_CBRANCH || op == OP_JUMP || op == OP_JUMPEND || op == OP_LABEL || op == OP_ENDLABEL;
}

int64_t mapLabel(CodeGen &cg, int64_t label) {
  // One lookup: a label met for the first time takes the next number.
  auto [it, fresh] = cg.rd.labelMap.try_emplace(std::make_pair(cg.rd.moduleNumber, label), 0);
  if (fresh) it->second = ++cg.rd.nextLabel;
  return it->second;
}

// One word of an expression as a node; null when the word is to be skipped
// (after its message or after a nested record).
TreeNode *readTerm(CodeGen &cg, IcodeStream &st, const char *word) {
  const unsigned char c0 = static_cast<unsigned char>(word[0]);
  if (icrec::isDigit(c0) || (c0 == '-' && icrec::isDigit(static_cast<unsigned char>(word[1])))) {
    const char *p = word + (c0 == '-' ? 1 : 0);
    uint64_t v = 0;
    for (; icrec::isDigit(static_cast<unsigned char>(*p)); ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');
    uint64_t quals = 0;
    for (; icrec::isUpper(static_cast<unsigned char>(*p)); ++p) quals |= qualBits(*p);
    TreeNode *n = new_node(cg, OP_CONST);
    n->t_val = static_cast<int64_t>(c0 == '-' ? (0 - v) : v);
    n->t_type = typeQualify(cg, cg.tyInt, quals);
    return n;
  }
  if (c0 == '.' && word[1] && word[1] != '.') {
    TreeNode *n = new_node(cg, OP_FCONST);
    n->t_fval = std::strtod(word + 1, nullptr);
    n->t_type = cg.tyDouble;
    return n;
  }
  if (c0 == '`' || c0 == '\'') {
    TypeRecord *t = typeParse(cg, word + 1);
    return new_type_node(cg, t ? t : cg.tyVoid);
  }
  if (c0 == '_' || icrec::isAlpha(c0) || c0 >= 0x80) {
    TreeNode *n = new_node(cg, OP_ID);
    n->t_sym = symLookup(cg, escapeName(word));
    n->t_type = n->t_sym->s_type;
    note_runtime_use(cg, n->t_sym);
    return n;
  }
  const int op = icodeKeyword(word);
  if (op < 0) {
    msg(730, word);
    return nullptr;
  }
  const uint32_t props = kOperators[op].props;
  if ((props & ARITY) == RESW) {
    switch (static_cast<uint32_t>(op)) {
      case 62: readEnumRecord(cg, st); return nullptr;    // "[c"
      case 68: readStructRecord(cg, st, false); return nullptr;  // "[s"
      case 70: readStructRecord(cg, st, true); return nullptr;   // "[u"
      case 71: readVarRecord(cg, st); return nullptr;     // "[v"
      default: msg(1121); return nullptr;
    }
  }
  if (static_cast<uint32_t>(op) == OP_ASM) return read_inline_asm(cg, st);
  TreeNode *n = new_node(cg, static_cast<uint32_t>(op));
  if (props & DOPTYPE) n->t_type = cg.tyVoid;
  if (static_cast<uint32_t>(op) == OP_SWITCH) {
    const bool speed = cg.opt.mode & M_SPEEDOPT, space = cg.opt.mode & M_SPACEOPT;
    const uint32_t pending = cg.data.pendingSwitch;
    n->t_swkind = (cg.opt.optLevel < 2 || (!speed && !space)) ? 1 : pending ? pending : speed ? 4 : 5;
    cg.data.pendingSwitch = 0;
  }
  return n;
}

// The word after which a statement or initialiser record is closed.
bool isClose(const char *w) { return w && std::strcmp(w, "]") == 0; }

void skipRecord(CodeGen &cg, IcodeStream &st) {
  // Words up to the record's "]"; the end of the input ends it too.
  while (const char *w = getToken(cg, st))
    if (isClose(w)) return;
  icodeError(cg);
}

void expectClose(CodeGen &cg, IcodeStream &st) {
  const char *w = getToken(cg, st);
  if (!isClose(w)) {
    icodeError(cg);
    if (w) pushBackToken(st, w);
  }
}

// "[x X<n> <name> ]"
void readSection(CodeGen &cg, IcodeStream &st) {
  const char *w = getToken(cg, st);
  if (!w || w[0] != 'X' || !std::isdigit(static_cast<unsigned char>(w[1]))) {
    msg_once(714);
    if (w && !isClose(w)) skipRecord(cg, st);
    return;
  }
  const uint32_t number = static_cast<uint32_t>(std::strtoul(w + 1, nullptr, 10));
  const char *name = getToken(cg, st);
  if (!name || isClose(name)) {
    msg_once(714);
    return;
  }
  Section *&sec = cg.rd.sections[name];
  if (!sec) {
    sec = cg.sectionRecs.make();
    sec->name = cache_string(name);
  }
  cg.rd.sectionByNumber[number] = sec;
  const char *close = getToken(cg, st);
  if (!isClose(close)) {
    msg_once(714);
    if (close) skipRecord(cg, st);
  }
}

// "[t ~ <name> <specs> ]" defines an attribute kind; "[t T<n> <kind>
// <values> ]" an attribute set.
void readAttr(CodeGen &cg, IcodeStream &st) {
  const char *w = getToken(cg, st);
  if (!w) {
    icodeError(cg);
    return;
  }
  if (std::strcmp(w, "~") == 0) {
    const char *name = getToken(cg, st);
    if (!name || isClose(name)) {
      icodeError(cg);
      return;
    }
    const char *kind = cache_string(name);
    if (cg.rd.attrDefs.count(kind)) {
      skipRecord(cg, st);
      return;
    }
    AttrDef *def = cg.attrDefRecs.make();
    def->name = kind;
    bool bad = false, repeat = false;
    const char *pname = nullptr;
    for (const char *s; (s = getToken(cg, st)) && !isClose(s);) {
      for (const char *p = s; *p; ++p) {
        uint32_t k = 0;
        switch (*p) {
          case '.': repeat = true; continue;
          case 'i': k = 1; break;
          case 's': k = 2; break;
          case 'd': k = 3; break;
          case 'v': k = 4; break;
          case 'k': k = 5; break;
          case 'p':
            if (pname) bad = true;
            pname = cache_string(p + 1);
            p += std::strlen(p) - 1;
            continue;
          default: bad = true; continue;
        }
        AttrParam ap{k, repeat, pname};
        (pname ? def->named : def->positional).push_back(ap);
        repeat = false;
        pname = nullptr;
      }
      if (st.atEnd) break;
    }
    if (repeat || (!def->positional.empty() && !def->named.empty())) bad = true;
    for (size_t i = 1; i < def->positional.size(); ++i)
      if (def->positional[i].repeatable) bad = true;
    if (def->positional.size() >= 2 && def->positional[0].repeatable) bad = true;
    if (bad) icodeError(cg);
    cg.rd.attrDefs[kind] = def;
    return;
  }
  if (w[0] != 'T') {
    icodeError(cg);
    skipRecord(cg, st);
    return;
  }
  const std::string setName = w;
  const char *kind = getToken(cg, st);
  auto it = kind ? cg.rd.attrDefs.find(cache_string(kind)) : cg.rd.attrDefs.end();
  if (it == cg.rd.attrDefs.end()) {
    icodeError(cg);
    if (kind && !isClose(kind)) skipRecord(cg, st);
    return;
  }
  AttrSet *set = cg.attrSetRecs.make();
  set->def = it->second;
  cg.rd.attrSets[setName] = set;
  // Values up to "]", grouped by "," for named parameters or in order for
  // positional ones.
  std::vector<AttrValue> values;
  const char *group = nullptr;
  for (const char *v; (v = getToken(cg, st));) {
    if (isClose(v) || std::strcmp(v, ",") == 0) {
      if (group) set->named.emplace_back(group, values);
      else if (!values.empty()) set->positional.push_back(values);
      values.clear();
      group = nullptr;
      if (isClose(v)) return;
      continue;
    }
    if (!set->def->named.empty() && !group) {
      bool known = false;
      for (const AttrParam &ap : set->def->named) known |= ap.name && std::strcmp(ap.name, v) == 0;
      if (!known) {
        icodeError(cg);
        skipRecord(cg, st);
        return;
      }
      group = cache_string(v);
      continue;
    }
    AttrValue av;
    if (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-') av.i = std::strtoll(v, nullptr, 10);
    else av.s = cache_string(v);
    values.push_back(av);
  }
  icodeError(cg);
}

void endFunction(CodeGen &cg) {
  if (cg.rd.curFunc && cg.rd.bodyOpen) {
    if (cg.rd.curFunc->s_func) cg.rd.curFunc->s_func->f_endline = cg.rd.srcLine;
    cg.funcList.push_back(cg.rd.curFunc);
    // The parameters were declared at file level, before the body's scope
    // opened: they leave the table with the function, so that a later
    // file-scope object of the same name neither merges with one nor is
    // hidden by one.
    for (SymbolRecord *p : cg.rd.curFunc->s_paramlist) {
      auto it = p ? cg.symtab.find(p->s_lexname) : cg.symtab.end();
      if (it == cg.symtab.end() || it->second != p) continue;
      p->s_installed = false;
      SymbolRecord *outer = p->s_shadow;
      for (int guard = 0; outer && !outer->s_installed && guard < 1000; ++guard) outer = outer->s_shadow;
      if (outer && outer->s_installed) it->second = outer;
      else cg.symtab.erase(it);
    }
  }
  cg.rd.bodyOpen = false;
  cg.rd.curFunc = nullptr;
  cg.rd.curIntLevel = 1;
  cg.rd.pragmaLevel = 1;
  cg.data.pendingSwitch = 0;
}

}  // namespace

bool icrec::readHeaderVersion(const char *line, unsigned &major, unsigned &minor) {
  // "Version " and two numbers of at most four digits each; the scan reads
  // the same bytes the same way.
  static constexpr char kWord[] = "Version ";
  if (text_hasPrefix(line, kWord)) {
    const char *p = line + sizeof kWord - 1;
    auto number = [&p](unsigned &value) {
      const char *start = p;
      unsigned v = 0;
      while (isDigit(static_cast<unsigned char>(*p)) && p - start < 5) v = v * 10 + static_cast<unsigned>(*p++ - '0');
      value = v;
      return p > start && p - start <= 4;
    };
    unsigned a = 0, b = 0;
    if (number(a) && *p++ == '.' && number(b) && !isDigit(static_cast<unsigned char>(*p))) {
      major = a;
      minor = b;
      return true;
    }
  }
  return std::sscanf(line, kHeaderScan, &major, &minor) == 2;
}

bool readExprWords(CodeGen &cg, IcodeStream &st, std::vector<TreeNode *> &out) {
  // Operands still owed, innermost last: (node, operands left).  The frames
  // live in the stream's vector above the ones of an enclosing expression
  // (a record nested in an expression reads its own), and leave it on
  // every return.
  std::vector<std::pair<TreeNode *, uint32_t>> &frames = st.exprFrames;
  struct Release {
    std::vector<std::pair<TreeNode *, uint32_t>> &v;
    size_t base;
    ~Release() { v.resize(base); }
  } release{frames, frames.size()};
  const size_t base = release.base;
  auto open = [&] { return frames.size() > base; };
  bool first = true;
  while (first || open()) {
    const char *w = getToken(cg, st);
    if (!w) {
      icodeError(cg);
      return false;
    }
    if (isClose(w)) {
      // A record closed inside the expression.
      icodeError(cg);
      pushBackToken(st, w);
      return false;
    }
    TreeNode *n = readTerm(cg, st, w);
    if (!n) continue;
    if (out.size() >= kMaxExprNodes) {
      icodeError(cg);
      return false;
    }
    // The last operand of a label operator is a label; of ":s" a string.
    if (open() && frames.back().second == 1) {
      const uint32_t parent = frames.back().first->t_op;
      if (isLabelOp(parent) && n->t_op == OP_CONST && !cg.rd.inInit) n->t_val = mapLabel(cg, n->t_val);
      else if (isLabelOp(parent) && n->t_op == OP_EMPTY) n->t_val = 0;
      else if (parent == OP_STRING) {
        if (n->t_op != OP_CONST) {
          icodeError(cg);
        } else {
          n->t_val += cg.rd.stringBase;
          cg.rd.stringHigh = std::max<uint32_t>(cg.rd.stringHigh, static_cast<uint32_t>(n->t_val));
          // The string node names its literal's symbol, for the operand
          // text of its address.
          frames.back().first->t_sym = strSym(cg, static_cast<uint32_t>(n->t_val));
        }
      }
    }
    out.push_back(n);
    first = false;
    if (open()) --frames.back().second;
    const uint32_t arity = kOperators[n->t_op].props & ARITY;
    const uint32_t operands = arity == UNARY ? 1 : arity == BINARY ? 2 : 0;
    if (operands) frames.push_back({n, operands});
    // A switch's operands end in its default label, a label number of the
    // module like those of the jumps.
    while (open() && frames.back().second == 0) {
      if (frames.back().first->t_op == OP_SWITCH && out.back()->t_op == OP_CONST && !cg.rd.inInit)
        out.back()->t_val = mapLabel(cg, out.back()->t_val);
      frames.pop_back();
    }
  }
  return true;
}

void parseIcode(CodeGen &cg, IcodeStream &st) {
  if (st.isFile) {
    const std::string header = streamGetLine(st).substr(0, 79);
    unsigned major = 0, minor = 0;
    if (!icrec::readHeaderVersion(header.c_str(), major, minor) ||
        !((major == 3 && minor == 2) || (major == 4 && minor == 0))) {
      msg(718, icrec::kAcceptMajor, icrec::kAcceptMinor);
    }
    cg.rd.versionMajor = major;
    cg.rd.versionMinor = minor;
    setSrcFile(cg, "");
  }
  init_reg_sets(cg);
  cg.rd.curIntLevel = 1;
  cg.rd.pragmaLevel = 1;
  cg.rd.attrSets.clear();

  while (const char *w = getToken(cg, st)) {
    const int op = icodeKeyword(w);
    const icrec::Kind kind = op < 0 ? icrec::Kind::None : icrec::kindOf(kOperators[op].spelling);
    switch (kind) {
      case icrec::Kind::Text: {
        // The rest of the line: a source line (";<file>: <line>: <text>"),
        // or inline assembly, which joins the open function's statements.
        TreeNode *n = read_inline_asm(cg, st);
        if (!n) break;
        if (cg.rd.curFunc && !cg.rd.bodyOpen) {
          new_func(cg, cg.rd.curFunc);
          cg.rd.bodyOpen = true;
        }
        if (cg.rd.bodyOpen && cg.rd.curFunc && cg.rd.curFunc->s_func) {
          n->t_note = cg.emit.pendingNote;
          cg.emit.pendingNote = nullptr;
          std::vector<TreeNode *> one{n};
          add_func_tree(cg, cg.rd.curFunc->s_func, one);
        } else {
          // Outside a function the text is written where it stands.
          if (!cg.opt.firstRun) gen_tree(cg, n);
          free_node(cg, n);
        }
        break;
      }
      case icrec::Kind::String: readStringRecord(cg, st); break;
      case icrec::Kind::Enum: readEnumRecord(cg, st); break;
      case icrec::Kind::Expr: {
        // The words are read into the stream's reused vector; the statement
        // keeps a copy of its own size.
        std::vector<TreeNode *> &words = st.exprWords;
        words.clear();
        const bool ok = readExprWords(cg, st, words);
        std::vector<TreeNode *> list(words.begin(), words.end());
        words.clear();
        if (!ok) {
          for (TreeNode *n : list) free_node(cg, n);
          skipRecord(cg, st);
          break;
        }
        expectClose(cg, st);
        if (!cg.rd.bodyOpen) {
          if (!cg.rd.curFunc) {
            icodeError(cg);
            for (TreeNode *n : list) free_node(cg, n);
            break;
          }
          new_func(cg, cg.rd.curFunc);
          cg.rd.bodyOpen = true;
        }
        // The source lines read since the last statement go with it.
        if (!list.empty()) list[0]->t_note = cg.emit.pendingNote;
        cg.emit.pendingNote = nullptr;
        add_func_tree(cg, cg.rd.curFunc->s_func, list);
        break;
      }
      case icrec::Kind::Body: expectClose(cg, st); break;
      case icrec::Kind::Init: readInitRecord(cg, st); break;
      case icrec::Kind::Names: readNamesRecord(cg, st); break;
      case icrec::Kind::Pragma: readPragmaRecord(cg, st); break;
      case icrec::Kind::Struct: readStructRecord(cg, st, false); break;
      case icrec::Kind::Union: readStructRecord(cg, st, true); break;
      case icrec::Kind::Attr: readAttr(cg, st); break;
      case icrec::Kind::Decl: readVarRecord(cg, st); break;
      case icrec::Kind::Section: readSection(cg, st); break;
      case icrec::Kind::ScopeOpen: blockEnter(cg); break;
      case icrec::Kind::ScopeClose:
        if (cg.rd.autmark.size() <= 1) {
          icodeError(cg);
          break;
        }
        blockExit(cg);
        if (cg.rd.autmark.size() == 1) endFunction(cg);
        break;
      default: icodeError(cg); break;
    }
  }
  // A function still open at the end of its stream ends there.
  if (cg.rd.bodyOpen) endFunction(cg);
}

namespace {

void readOneInput(CodeGen &cg, IcodeStream &st) {
  cg.rd.moduleNumber++;
  blockEnter(cg);
  parseIcode(cg, st);
  // Scopes the input left open close with it.
  while (cg.rd.autmark.size() > 1) blockExit(cg);
  blockExit(cg);
  cg.rd.stringBase = cg.rd.stringHigh;
}

bool isLibraryName(const std::string &name) {
  auto ends = [&](const char *suffix) {
    size_t n = std::strlen(suffix);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (icrec::toLower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
    return true;
  };
  return ends(".lpp") || ends(".a");
}

}  // namespace

void libScan(CodeGen &cg, const std::vector<std::string> &libraries) {
  // The modules' directory entries are kept; a body is descrambled only
  // when its module is loaded.
  struct Module {
    const std::string *path;
    std::string member;
    std::vector<std::string> defines;
    const std::vector<uint8_t> *file;
    size_t offset = 0, length = 0;
    uint32_t library = 0;
    bool loaded = false;
    std::string name() const { return *path + "(" + member + ")"; }
  };
  std::vector<Module> modules;
  std::vector<std::vector<uint8_t>> files;
  files.reserve(libraries.size());
  cg.data.libraryCount = static_cast<uint32_t>(libraries.size());
  uint32_t number = 0;
  for (const std::string &path : libraries) {
    ++number;
    files.emplace_back();
    std::vector<uint8_t> &file = files.back();
    if (!readWholeFile(path.c_str(), file)) {
      if (!cg.opt.firstRun) msg(140, "library", path);
      continue;
    }
    if (file.empty()) continue;  // an empty library holds no modules
    LibraryImage image;
    if (lib_readDirectory(std::span<const uint8_t>(file), image) != LibRead::Ok || image.bodiesEnd > file.size()) {
      icodeError(cg);
      continue;
    }
    for (LibraryDirectoryEntry &e : image.entries) {
      if (!lib_isSyntanName(e.name) || e.bodyOffset + e.length > file.size()) continue;
      Module m;
      m.library = number;
      m.path = &path;
      m.member = std::move(e.name);
      for (LibSymbol &s : e.symbols)
        if (s.type == LIBSYM_DEFINED) m.defines.push_back(std::move(s.name));
      m.file = &file;
      m.offset = static_cast<size_t>(e.bodyOffset);
      m.length = e.length;
      modules.push_back(std::move(m));
    }
  }
  // A module is loaded when it defines a root ("$root$<name>") not acted
  // on yet, or a name that is wanted (libSymWanted).  After each load the
  // scan starts again from the first module; a module is loaded at most
  // once, so the scan ends after at most as many loads as modules.
  for (const char *w : cg.opt.wanted) addWantedName(cg, w);
  // The helper routines the target registered: code selection may call
  // them, so their modules come with every program.
  for (const char *w : cg.wantedNames) addWantedName(cg, w);
  const bool trace = kvdebug_tracing();
  for (bool loadedOne = true; loadedOne;) {
    loadedOne = false;
    for (Module &m : modules) {
      if (m.loaded) continue;
      cg.data.currentLibrary = m.library;
      if (trace) kvdebug_printLine("module = %s (scanned=%d)", m.name().c_str(), 0);
      bool need = false;
      for (const std::string &d : m.defines) {
        if (trace) kvdebug_printLine("cp = \"%s\"", d.c_str());
        if (d.compare(0, 6, "$root$") == 0) {
          if (cg.data.roots.insert(d).second) {
            if (trace) kvdebug_printLine("\tadd to lib_roots");
            if (trace) kvdebug_printLine("\tdo_lib_sym=TRUE (%s)", d.c_str());
            need = true;
          }
        } else if (libSymWanted(cg, d.c_str())) {
          need = true;
        }
      }
      if (!need) continue;
      m.loaded = loadedOne = true;
      const std::string name = m.name();
      if (trace) kvdebug_printLine("Process Module:%s", name.c_str());
      // The body descrambled, without its carriage returns.
      std::string body(reinterpret_cast<const char *>(m.file->data() + m.offset), m.length);
      LibScrambler unscramble;
      unscramble.apply(reinterpret_cast<uint8_t *>(body.data()), body.size());
      if (body.find('\r') != std::string::npos) body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
      IcodeStream st;
      icode_openText(st, name.c_str(), std::move(body), true);
      st.library = true;
      cg.rd.libraryCode = true;
      readOneInput(cg, st);
      break;
    }
  }
  cg.data.currentLibrary = 0;
}

void addWantedName(CodeGen &cg, const char *name) { cg.data.wanted.insert(name); }

bool libSymWanted(CodeGen &cg, const char *name) {
  SymbolRecord *s = symFind(cg, name);
  // Referenced but neither defined nor given a body.
  if (s) return !s->s_func && (s->s_class == 0 || (s->s_flags & SF_EXTERN));
  return cg.data.wanted.count(name) != 0;
}

void readInputs(CodeGen &cg) {
  std::vector<std::string> libraries;
  std::vector<std::string> files;
  if (cg.opt.multiInput) {
    for (const std::string &a : cg.opt.positional) (isLibraryName(a) ? libraries : files).push_back(a);
  } else if (!cg.opt.positional.empty()) {
    files.push_back(cg.opt.positional[0]);
  }
  if (files.empty() && libraries.empty()) files.push_back("-");
  for (const std::string &f : files) {
    cg.rd.inputCounter++;
    cg.rd.libraryCode = false;
    IcodeStream st;
    if (f == "-") {
      // Read straight into the text (no buffer in this frame, which would
      // put every call below it on stack pages of their own), then the
      // carriage returns dropped.
      std::string text;
      size_t size = 0;
      for (size_t n;; size += n) {
        text.resize(size + 65536);
        if ((n = std::fread(&text[size], 1, 65536, stdin)) == 0) break;
      }
      text.resize(size);
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      icode_openText(st, "-", std::move(text), true);
    } else if (!icode_openFile(st, f.c_str())) {
      if (cg.opt.multiInput) msg(140, "intermediate", f);
      else msg_fatal(141, "input", f);
      continue;
    }
    readOneInput(cg, st);
  }
  cg.rd.libraryCode = true;
  msg_setPosition(nullptr, nullptr);
  if (!libraries.empty()) libScan(cg, libraries);
  cg.rd.libraryCode = false;
  cg.rd.stringBase = 0;
  cg.rd.moduleNumber = 0;
  shareStringTails(cg);
  prepareAllocation(cg);
}
