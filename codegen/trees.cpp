// Expression trees: the operator list (also the keyword table of the
// intermediate code) with its property words, the node pool, copies, and
// the building of one tree from a statement's prefix-order word list.
#include <algorithm>
#include <cstring>
#include <string>

#include "codegen/core.h"
#include "common/alert.h"
#include "common/stringcache.h"

constexpr OperatorEntry kOperators[OP_COUNT] = {
    {"", 0xC},          {"!", 0x627},       {"!=", 0x68},       {"#", 0x4},        {"#T", 0x14},
    {"$", 0xC208},      {"$U", 0xC004},     {"$UE", 0xC004},    {"%", 0x408},      {"&", 0x12C48},
    {"&&", 0x4328},     {"&U", 0x4},        {"(", 0xC008},      {"(.", 0x4004},    {"(1", 0x4004},
    {"(2", 0x4004},     {"(3", 0x4004},     {"(4", 0x4004},     {")", 0xC004},     {"*", 0x12848},
    {"*U", 0x4},        {"+", 0x12849},     {"++", 0x8008},     {"+U", 0x4},       {",", 0xC008},
    {"-", 0x10808},     {"--", 0x8008},     {"->", 0x208},      {"-U", 0x807},     {".", 0x8},
    {"..", 0x30},       {"/", 0x10408},     {":", 0x4008},      {":=", 0x8008},    {":U", 0xC004},
    {":UE", 0xC004},    {":s", 0x4004},     {";", 0x108},       {";;", 0xC},       {"<", 0x28},
    {"<<", 0x10888},    {"<=", 0x28},       {"=", 0x8008},      {"=%", 0x8008},    {"=&", 0x8808},
    {"=*", 0x8808},     {"=+", 0x8808},     {"=-", 0x8808},     {"=/", 0x8008},    {"=<<", 0x8888},
    {"==", 0x68},       {"=>>", 0x8088},    {"=^", 0x8808},     {"=|", 0x8808},    {">", 0x28},
    {">=", 0x28},       {">>", 0x10488},    {"?", 0x4308},      {"@", 0xC004},     {"[;", 0x8030},
    {"[\\", 0xC008},    {"[a", 0xC},        {"[c", 0xC},        {"[e", 0xC},       {"[f", 0xC},
    {"[i", 0xC},        {"[n", 0xC},        {"[p", 0xC},        {"[s", 0xC},       {"[t", 0xC},
    {"[u", 0xC},        {"[v", 0xC},        {"[x", 0xC},        {"^", 0x12C48},    {"{", 0xC},
    {"|", 0x12C48},     {"||", 0x4328},     {"}", 0xC},         {"~", 0x807},      {"RECIP", 0x4},
    {"TYPE", 0x0},      {"ID", 0x2},        {"CONST", 0x10},    {"FCONST", 0x10},  {"REG", 0x2},
    {"INAREG", 0x4004}, {"BITFIELD", 0x4},  {"CALLARGS", 0xC004}, {"CALLZAP", 0xC004}, {"CALLRESULT", 0xC000},
    {";(", 0x4108},     {"Literal", 0x0},   {"<<>=", 0x8008},   {">><=", 0x8008},  {"Push", 0xC004},
    {"Pushsp", 0xC000},
};

// The operators the code names by number are where their spellings put
// them: a keyword added to the sorted list moves the numbers after it.
namespace {

constexpr bool spelled(OpNumber op, const char *text) {
  const char *s = kOperators[op].spelling;
  for (; *s && *s == *text; s++, text++) {
  }
  return *s == *text;
}

}  // namespace

static_assert(spelled(OP_CBRANCH, "$") && spelled(OP_JUMP, "$U") && spelled(OP_JUMPEND, "$UE") &&
              spelled(OP_ANDAND, "&&") && spelled(OP_ADDR, "&U") && spelled(OP_CALL, "(") &&
              spelled(OP_FORCE, ")") && spelled(OP_STAR, "*U") && spelled(OP_INCR, "++") &&
              spelled(OP_COMMA, ",") && spelled(OP_DECR, "--") && spelled(OP_CONV, "->") &&
              spelled(OP_MEMBER, ".") && spelled(OP_EMPTY, "..") && spelled(OP_COLON, ":") &&
              spelled(OP_CALLASSIGN, ":=") && spelled(OP_LABEL, ":U") && spelled(OP_ENDLABEL, ":UE") &&
              spelled(OP_STRING, ":s") && spelled(OP_ASSIGN, "=") && spelled(OP_EQUAL, "==") &&
              spelled(OP_ASSIGNOR, "=|") && spelled(OP_QUEST, "?") && spelled(OP_INITOP, "@") &&
              spelled(OP_ASM, "[;") && spelled(OP_SWITCH, "[\\") && spelled(OP_OROR, "||") &&
              spelled(OP_LASTWORD, "~") && spelled(OP_TYPE, "TYPE") && spelled(OP_ID, "ID") &&
              spelled(OP_CONST, "CONST") && spelled(OP_FCONST, "FCONST") && spelled(OP_REG, "REG") &&
              spelled(OP_BITFIELD, "BITFIELD"));

namespace {

// The keywords (entries 0 to OP_LASTWORD) are at most three bytes long, so
// a word's first three bytes are its key; a table of 256 slots indexed by a
// hash of the key, made at compile time, finds a keyword in one or two
// probes.
constexpr uint32_t kKeywordSlots = 256;

constexpr uint32_t keywordKey(const char *w) {
  uint32_t k = 0;
  for (int i = 0; i < 3 && w[i]; ++i) k |= static_cast<uint32_t>(static_cast<unsigned char>(w[i])) << (8 * i);
  return k;
}

constexpr uint32_t keywordSlot(uint32_t key) { return (key * 0x9E3779B1u) >> 24; }

struct KeywordTable {
  uint32_t key[kKeywordSlots] = {};
  int8_t op[kKeywordSlots] = {};  // -1: an empty slot
};

constexpr KeywordTable makeKeywordTable() {
  KeywordTable t;
  for (uint32_t i = 0; i < kKeywordSlots; ++i) t.op[i] = -1;
  for (uint32_t op = 0; op <= OP_LASTWORD; ++op) {
    const uint32_t key = keywordKey(kOperators[op].spelling);
    uint32_t i = keywordSlot(key);
    while (t.op[i] >= 0) i = (i + 1) % kKeywordSlots;
    t.key[i] = key;
    t.op[i] = static_cast<int8_t>(op);
  }
  return t;
}

constexpr KeywordTable kKeywords = makeKeywordTable();

constexpr int keywordOf(const char *word) {
  // Longer than every keyword.
  if (word[0] && word[1] && word[2] && word[3]) return -1;
  const uint32_t key = keywordKey(word);
  for (uint32_t i = keywordSlot(key);; i = (i + 1) % kKeywordSlots) {
    if (kKeywords.op[i] < 0) return -1;
    if (kKeywords.key[i] == key) return kKeywords.op[i];
  }
}

constexpr bool keywordsFound() {
  for (uint32_t op = 0; op <= OP_LASTWORD; ++op)
    if (keywordOf(kOperators[op].spelling) != static_cast<int>(op)) return false;
  return true;
}
static_assert(keywordsFound(), "every keyword is at most three bytes long and found in its own entry");

constexpr uint32_t opOf(const char *word) { return static_cast<uint32_t>(keywordOf(word)); }

// Operators the tree builder folds or types by hand.  ";(" is not among the
// keywords, so kSeqArgsOp matches no node.
constexpr uint32_t kMinusOp = opOf("-"), kNegOp = opOf("-U"), kPlusOp = opOf("+"), kQuestOp = opOf("?"),
                   kSeqOp = opOf(";"), kSeqArgsOp = opOf(";("), kConstUOp = opOf("#T");

// The operators finishNode types by hand have operands, so that a leaf
// typed as its left operand may skip them.
constexpr bool handTypedHaveOperands() {
  for (uint32_t op : {kMinusOp, kNegOp, kQuestOp, kSeqOp, uint32_t{OP_STRING}, uint32_t{OP_CONV}, uint32_t{OP_MEMBER},
                      uint32_t{OP_CALL}, uint32_t{OP_STAR}, uint32_t{OP_ADDR}, uint32_t{OP_COLON}})
    if ((kOperators[op].props & ARITY) == NULLARY) return false;
  return true;
}
static_assert(handTypedHaveOperands(), "a hand-typed operator without operands would skip its typing");

// A node taken from the free list or the pool, made a copy of `from` with a
// serial number of its own.
inline __attribute__((always_inline)) TreeNode *copy_node(CodeGen &cg, const TreeNode &from) {
  TreeNode *n = cg.freeNodes;
  if (n) {
    // The fields as one block; the operand vector keeps its storage.
    cg.freeNodes = n->t_freenext;
    static_cast<TreeNodeFields &>(*n) = from;
    n->t_args = from.t_args;
  } else {
    n = cg.nodes.make(from);
  }
  n->t_serial = ++cg.nodeSerial;
  cg.treeChanged = true;
  return n;
}

}  // namespace

int icodeKeyword(const char *word) { return keywordOf(word); }

TreeNode *new_node(CodeGen &cg, uint32_t op) {
  TreeNode *n = cg.freeNodes;
  if (n) {
    cg.freeNodes = n->t_freenext;
    n->~TreeNode();
    new (n) TreeNode();
  } else {
    n = cg.nodes.make();
  }
  n->t_op = op;
  n->t_flag = TN_INUSE;
  n->t_file = cg.rd.srcFile;
  n->t_line = cg.rd.srcLine;
  n->t_serial = ++cg.nodeSerial;
  cg.treeChanged = true;
  return n;
}

TreeNode *new_type_node(CodeGen &cg, TypeRecord *type) {
  const bool changed = cg.treeChanged;
  TreeNode *n = new_node(cg, OP_TYPE);
  n->t_type = type;
  cg.treeChanged = changed;
  return n;
}

void free_node(CodeGen &cg, TreeNode *node) {
  if (!node || !(node->t_flag & TN_INUSE)) return;
  for (TreeNode *a : node->t_args) free_tree(cg, a);
  node->t_args.clear();
  node->t_flag = 0;
  node->t_freenext = cg.freeNodes;
  cg.freeNodes = node;
  cg.treeChanged = true;
}

void free_tree(CodeGen &cg, TreeNode *tree) {
  if (!tree) return;
  const uint32_t arity = kOperators[tree->t_op].props & ARITY;
  if (arity != NULLARY && arity != RESW) free_tree(cg, tree->t_left);
  if (arity == BINARY) free_tree(cg, tree->t_right);
  free_node(cg, tree);
}

TreeNode *copy_tree(CodeGen &cg, const TreeNode *tree) {
  if (!tree) return nullptr;
  TreeNode *n = copy_node(cg, *tree);
  n->t_args.clear();
  for (const TreeNode *a : tree->t_args) n->t_args.push_back(copy_tree(cg, a));
  const uint32_t arity = kOperators[tree->t_op].props & ARITY;
  n->t_left = arity == UNARY || arity == BINARY ? copy_tree(cg, tree->t_left) : nullptr;
  n->t_right = arity == BINARY ? copy_tree(cg, tree->t_right) : nullptr;
  return n;
}

namespace {

// Statement trees deeper than this are damaged input.
constexpr uint32_t kMaxHeight = 2000;

// MEMBER (TYPE, CONST k): the k-th member of the type, an enumeration
// constant's value or a struct member's offset, as a constant typed as the
// type; null (the node stays) when the type has no such member.
TreeNode *memberConstant(CodeGen &cg, TreeNode *n) {
  TypeRecord *type = n->t_left->t_type;
  TypeRecord *u = typeUnqual(type);
  const int64_t k = n->t_right->t_val;
  if (!u || (u->t_item != T_ENUM && u->t_item != T_STRUCT) || k < 0 || static_cast<uint64_t>(k) >= u->t_members.size())
    return nullptr;
  const SymbolRecord *m = u->t_members[static_cast<size_t>(k)];
  if (!m) return nullptr;
  TreeNode *c = n->t_right;
  c->t_val = u->t_item == T_ENUM ? static_cast<int64_t>(m->s_address) : static_cast<int64_t>(m->s_offset);
  c->t_type = type;
  c->t_height = 0;
  n->t_right = nullptr;
  free_tree(cg, n);
  return c;
}

// The k-th member of a struct type, or null.
SymbolRecord *memberOf(TypeRecord *type, int64_t k) {
  TypeRecord *u = typeUnqual(type);
  if (!u || u->t_item != T_STRUCT || k < 0 || static_cast<uint64_t>(k) >= u->t_members.size()) return nullptr;
  return u->t_members[static_cast<size_t>(k)];
}

// The node made of its built operands: folded where it folds, typed by
// its operator.  Kept out of the recursive walk so that the walk's frame
// stays small on deep trees.
__attribute__((noinline)) TreeNode *finishNode(CodeGen &cg, TreeNode *n) {
  const uint32_t props = kOperators[n->t_op].props, arity = props & ARITY;
  // A leaf typed as its left operand (a name, a type) folds nothing: it
  // keeps its type, a name its symbol's.
  if (arity == NULLARY && (props & DOPTYPE) == DT_LEFT) {
    if (n->t_op == OP_ID && n->t_sym) n->t_type = n->t_sym->s_type;
    if (!n->t_type) n->t_type = cg.tyVoid;
    return n;
  }
  // A conditional on a constant is the arm it chooses (zero: the second).
  if (n->t_op == kQuestOp && n->t_left && n->t_left->t_op == OP_CONST && n->t_right && n->t_right->t_op == OP_COLON &&
      n->t_right->t_left && n->t_right->t_right) {
    TreeNode *colon = n->t_right;
    TreeNode *arm = n->t_left->t_val ? colon->t_left : colon->t_right;
    (n->t_left->t_val ? colon->t_left : colon->t_right) = nullptr;
    free_tree(cg, n);
    return arm;
  }
  // a - -b is a + b.
  if (n->t_op == kMinusOp && n->t_right && n->t_right->t_op == kNegOp && n->t_right->t_left) {
    TreeNode *neg = n->t_right;
    n->t_right = neg->t_left;
    neg->t_left = nullptr;
    free_node(cg, neg);
    n->t_op = kPlusOp;
  }
  // A member named through its type, not an object: the value of an
  // enumeration constant, or the offset of a struct member, as a constant
  // of that type.
  if (n->t_op == OP_MEMBER && n->t_left && n->t_left->t_op == OP_TYPE && n->t_right && n->t_right->t_op == OP_CONST) {
    if (TreeNode *c = memberConstant(cg, n)) return c;
  }
  // A name takes its symbol's type as it stands now (a later declaration
  // may have completed it); other nodes by the operator's class: the left
  // operand's, or a fixed one.
  if (n->t_op == OP_ID && n->t_sym) n->t_type = n->t_sym->s_type;
  switch (kOperators[n->t_op].props & DOPTYPE) {
    case DT_LONG:
      // The widest type of the constant's class: a floating constant is a
      // double (a long would make `1.0 / w` an integer division).
      n->t_type = n->t_op == kConstUOp ? typeBasic(cg, 2, ARITH_UNSIGNED)
                  : n->t_op == OP_FCONST && cg.tyDouble ? cg.tyDouble
                                                         : cg.tyLong;
      if (!n->t_type) n->t_type = cg.tyLong;
      break;
    case DT_BOOL:
      n->t_type = cg.tyBit;
      // A truth value the compiler made stays marked as its operands are.
      if ((n->t_left && (n->t_left->t_flag & TN_COMPILER)) ||
          (arity == BINARY && n->t_right && (n->t_right->t_flag & TN_COMPILER)))
        n->t_flag |= TN_COMPILER;
      break;
    case DT_VOID:
      if (!n->t_type || n->t_op != OP_ASM) n->t_type = cg.tyVoid;
      break;
    default:
      if (n->t_op == OP_STRING && cg.tyStringLit) {
        // A string literal is the address of its first character (the
        // intermediate code writes only the literal's number); the literal
        // lies in program memory, whose addresses take two bytes.
        n->t_type = typeDerive(cg, cg.tyStringLit, T_PTR);
        n->t_type->t_size = 2;
      } else if (n->t_op == OP_CONV && n->t_right) {
        n->t_type = n->t_right->t_type;
        if (n->t_left && (n->t_left->t_flag & TN_COMPILER)) n->t_flag |= TN_COMPILER;
      } else if ((n->t_op == kSeqOp || n->t_op == kSeqArgsOp) && n->t_right && n->t_right->t_type) {
        // A sequence has the value of its last part.
        n->t_type = n->t_right->t_type;
      } else if (n->t_op == OP_MEMBER && n->t_left && n->t_right && n->t_right->t_op == OP_CONST &&
                 memberOf(n->t_left->t_type, n->t_right->t_val)) {
        // A member of an object: the member's type, with the object's
        // qualifiers.
        SymbolRecord *m = memberOf(n->t_left->t_type, n->t_right->t_val);
        n->t_sym = m;
        n->t_type = typeQuals(n->t_left->t_type) ? typeQualify(cg, m->s_type, typeQuals(n->t_left->t_type)) : m->s_type;
      } else if (n->t_op == OP_CALL && n->t_left) {
        TypeRecord *f = n->t_left->t_type;
        if (f && typeUnqual(f) && typeUnqual(f)->t_item == T_PTR) f = typeUnqual(f)->t_next;
        f = typeUnqual(f);
        n->t_type = f && f->t_item == T_FTN ? f->t_next : cg.tyInt;
      } else if (n->t_op == OP_STAR && n->t_left) {
        TypeRecord *p = typeUnqual(n->t_left->t_type);
        n->t_type = p && (p->t_item == T_PTR || p->t_item == T_ARRAY) ? p->t_next : cg.tyVoid;
        // An array's address plus an offset points to an element: the
        // intermediate code scales the offset by the element's size, so
        // what is read there is the element, not the array.
        const uint32_t o = n->t_left->t_op;
        if ((o == kPlusOp || o == kMinusOp) && n->t_left->t_left && n->t_left->t_left->t_op == OP_ADDR) {
          // Bounded by the array's dimensions.
          for (TypeRecord *u = typeUnqual(n->t_type); u && u->t_item == T_ARRAY && u->t_next; u = typeUnqual(u->t_next))
            n->t_type = u->t_next;
        }
      } else if (n->t_op == OP_MEMBER && n->t_left && n->t_right && n->t_right->t_op == OP_CONST &&
                 typeUnqual(n->t_left->t_type) && typeUnqual(n->t_left->t_type)->t_item == T_STRUCT &&
                 n->t_right->t_val >= 0 &&
                 static_cast<size_t>(n->t_right->t_val) < typeUnqual(n->t_left->t_type)->t_members.size()) {
        // A member access has the member's type, with the qualifiers of
        // the object it is a member of (its address then points to the
        // member, not to the structure).
        const SymbolRecord *m = typeUnqual(n->t_left->t_type)->t_members[static_cast<size_t>(n->t_right->t_val)];
        n->t_type = typeQualify(cg, m->s_type, typeQuals(n->t_left->t_type));
      } else if (n->t_op == OP_QUEST && n->t_right && n->t_right->t_type) {
        // A conditional value has the type of its arms, not of its condition.
        n->t_type = n->t_right->t_type;
      } else if (n->t_op == OP_ADDR && n->t_left) {
        // The address of an array is a pointer to its element (the array's
        // qualifiers go to the element).
        TypeRecord *t = n->t_left->t_type ? n->t_left->t_type : cg.tyVoid;
        const uint64_t quals = typeQuals(t);
        TypeRecord *u = typeUnqual(t);
        if (u && u->t_item == T_ARRAY && u->t_next) {
          for (int i = 0; u && u->t_item == T_ARRAY && u->t_next && i < 64; ++i) t = u->t_next, u = typeUnqual(t);
          if (quals) t = typeQualify(cg, t, quals);
        }
        n->t_type = typeDerive(cg, t, T_PTR);
        // An object in linear memory is reached by its whole address.
        const SymbolRecord *o = n->t_left->t_op == OP_ID ? n->t_left->t_sym : nullptr;
        if (o && o->s_space && (o->s_space->v_flags & VF_BIGRAM) && !typeIsFunction(o->s_type)) n->t_type->t_size = 2;
        // The address of a pointer's target is as wide as that pointer.
        const TreeNode *via = n->t_left->t_op == OP_STAR ? n->t_left->t_left : nullptr;
        const TypeRecord *vt = via ? typeUnqual(via->t_type) : nullptr;
        if (vt && vt->t_item == T_PTR && vt->t_size > n->t_type->t_size && !typeIsFunction(t))
          n->t_type->t_size = vt->t_size;
        // The address of a constant in program memory takes the size its
        // pointers have (two bytes when the string table is large).
        if (n->t_left->t_op == OP_ID)
          n->t_type->t_size = std::max(n->t_type->t_size, pointAddrSize(cg, n->t_left->t_sym));
      } else if (arity != NULLARY && n->t_left && !n->t_type) {
        n->t_type = n->t_left->t_type;
      } else if (arity != NULLARY && n->t_left && n->t_type == cg.tyVoid) {
        n->t_type = n->t_left->t_type;
      }
      break;
  }
  if (!n->t_type) n->t_type = cg.tyVoid;
  return n;
}

TreeNode *build(CodeGen &cg, const std::vector<TreeNode *> &list, size_t &at, uint32_t depth) {
  if (at >= list.size() || depth > kMaxHeight) return nullptr;
  TreeNode *n = copy_node(cg, *list[at++]);
  n->t_flag |= TN_INUSE;
  n->t_left = n->t_right = nullptr;
  const uint32_t arity = kOperators[n->t_op].props & ARITY;
  if (arity == UNARY || arity == BINARY) {
    if (!(n->t_left = build(cg, list, at, depth + 1))) {
      free_node(cg, n);
      return nullptr;
    }
    n->t_height = n->t_left->t_height + 1;
  }
  if (arity == BINARY) {
    if (!(n->t_right = build(cg, list, at, depth + 1))) {
      free_tree(cg, n->t_left);
      n->t_left = nullptr;
      free_node(cg, n);
      return nullptr;
    }
    n->t_height = std::max(n->t_height, n->t_right->t_height + 1);
  }
  return finishNode(cg, n);
}

void textOf(const TreeNode *t, std::string &out, uint32_t depth) {
  if (!t || depth > kMaxHeight || out.size() > 65536) return;
  if (!out.empty()) out += ' ';
  switch (t->t_op) {
    case OP_ID: out += t->t_sym ? t->t_sym->s_basename : "?"; break;
    case OP_CONST: out += std::to_string(t->t_val); break;
    case OP_FCONST:
      out += '.';
      out += std::to_string(t->t_fval);
      break;
    case OP_TYPE:
      out += '`';
      out += typeString(t->t_type);
      break;
    case OP_ASM: {
      std::string text = t->t_text ? t->t_text : "";
      if (!text.empty() && text.back() == '\n') text.pop_back();
      out += "[; ";
      out += text;
      break;
    }
    default: out += kOperators[t->t_op].spelling; break;
  }
  const uint32_t arity = kOperators[t->t_op].props & ARITY;
  if (arity == UNARY || arity == BINARY) textOf(t->t_left, out, depth + 1);
  if (arity == BINARY) textOf(t->t_right, out, depth + 1);
}

}  // namespace

TreeNode *buildtree(CodeGen &cg, const std::vector<TreeNode *> &list) {
  size_t at = 0;
  TreeNode *t = build(cg, list, at, 0);
  if (t && at != list.size()) {
    free_tree(cg, t);
    return nullptr;
  }
  return t;
}

bool buildtree_isTree(const std::vector<TreeNode *> &list) {
  // A tree higher than the limit has more nodes than the limit: a shorter
  // list needs only its operands counted.
  if (list.size() <= kMaxHeight + 1) {
    size_t needed = 1;
    for (const TreeNode *n : list) {
      if (needed == 0) return false;  // words after the tree
      const uint32_t arity = kOperators[n->t_op].props & ARITY;
      needed = needed - 1 + (arity == BINARY ? 2 : arity == UNARY ? 1 : 0);
    }
    return needed == 0;
  }
  // The depths of the operands still to come, in prefix order.
  std::vector<uint32_t> pending{0};
  for (const TreeNode *n : list) {
    if (pending.empty()) return false;  // words after the tree
    const uint32_t depth = pending.back();
    pending.pop_back();
    if (depth > kMaxHeight) return false;
    const uint32_t arity = kOperators[n->t_op].props & ARITY;
    if (arity == BINARY) pending.push_back(depth + 1);
    if (arity == UNARY || arity == BINARY) pending.push_back(depth + 1);
  }
  return pending.empty();
}

std::string tree_text(const TreeNode *tree) {
  std::string s;
  textOf(tree, s, 0);
  return s;
}
