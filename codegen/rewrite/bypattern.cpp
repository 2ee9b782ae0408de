// Rewrite by pattern: trees that are better expressed as other trees (a
// long multiplication as a call of a runtime helper) are covered by the
// pattern table's rewrite goal; the pattern's text, intermediate code with
// a few macros, is expanded and read back into the tree that replaces the
// old one.  The general optimiser and the pattern rewrite alternate until
// neither changes the tree, at most 30 rounds.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codegen/rewrite/internal.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/stringcache.h"

using namespace rw;

namespace {

// Successive pattern rewrites of one statement before it counts as a loop.
constexpr int kPatternRounds = 30;

const char *operatorPiece(uint32_t op) {
  switch (op) {
    case O_NE:
    case O_LT: return "n";
    case O_EQ:
    case O_GE: return "";
    case O_MOD:
    case O_ASMOD: return "mod";
    case O_AND:
    case O_ASAND: return "and";
    case O_MUL:
    case O_ASMUL: return "mul";
    case O_PLUS:
    case O_ASADD: return "add";
    case O_INC: return "incf";
    case O_MINUS:
    case O_ASSUB: return "sub";
    case O_DEC: return "decf";
    case O_DIV:
    case O_ASDIV: return "div";
    case O_LSH:
    case O_ASLSH:
    case O_ROTL: return "l";
    case O_RSH:
    case O_ASRSH:
    case O_ROTR: return "r";
    case O_XOR:
    case O_ASXOR: return "xor";
    case O_OR:
    case O_ASOR: return "ior";
    case O_COMPL: return "com";
    default: return "";
  }
}

// The letter naming the arithmetic class in helper names.
const char *arithName(const TreeNode *t) {
  switch (tree_arith(t)) {
    case ARITH_SIGNED: return "a";
    case ARITH_UNSIGNED:
    case ARITH_BIT: return "l";
    case ARITH_FLOAT: return "f";
    default: return "";
  }
}

const char *sizeTypeName(uint32_t size) {
  switch (size) {
    case 0: return "v";
    case 1: return "c";
    case 2: return "i";
    case 3: return "m";
    case 4: return "l";
    case 8: return "o";
    default: msg(685, size); return "";
  }
}

// The name of a node's type normalised to a basic type.
std::string typeNameOf(CodeGen &cg, const TreeNode *t) {
  const TypeRecord *u = typeUnqual(t->t_type);
  const uint32_t size = tree_size(t);
  if (u && (u->t_item == T_PTR || (u->t_item == T_STRUCT && size < 5))) {
    const TypeRecord *b = typeBasic(cg, size, ARITH_UNSIGNED);
    return b && b->t_name ? b->t_name : "";
  }
  if (u && u->t_item == T_ENUM) {
    const TypeRecord *b = typeBasic(cg, size, u->t_arith == ARITH_UNSIGNED ? ARITH_UNSIGNED : ARITH_SIGNED);
    return b && b->t_name ? b->t_name : "";
  }
  return u && u->t_name ? u->t_name : typeString(t->t_type);
}

// The size letter or type name of a node for W3.
std::string nodeSizeName(CodeGen &cg, const TreeNode *t) {
  if (isBinary(t) && (tree_arith(t) == ARITH_SIGNED || tree_arith(t) == ARITH_UNSIGNED) && t->t_left && t->t_right) {
    const uint32_t size = std::max(tree_size(t->t_left), tree_size(t->t_right));
    uint8_t cls = tree_arith(t->t_left) == ARITH_UNSIGNED || tree_arith(t->t_right) == ARITH_UNSIGNED ? ARITH_UNSIGNED
                                                                                                     : ARITH_SIGNED;
    if (t->t_op == O_RSH || t->t_op == O_ASRSH) cls = tree_arith(t);
    const TypeRecord *b = typeBasic(cg, size, cls);
    if (b && b->t_name) return b->t_name;
  }
  return sizeTypeName(tree_size(t));
}

bool isPathWord(const std::string &w) {
  if (w.empty()) return false;
  if (w[0] == 'J') {
    size_t i = 1;
    while (i < w.size() && (w[i] == '0' || w[i] == '1')) ++i;
    return i + 1 == w.size() && w[i] == 'N';
  }
  for (char c : w)
    if (c != 'L' && c != 'R' && c != 'N') return false;
  return true;
}

// The subtree a path word names (null when the tree has no such part).
TreeNode *pathTarget(TreeNode *node, const std::string &w) {
  TreeNode *t = node;
  if (w[0] == 'J') {
    for (size_t i = 1; t && w[i] != 'N'; ++i) t = w[i] == '1' ? (isBinary(t) ? t->t_right : nullptr) : t->t_left;
    return t;
  }
  for (char c : w) {
    if (!t) return nullptr;
    if (c == 'L') t = isLeaf(t) ? nullptr : t->t_left;
    else if (c == 'R') t = isBinary(t) ? t->t_right : nullptr;
  }
  return t;
}

// Types a rebuilt tree bottom up as the tree builder does.  The copies of
// the old tree's parts keep the types they have (a member read at offset 0
// is typed as the member, not as the structure its address names).
void retype(CodeGen &cg, TreeNode *t, uint32_t depth, const std::vector<const TreeNode *> &kept) {
  if (!t || depth > 4000 || isLeaf(t)) return;
  if (std::find(kept.begin(), kept.end(), t) != kept.end()) return;
  retype(cg, t->t_left, depth + 1, kept);
  if (isBinary(t)) retype(cg, t->t_right, depth + 1, kept);
  TreeNode *l = t->t_left;
  switch (props(t->t_op) & DOPTYPE) {
    case DT_LONG: t->t_type = cg.tyLong; break;
    case DT_BOOL: t->t_type = cg.tyBit; break;
    case DT_VOID: t->t_type = cg.tyVoid; break;
    default:
      if (t->t_op == O_CONV && t->t_right) t->t_type = t->t_right->t_type;
      else if (t->t_op == O_CALL && l) {
        TypeRecord *f = typeUnqual(l->t_type);
        if (f && f->t_item == T_PTR) f = typeUnqual(f->t_next);
        t->t_type = f && f->t_item == T_FTN ? f->t_next : cg.tyInt;
      } else if (t->t_op == O_STAR && l) {
        TypeRecord *p = typeUnqual(l->t_type);
        t->t_type = p && (p->t_item == T_PTR || p->t_item == T_ARRAY) ? p->t_next : cg.tyVoid;
      } else if (t->t_op == O_ADDR && l) {
        t->t_type = typeDerive(cg, l->t_type ? l->t_type : cg.tyVoid, T_PTR);
      } else if (l) {
        t->t_type = l->t_type;
      }
      break;
  }
  if (!t->t_type) t->t_type = cg.tyVoid;
  fixHeight(t);
}

TreeNode *substitute(CodeGen &cg, TreeNode *t, TreeNode *node, const std::vector<std::pair<SymbolRecord *, std::string>> &holes,
                     uint32_t depth, std::vector<const TreeNode *> &copies) {
  if (!t || depth > 4000) return t;
  if (t->t_op == O_ID)
    for (const auto &h : holes)
      if (t->t_sym == h.first) {
        TreeNode *part = pathTarget(node, h.second);
        if (!part) msg_fatal(1119, h.second.c_str());
        free_node(cg, t);
        TreeNode *copy = copy_tree(cg, part);
        copies.push_back(copy);
        return copy;
      }
  for (TreeNode *&a : t->t_args) a = substitute(cg, a, node, holes, depth + 1, copies);
  if (isUnary(t) || isBinary(t)) t->t_left = substitute(cg, t->t_left, node, holes, depth + 1, copies);
  if (isBinary(t)) t->t_right = substitute(cg, t->t_right, node, holes, depth + 1, copies);
  return t;
}

// The runtime's floating helpers return a floating value as its bit
// pattern in an integer of the same size: the conversion of such a result
// to the floating type the rewrite text names takes the bits as they are,
// so the call itself is given that type.
TreeNode *floatHelperResults(CodeGen &cg, TreeNode *t, uint32_t depth) {
  if (!t || depth > 4000 || isLeaf(t)) return t;
  t->t_left = floatHelperResults(cg, t->t_left, depth + 1);
  if (isBinary(t)) t->t_right = floatHelperResults(cg, t->t_right, depth + 1);
  TreeNode *c = t->t_left;
  if (t->t_op == O_CONV && tree_arith(t) == ARITH_FLOAT && c && c->t_op == OP_CALL && c->t_left &&
      c->t_left->t_op == OP_ID && c->t_left->t_sym && true &&
      text_hasPrefix(symCallName(c->t_left->t_sym), "___") && tree_size(c) == tree_size(t) &&
      (tree_arith(c) == ARITH_SIGNED || tree_arith(c) == ARITH_UNSIGNED)) {
    c->t_type = t->t_type;
    return dropConv(cg, t);
  }
  return t;
}

// Reads one expression of a rewrite text, its path words naming copies of
// parts of `node`; null when the text holds no expression.
TreeNode *readRewriteExpr(CodeGen &cg, TreeNode *node, const std::string &text) {
  std::string words;
  std::vector<std::pair<SymbolRecord *, std::string>> holes;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) words += text[at++];
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) break;
    std::string w = text.substr(at, end - at);
    if (w[0] == 'J' && !isPathWord(w) && w.size() > 1 && (w[1] == '0' || w[1] == '1')) msg_fatal(1118, w.c_str());
    if (isPathWord(w)) {
      const std::string hole = "__rwpath" + std::to_string(holes.size());
      SymbolRecord *s = symLookup(cg, hole.c_str());
      s->s_flags |= SF_FAKE;
      holes.emplace_back(s, w);
      w = hole;
    }
    words += w;
    at = end;
  }
  IcodeStream st;
  icode_openText(st, "rewrite", words, false);
  std::vector<TreeNode *> list;
  if (!readExprWords(cg, st, list)) {
    for (TreeNode *n : list) free_node(cg, n);
    return nullptr;
  }
  TreeNode *t = buildtree(cg, list);
  for (TreeNode *n : list) free_node(cg, n);
  if (!t) return nullptr;
  std::vector<const TreeNode *> copies;
  t = substitute(cg, t, node, holes, 0, copies);
  retype(cg, t, 0, copies);
  return floatHelperResults(cg, t, 0);
}

void readRecords(CodeGen &cg, const std::string &text) {
  if (text.empty()) return;
  IcodeStream st;
  icode_openText(st, "rewrite", text, false);
  parseIcode(cg, st);
}

TreeNode *rewriteBelow(CodeGen &cg, TreeNode *tree, uint32_t depth);

// What the optimiser reads of a statement and the counters it advances:
// every node by its address (a replaced node is a change) with its
// operator, flags, type, value, position, note, symbol and that symbol's
// marks, level count, operands and arguments, in walk order.  The
// selection's other results are left out (the optimiser neither reads nor
// writes them; the next selection makes them again), and so are the
// heights, which a walk sets again below a node before its rule reads them.
// Two runs of the optimiser over the same words do the same.
class OptimiserInput {
 public:
  // Takes the words of a statement; false when it has more nodes than are kept.
  bool take(CodeGen &cg, const TreeNode *t) {
    count_ = 0;
    counters(cg, counters_);
    return take(t, 0);
  }
  // Whether a statement and the counters give the words last taken.
  bool same(CodeGen &cg, const TreeNode *t) const {
    Words now;
    counters(cg, now);
    size_t at = 0;
    return now == counters_ && same(t, at, 0) && at == count_;
  }

 private:
  static constexpr size_t kNodes = 16;
  using Words = std::array<uint64_t, 17>;

  static void counters(CodeGen &cg, Words &w) {
    w = {cg.rw.tempNext, uint64_t{cg.rw.tempSerial} << 32 | cg.rw.sumSequence,
         uint64_t{cg.rw.pending} << 1 | cg.treeChanged, cg.tmpl.labelCounter, static_cast<uint64_t>(cg.rd.nextLabel),
         uint64_t{msg_errorCount()} << 32 | msg_warningCount()};
  }
  static void of(const TreeNode *t, Words &w) {
    uint64_t fval = 0;
    std::memcpy(&fval, &t->t_fval, sizeof fval);
    const SymbolRecord *s = t->t_sym;
    w = {reinterpret_cast<uintptr_t>(t), uint64_t{t->t_op} << 32 | t->t_flag,
         reinterpret_cast<uintptr_t>(t->t_type), uint64_t{t->t_swkind} << 32 | t->t_line,
         static_cast<uint64_t>(t->t_val), fval, reinterpret_cast<uintptr_t>(t->t_file),
         reinterpret_cast<uintptr_t>(t->t_note), reinterpret_cast<uintptr_t>(t->t_text),
         reinterpret_cast<uintptr_t>(t->t_funptr), reinterpret_cast<uintptr_t>(s), t->t_serial,
         uint64_t{t->t_nlevel} << 32 | t->t_args.size(), reinterpret_cast<uintptr_t>(t->t_left),
         reinterpret_cast<uintptr_t>(t->t_right), s ? s->s_flags : 0,
         s ? uint64_t{s->s_track} << 32 | s->s_refcount : 0};
  }
  bool take(const TreeNode *t, uint32_t depth) {
    if (!t) return true;
    if (count_ == kNodes || depth > 4000) return false;
    of(t, nodes_[count_++]);
    for (const TreeNode *a : t->t_args)
      if (!take(a, depth + 1)) return false;
    if ((isUnary(t) || isBinary(t)) && !take(t->t_left, depth + 1)) return false;
    return !isBinary(t) || take(t->t_right, depth + 1);
  }
  bool same(const TreeNode *t, size_t &at, uint32_t depth) const {
    if (!t) return true;
    if (at == count_ || depth > 4000) return false;
    Words w;
    of(t, w);
    if (w != nodes_[at++]) return false;
    for (const TreeNode *a : t->t_args)
      if (!same(a, at, depth + 1)) return false;
    if ((isUnary(t) || isBinary(t)) && !same(t->t_left, at, depth + 1)) return false;
    return !isBinary(t) || same(t->t_right, at, depth + 1);
  }

  std::array<Words, kNodes> nodes_;
  Words counters_;
  size_t count_ = 0;
};

TreeNode *rewriteAt(CodeGen &cg, TreeNode *tree, uint32_t depth) {
  if (!tree || depth > 4000) return nullptr;
  // The target marks eeprom accesses and keeps the address of an eeprom
  // object (and what lies below it) from being rewritten again.
  if (!mark_eeprom_access(cg, tree)) return nullptr;
  // An operator that no rewrite pattern covers, without an argument list:
  // its selection would fail at once, leaving nothing that the next
  // selection does not make again but the message position.
  if (cg.patterns && tree->t_args.empty() && tree->t_op != OP_ASM &&
      pattern_lookup(*cg.patterns, cg.patterns->goalRewrite, tree->t_op) == 0) {
    select_setPosition(cg, tree);
    return rewriteBelow(cg, tree, depth);
  }
  if (cg.patterns && select_tree(cg, tree, cg.patterns->goalRewrite, cg.sel.allocatable) == 0 && tree->t_nlevel) {
    const int16_t pn = tree->t_pat[tree->t_nlevel - 1];
    if (pn > 0 && static_cast<uint32_t>(pn) < cg.patterns->recordCount) {
      const PatternTable &tab = *cg.patterns;
      const PatternRecord &p = tab.records[pn];
      if (*tab.code(p)) readRecords(cg, expand_rewrite(cg, tree, tab.code(p)));
      if (p.p_nopnd == 0 || !*tab.operand(p, 0)) return nullptr;
      const std::string text = expand_rewrite(cg, tree, tab.operand(p, 0));
      if (text.empty()) return nullptr;
      TreeNode *fresh = readRewriteExpr(cg, tree, text);
      if (!fresh) return nullptr;
      fresh->t_note = tree->t_note;
      tree->t_note = nullptr;
      free_tree(cg, tree);
      if (*tab.post(p)) readRecords(cg, expand_rewrite(cg, fresh, tab.post(p)));
      return fresh;
    }
  }
  return rewriteBelow(cg, tree, depth);
}

TreeNode *rewriteBelow(CodeGen &cg, TreeNode *tree, uint32_t depth) {
  if (isLeaf(tree)) return nullptr;
  if (isBinary(tree)) {
    if (TreeNode *r = rewriteAt(cg, tree->t_right, depth + 1)) {
      tree->t_right = r;
      fixHeight(tree);
      return tree;
    }
  }
  bool changed = false;
  for (TreeNode *&a : tree->t_args)
    if (TreeNode *r = rewriteAt(cg, a, depth + 1)) {
      a = r;
      changed = true;
    }
  if (changed) return tree;
  if (TreeNode *l = rewriteAt(cg, tree->t_left, depth + 1)) {
    tree->t_left = l;
    fixHeight(tree);
    return tree;
  }
  return nullptr;
}

}  // namespace

std::string expand_rewrite(CodeGen &cg, TreeNode *node, const char *text) {
  std::string out;
  const size_t n = std::strlen(text);
  bool inTypeWord = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') inTypeWord = false;
    if (c == '`') inTypeWord = true;
    if (std::strchr("ACNOQTWZ", c) && c) {
      size_t j = i + 1;
      uint32_t k = 0;
      if (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) k = static_cast<uint32_t>(text[j++] - '0');
      if (j < n && (text[j] == 'L' || text[j] == 'R' || text[j] == 'N')) {
        TreeNode *subj = text[j] == 'L' ? (isLeaf(node) ? nullptr : node->t_left)
                         : text[j] == 'R' ? (isBinary(node) ? node->t_right : nullptr)
                                          : node;
        if (subj) {
          switch (c) {
            case 'A': out += arithName(subj); break;
            case 'C':
              if (k == 9) {
                msg(712);
                return "";
              }
              if (subj->t_op == O_BITFIELD && subj->t_sym) out += std::to_string(subj->t_sym->s_bitoff);
              break;
            case 'N': out += std::to_string(new_label(cg)); break;
            case 'O': out += k == 9 ? kOperators[subj->t_op].spelling : operatorPiece(subj->t_op); break;
            case 'Q': {
              const char *m = k < 9 ? op_mnemonic(cg, subj->t_op, k, isUnsigned(subj->t_left ? subj->t_left : subj)) : nullptr;
              out += m ? m : (k >= 9 ? kOperators[subj->t_op].spelling : operatorPiece(subj->t_op));
              break;
            }
            case 'T':
              if (subj->t_op == O_BITFIELD && subj->t_sym) out += std::to_string(subj->t_sym->s_bitwidth);
              break;
            case 'W':
              if (k == 3) out += nodeSizeName(cg, subj);
              else if (k == 9) out += typeNameOf(cg, subj);
              else out += putwsize(tree_size(subj), k);
              break;
            case 'Z': out += std::to_string(tree_size(subj)); break;
            default: break;
          }
          i = j;
          continue;
        }
      }
    }
    if (!inTypeWord && std::strchr("$&*-:", c) && c && i + 1 < n && std::islower(static_cast<unsigned char>(text[i + 1]))) {
      out += c;
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
      ++i;
      continue;
    }
    if (c == ',' && i + 1 < n && text[i + 1] == ',') {
      out += ';';
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

TreeNode *rewrite_by_pattern(CodeGen &cg, TreeNode *tree) {
  if (!tree) return nullptr;
  if (tree->t_file) {
    cg.rd.srcFile = tree->t_file;
    cg.rd.srcLine = tree->t_line;
  }
  return rewriteAt(cg, tree, 0);
}

TreeNode *rewrite_until_stable(CodeGen &cg, TreeNode *tree) {
  struct Flag {
    CodeGen &cg;
    Flag(CodeGen &c) : cg(c) { cg.rw.inRewrite = cg.sel.inRewrite = true; }
    ~Flag() { cg.rw.inRewrite = cg.sel.inRewrite = false; }
  } flag(cg);
  if (!tree || tree->t_op == O_ASM) return tree;
  OptimiserInput input;
  for (int round = 0; round < kPatternRounds; ++round) {
    const bool taken = input.take(cg, tree);
    tree = optimise_tree(cg, tree);
    // The optimiser left the statement and the counters as it found them.
    const bool settled = taken && input.same(cg, tree);
    TreeNode *r = rewrite_by_pattern(cg, tree);
    if (!r) {
      // A statement the optimiser left as it was, and the rewrite by
      // pattern too, would go through the optimiser once more to the same
      // end: nothing changes but the message position, which its last pass
      // sets to the statement's.
      if (settled && input.same(cg, tree)) {
        if (tree->t_file) {
          cg.rd.srcFile = tree->t_file;
          cg.rd.srcLine = tree->t_line;
          msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
        }
      } else {
        tree = optimise_tree(cg, tree);
      }
      // A branch decided only now (never taken) leaves its constant: no statement.
      if (tree && (tree->t_op == O_CONST || tree->t_op == O_FCONST)) {
        free_tree(cg, tree);
        return nullptr;
      }
      return tree;
    }
    tree = r;
  }
  tree = optimise_tree(cg, tree);
  msg_fatal(1059);
}
