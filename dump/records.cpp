// The dumper's record printer.  Every field is read through a bounded
// cursor in the current byte orders, so a damaged body prints what it holds
// and never reads past its end.
#include "dump/records.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "common/alert.h"
#include "objfmt/relexpr.h"

namespace {

// Operator names of the expression printer, by code.
const char *opName(uint8_t code) {
  switch (code) {
    case EX_LOW: return "low";
    case EX_HIGH: return "high";
    case EX_ADD: return "+";
    case EX_SUB: return "-";
    case EX_MUL: return "*";
    case EX_DIV: return "/";
    case EX_SHL: return "<<";
    case EX_SHR: return ">>";
    case EX_AND: return "&";
    case EX_OR: return "|";
    case EX_XOR: return "^";
    case EX_NOT: return "~";
    case EX_NEG: return "-";
    case EX_BIT: return "bit";
    case EX_MOD: return "%";
    case EX_RANGE: return ">=";
    case EX_ARM8R: return "arm8r";
    case EX_ASHR: return "ashr";
    case EX_ABS: return "abs";
    default: return nullptr;
  }
}

// Each operator that opName() names, apart from EX_BIT, must be listed here or in isBinary();
// otherwise exprNode() prints it as a plain operand and never visits the entries that belong to
// it.
bool isUnary(uint8_t c) {
  return c == EX_LOW || c == EX_HIGH || c == EX_NOT || c == EX_NEG || c == EX_ARM8R || c == EX_ABS;
}
bool isBinary(uint8_t c) {
  // The first test goes by the numeric order of the codes: whatever lies from EX_ADD to EX_XOR
  // takes two operands, so a code added between them becomes binary without being named here.
  return (c >= EX_ADD && c <= EX_XOR) || c == EX_MOD || c == EX_RANGE || c == EX_ASHR;
}

// Most entries one expression may stack. It also bounds the recursion of exprNode(), where each
// call goes to a lower index.
constexpr size_t kExprStack = 256;

// Appends `format` expanded as printf would (the arguments typed as the
// message package types them): the printer's own formats use only "%s",
// "%d", "%u" and "%X", with the flags "0" and "-", a width, a precision and
// the length "l" (a conversion without "l" takes the low 32 bits of its
// argument, as printf takes an int).  The C library's printf costs several
// hundred instructions a call to parse its format; a dump is thousands of
// calls.
void pfAppend(std::string &out, const char *format, const MsgArg *args, size_t nargs) {
  size_t next = 0;
  for (const char *p = format; *p;) {
    if (*p != '%') {
      const char *q = p;
      while (*q && *q != '%') q++;
      out.append(p, static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    p++;
    if (*p == '%') {
      out.push_back('%');
      p++;
      continue;
    }
    bool left = false, zero = false, wide = false;
    // Zeros before the width are flags, not digits: "%02X" sets `zero` here and leaves 2 for the
    // width.
    for (;; p++) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else break;
    }
    // A precision of -1 means that none was given, which differs from 0: any precision turns off
    // the "0" flag below.
    int width = 0, prec = -1;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (*p == '.') {
      prec = 0;
      for (p++; *p >= '0' && *p <= '9'; p++) prec = prec * 10 + (*p - '0');
    }
    while (*p == 'l') {
      wide = true;
      p++;
    }
    char conv = *p;
    if (!conv) break;
    p++;
    // A conversion without an argument left takes a default one instead of reading past the array.
    MsgArg a = next < nargs ? args[next++] : MsgArg();
    // Room for the longest case, the 20 decimal digits of a 64-bit number. The digits are stored
    // lowest first and copied out backwards.
    char digits[24];
    int n = 0;
    bool neg = false;
    if (conv == 's') {
      // A null pointer, or an argument that is not a string, prints as an empty string, still
      // padded to the width. Callers pass possibly missing names on the strength of this.
      std::string_view t = a.kind == MsgArg::Str && a.s ? std::string_view(a.s) : std::string_view();
      if (prec >= 0 && t.size() > static_cast<size_t>(prec)) t = t.substr(0, static_cast<size_t>(prec));
      size_t pad = static_cast<size_t>(width) > t.size() ? static_cast<size_t>(width) - t.size() : 0;
      if (!left) out.append(pad, ' ');
      out.append(t);
      if (left) out.append(pad, ' ');
      continue;
    }
    if (conv == 'd') {
      // Without "l" the low 32 bits are read as signed, so 0xFFFFFFFF prints as -1.
      int64_t v = wide ? a.i : static_cast<int32_t>(a.i);
      neg = v < 0;
      // Negating in unsigned arithmetic avoids the overflow that the most negative value would
      // cause as a signed number.
      uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      do digits[n++] = static_cast<char>('0' + u % 10);
      while (u /= 10);
    } else {
      // Any conversion other than "s", "d" and "u" ends up here as upper-case hexadecimal.
      uint64_t u = wide ? a.u : static_cast<uint32_t>(a.u);
      unsigned base = conv == 'u' ? 10 : 16;
      do digits[n++] = "0123456789ABCDEF"[u % base];
      while (u /= base);
    }
    // Precision sets the least number of digits: 5 under "%2.2X" has n = 1 and zeros = 1 and gives
    // "05". Width only pads around that: 0x10 under "%6X" gets four blanks before "10".
    int least = prec >= 0 ? prec : 1;
    int zeros = least > n ? least - n : 0;
    int len = zeros + n + (neg ? 1 : 0);
    // "0" pads with zeros after the sign, unless a precision is given or
    // the field is left-justified.
    if (zero && !left && prec < 0 && width > len) {
      zeros += width - len;
      len = width;
    }
    if (!left && width > len) out.append(static_cast<size_t>(width - len), ' ');
    if (neg) out.push_back('-');
    out.append(static_cast<size_t>(zeros), '0');
    while (n) out.push_back(digits[--n]);
    if (left && width > len) out.append(static_cast<size_t>(width - len), ' ');
  }
}

// Prints one record. The state and the record are held by reference and must outlive the printer.
// The cursor is built from the byte orders in force at that moment, so each record needs a printer
// of its own.
class Printer {
 public:
  Printer(DumpState &st, const ObjRecord &rec)
      : st_(st), out_(st.out), rec_(rec), c_(rec.body, st.order) {}
  bool run();
  // The record's text is collected and written by one fwrite at its end
  // (and before a fatal message, so the lines printed so far stay).
  void flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), out_);
    text_.clear();
  }

 private:
  void put(std::string_view s) { text_.append(s); }
  template <class... A> void pf(const char *fmt, A... a) {
    // The extra element keeps the array from having length zero when a format has no arguments;
    // the count passed on leaves it out.
    const MsgArg args[] = {MsgArg(a)..., MsgArg()};
    pfAppend(text_, fmt, args, sizeof...(A));
  }
  // The digits of v in upper-case hexadecimal, as "%lX" prints them.
  void putHex(uint64_t v) {
    char digits[16];
    int n = 0;
    do digits[n++] = "0123456789ABCDEF"[v & 15];
    while (v >>= 4);
    while (n) text_.push_back(digits[--n]);
  }
  void putName(std::string_view s) { put(s); }
  void putNameOrAbs(std::string_view s) { put(s.empty() ? std::string_view("(abs)") : s); }
  // Sign-extends a byte. Callers that cast the result to unsigned for "%2.2X" therefore show 0x05
  // as "05" but 0xFF as "FFFFFFFF", since a precision never shortens a number.
  static int s8(uint8_t b) { return static_cast<int8_t>(b); }
  void flagWords(uint16_t flags);
  void dataLines(std::span<const uint8_t> data);
  void expr();
  size_t exprNode(long idx);
  size_t exprOperand(long idx);

  void text();
  void psect();
  void reloc();
  void sym(bool xsym);
  void start();
  void ident();
  void xpsect();
  void segment();
  void signat();
  void fninfo();
  void fnconf();
  void psectlim();
  void listreloc();
  void lrText();
  void lrReloc();
  void dabs();
  void fnalign();
  void psectbound();

  // One item of an expression: the text to show and the code that tells exprNode() how many
  // operands it takes.
  struct Entry {
    std::string text;
    uint8_t code;
  };
  DumpState &st_;
  FILE *out_;
  std::string text_;  // the record's text not written yet
  const ObjRecord &rec_;
  ObjCursor c_;
  std::vector<Entry> stack_;
};

void Printer::flagWords(uint16_t flags) {
  // The low four bits are not shown, and names are numbered from bit 4: flags 0x0030 give f = 3
  // and print names 0 and 1. The UNKNOWN form also shows the shifted bit, so an unnamed flag
  // 0x0100 prints as 0x10.
  unsigned f = flags >> 4;
  for (unsigned i = 0; f; i++, f >>= 1) {
    if (!(f & 1)) continue;
    if (const char *n = obj_psectFlagName(i))
      pf("\t%s", n);
    else
      pf("\tUNKNOWN(0x%X)", 1u << i);
  }
}

void Printer::dataLines(std::span<const uint8_t> data) {
  for (size_t off = 0; off < data.size(); off += 16) {
    size_t n = std::min<size_t>(16, data.size() - off);
    // The offset counts from the start of the record's data; the load offset is not added.
    pf("\t%6X:", static_cast<unsigned>(off));
    for (size_t i = 0; i < n; i++) pf(" %02X", data[off + i]);
    if (st_.verbose) {
      // Three blanks stand for each missing " %02X", so the character column lines up on a short
      // last line.
      for (size_t i = n; i < 16; i++) put("   ");
      put("\t");
      for (size_t i = 0; i < n; i++) {
        uint8_t b = data[off + i];
        text_.push_back(static_cast<char>(b >= 0x20 && b < 0x7F ? b : '.'));
      }
    }
    put("\n");
  }
}

// Reads one expression and prints it in infix form.
void Printer::expr() {
  // A record may hold several expressions, and entries left from the one before would be taken as
  // operands.
  stack_.clear();
  auto push = [&](std::string text, uint8_t code) {
    // Items beyond the limit are dropped but their bytes are still read, so the cursor ends at the
    // right place for the next field.
    if (stack_.size() < kExprStack) stack_.push_back(Entry{std::move(text), code});
  };
  while (!c_.atEnd()) {
    uint8_t code = c_.u8();
    if (code == EX_END) break;
    // A key is printed at once, on a line above the expression, and takes no stack entry.
    if (code == EX_KEY) {
      std::string_view k = c_.str();
      put("\t\t\tKey: ");
      put(k);
      put("\n");
    } else if (code == EX_CONST) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(c_.u32()));
      push(buf, code);
    } else if (code == EX_DEFINED) {
      push("Defined(\"" + std::string(c_.str()) + "\")", code);
    } else if (expr_hasName(code)) {
      push(std::string(c_.str()), code);
    } else if (const char *n = opName(code)) {
      push(n, code);
      // EX_RANGE closes an expression by itself; reading on for an EX_END would swallow the bytes
      // of whatever follows.
      if (code == EX_RANGE) break;
    } else {
      push("????", code);
    }
  }
  put("\t\t");
  // Operators come after their operands, so the last entry is the root. An empty expression prints
  // just an indented blank line.
  if (!stack_.empty()) exprNode(static_cast<long>(stack_.size()) - 1);
  put("\n");
}

size_t Printer::exprOperand(long idx) {
  if (idx >= 0) {
    uint8_t code = stack_[idx].code;
    // An operand whose code is 1 to 15 is put in parentheses, constants excepted; operands with
    // other codes are printed bare, whatever they contain. The parentheses add nothing to the
    // returned count.
    if (code >= 1 && code <= 15 && code != EX_CONST) {
      put("(");
      size_t n = exprNode(idx);
      put(")");
      return n;
    }
  }
  return exprNode(idx);
}

// Prints the subexpression whose root is at idx and returns how many entries it used, which tells
// the caller where the next operand ends. The operand nearest the operator is the left one: the
// entries 0x2, 0x10, "-" start at idx 2, print entry 1 (one used), then entry 2 - 1 - 1 = 0,
// giving "0x10 - 0x2" and returning 3.
size_t Printer::exprNode(long idx) {
  // An operator that lacks operands arrives here. Returning 0 ends the descent, and the stack is
  // never read below its first entry.
  if (idx < 0) {
    put("idx < 0\n");
    return 0;
  }
  const Entry &e = stack_[idx];
  if (isUnary(e.code)) {
    pf("%s ", e.text.c_str());
    return 1 + exprOperand(idx - 1);
  }
  if (isBinary(e.code)) {
    size_t l = exprOperand(idx - 1);
    pf(" %s ", e.text.c_str());
    size_t r = exprOperand(idx - 1 - static_cast<long>(l));
    return 1 + l + r;
  }
  if (e.code == EX_BIT) {
    put("bitf(");
    size_t a = exprNode(idx - 1);
    put(",");
    size_t b = exprNode(idx - 1 - static_cast<long>(a));
    put(",");
    size_t d = exprNode(idx - 1 - static_cast<long>(a + b));
    put(")");
    return 1 + a + b + d;
  }
  if (e.code == EX_RELPSECT || e.code == EX_RELSYM)
    put("REL ");
  else if (e.code == EX_SEGPSECT || e.code == EX_SEGSYM)
    put("SEG ");
  put(e.text);
  return 1;
}

void Printer::text() {
  uint32_t offset = c_.u32();
  std::string_view name = c_.str();
  // The body needs four offset bytes, the name and its closing NUL: a three-letter name requires a
  // length of at least 8. The heading line from run() is still in text_, hence the flush before
  // the program ends.
  if (name.size() + 5 > rec_.length) {
    flush();
    msg_fatal(383, static_cast<int>(rec_.length));
  }
  std::span<const uint8_t> data = c_.rest();
  put("\t\t");
  putName(name);
  pf("\t0x%lX\t0x%X\n", static_cast<unsigned long>(offset), static_cast<unsigned>(data.size()));
  dataLines(data);
}

void Printer::psect() {
  uint16_t flags = c_.u16();
  std::string_view name = c_.str();
  put("\t\t");
  putNameOrAbs(name);
  flagWords(flags);
  put("\n");
}

void Printer::reloc() {
  while (!c_.atEnd()) {
    unsigned offset = c_.u16();
    uint8_t ks = c_.u8();
    unsigned kind = ks >> 4, size = ks & 15;
    // Complex kinds carry an expression where the others carry a name. expr() must stop exactly at
    // its end, because the next entry starts at the following byte.
    if (obj_relocIsComplex(kind)) {
      pf("\t\t0x%X\t%s\t\t%d\n", offset, obj_relocKindName(kind), static_cast<int>(size));
      expr();
    } else {
      std::string_view name = c_.str();
      put("\t\t0x");
      putHex(offset);
      put("\t");
      if (const char *k = obj_relocKindName(kind)) put(k);
      put("\t");
      put(name);
      put("\t");
      // The size is a nibble, 0 to 15, so two digits are enough: 12 gives '1', then '2'.
      text_.push_back(static_cast<char>(size >= 10 ? '1' : '0' + size));
      if (size >= 10) text_.push_back(static_cast<char>('0' + size - 10));
      put("\n");
    }
  }
}

void Printer::sym(bool xsym) {
  while (!c_.atEnd()) {
    ObjSymEntry e;
    obj_nextSym(c_, e, xsym);
    unsigned low = e.flags & 0xFF;
    put("\t\t");
    put(e.name);
    put("\t");
    if (e.psect.empty())
      put((low & 6) == 0 ? "(abs)" : "");
    else
      put(e.psect);
    put("\t");
    if (xsym) {
      putHex(static_cast<unsigned>(e.selector));
      put(":");
    }
    putHex(static_cast<unsigned long>(e.value));
    // This compares the whole flag word, so an external with any further bit set takes the
    // ordinary path below.
    if (!xsym && e.flags == SYM_EXTERN) {
      put("\tLOCAL UNDEFINED\n");
      continue;
    }
    if (low & SYM_GLOBAL) put("\tGLOBAL");
    unsigned type = e.flags & SYM_TYPE_MASK;
    if (const char *n = obj_symTypeName(type)) {
      put("\t");
      put(n);
      put("\n");
    } else
      pf(xsym ? "\tUNKWN(%d)\n" : "\tUNKNOWN(%d)\n", static_cast<int>(type));
  }
}

void Printer::start() {
  uint32_t v = c_.u32();
  std::string_view name = c_.str();
  put("\t\t");
  putNameOrAbs(name);
  pf("\t%lu\n", static_cast<unsigned long>(v));
}

void Printer::ident() {
  uint8_t o[6];
  for (uint8_t &b : o) b = c_.u8();
  std::string_view machine = c_.str();
  // The version is optional and is read only when both bytes are there. Without it the state goes
  // back to 0.0, so the version of an earlier object does not linger, and xpsect() leaves out its
  // version-dependent fields.
  bool hasVersion = c_.ok() && c_.remaining() >= 2;
  st_.major = st_.minor = 0;
  if (hasVersion) {
    st_.major = c_.u8();
    st_.minor = c_.u8();
    pf("\t\tObject code version\t= %d.%d\n", st_.major, st_.minor);
  }
  put("\t\tMachine\t\t\t= ");
  put(machine);
  put("\n");
  pf("\t\t32 bit order\t\t= %d %d %d %d\n", s8(o[0]), s8(o[1]), s8(o[2]), s8(o[3]));
  pf("\t\t16 bit order\t\t= %d %d\n", s8(o[4]), s8(o[5]));
  // The new orders are stored once this record's own fields have been read; they take effect for
  // the printers of the records after it.
  for (int i = 0; i < 4; i++) st_.order.order32[i] = o[i];
  st_.order.order16[0] = o[4];
  st_.order.order16[1] = o[5];
}

void Printer::xpsect() {
  uint32_t size = c_.u32();
  unsigned reloc = c_.u16();
  unsigned sel = c_.u16();
  uint8_t space = c_.u8(), delta = c_.u8();
  // This byte is not shown but must be read, or the type and the name would be taken from the
  // wrong place.
  c_.u8();
  uint8_t type = c_.u8();
  std::string_view name = c_.str();
  put("\t\t");
  putNameOrAbs(name);
  if (size) pf("\tsize=%lu", static_cast<unsigned long>(size));
  if (reloc) pf("\treloc=%u", reloc);
  // Major and minor are packed into one number so that versions compare in order: 3.5 becomes 3 *
  // 256 + 5 = 773, above 3.4 at 772.
  unsigned v = st_.major * 256u + st_.minor;
  auto at = [](unsigned ma, unsigned mi) { return ma * 256u + mi; };
  if (v >= at(1, 0) && sel) pf("\tsel=0x%X", sel);
  if (v >= at(1, 1) && v != at(2, 0) && type) pf(" type = %2.2X", static_cast<unsigned>(s8(type)));
  if (v >= at(3, 3)) pf(" space = %2.2X", static_cast<unsigned>(s8(space)));
  if (v >= at(3, 4)) pf(" delta = %2.2X", static_cast<unsigned>(s8(delta)));
  if (!c_.atEnd()) {
    std::string_view cls = c_.str();
    if (!cls.empty()) {
      put(" class=");
      put(cls);
    }
    if (v >= at(3, 5) && !c_.atEnd()) {
      std::string_view with = c_.str();
      if (!with.empty()) {
        put(" with=");
        put(with);
      }
    }
  }
  put("\n");
}

void Printer::segment() {
  while (!c_.atEnd()) {
    // Declarators are evaluated left to right, which fixes the order of the reads. Inside one
    // call's argument list that order would be unspecified. The link value is printed first
    // although the size is stored first.
    uint32_t size = c_.u32(), link = c_.u32();
    unsigned sel = c_.u16();
    c_.u16();
    uint32_t load = c_.u32();
    std::string_view name = c_.str();
    put("\t\t");
    put(name);
    pf("\t%lX\t%lX\t%X\t%lX\n", static_cast<unsigned long>(link), static_cast<unsigned long>(size),
       sel, static_cast<unsigned long>(load));
  }
}

void Printer::signat() {
  while (!c_.atEnd()) {
    unsigned sig = c_.u16();
    std::string_view name = c_.str();
    put("\t\t");
    put(name);
    pf("\t%u\n", sig);
  }
}

void Printer::fninfo() {
  while (!c_.atEnd()) {
    uint8_t kind = c_.u8();
    put("\t\t");
    switch (kind) {
      case FN_CALL:
      case FN_ARG:
      case FN_BREAK: {
        std::string_view a = c_.str();
        std::string_view b = c_.str();
        pf("%s\t", obj_fnKindName(kind));
        put(a);
        put(" -> ");
        put(b);
        put("\n");
        break;
      }
      case FN_INDIR: {
        std::string_view a = c_.str();
        unsigned group = c_.u16();
        put("FNINDIR\t");
        put(a);
        pf(" -> %d\n", static_cast<int>(group));
        break;
      }
      case FN_ADDR:
      case FN_ROOT: {
        std::string_view a = c_.str();
        pf("%s\t", obj_fnKindName(kind));
        put(a);
        put("\n");
        break;
      }
      case FN_SIZE: {
        std::string_view a = c_.str();
        uint32_t local = c_.u32(), args = c_.u32();
        put("FNSIZE\t");
        put(a);
        pf(" %ld:%ld\n", static_cast<long>(local), static_cast<long>(args));
        break;
      }
      default:
        put("FNUNKOWN\n");
        // The length of an unknown kind is not known, so the next entry cannot be found and the
        // rest of the record is given up.
        return;
    }
  }
}

void Printer::fnconf() {
  std::string_view ps = c_.str(), local = c_.str(), arg = c_.str();
  put("\t\tPSECT ");
  put(ps);
  put("; local prefix ");
  put(local);
  put("; arg prefix ");
  put(arg);
  put("\n");
}

void Printer::psectlim() {
  uint32_t limit = c_.u32();
  c_.skip(12);
  std::string_view name = c_.str();
  put("\t\t");
  putNameOrAbs(name);
  if (limit) pf("\tlimit=%lu", static_cast<unsigned long>(limit));
  put("\n");
}

void Printer::listreloc() {
  std::string_view rlf = c_.str(), lst = c_.str();
  put("\t\t'");
  put(rlf);
  put("' -> '");
  put(lst);
  put("'\n");
}

void Printer::lrText() {
  std::string_view t(reinterpret_cast<const char *>(rec_.body.data()), rec_.body.size());
  // Only a newline that is the very last byte is removed; the text is then cut at its first NUL.
  // This works on the body directly and leaves the cursor unused.
  if (!t.empty() && t.back() == '\n') t.remove_suffix(1);
  size_t nul = t.find('\0');
  if (nul != std::string_view::npos) t = t.substr(0, nul);
  put("\t\t'");
  put(t);
  put("'\n");
}

void Printer::lrReloc() {
  while (!c_.atEnd()) {
    // These reads only move the cursor past fields that are not printed; all of them must stay for
    // the expression to start at the right byte.
    c_.u32();
    c_.u8();
    uint8_t ks = c_.u8();
    c_.u8();
    pf("\t\tRELOC %2.2X ", ks);
    expr();
  }
}

void Printer::dabs() {
  while (!c_.atEnd()) {
    uint8_t space = c_.u8();
    uint32_t addr = c_.u32(), size = c_.u32();
    std::string_view name = c_.str();
    pf("\t\tDABS\t%u,0x%lX,%lu", static_cast<unsigned>(s8(space)), static_cast<unsigned long>(addr),
       static_cast<unsigned long>(size));
    if (!name.empty()) {
      put(",");
      put(name);
    }
    put("\n");
  }
}

void Printer::fnalign() {
  unsigned group = c_.u16();
  pf("\t\tList: %d\n", static_cast<int>(group));
  while (!c_.atEnd()) {
    std::string_view name = c_.str();
    put("\t\t\t");
    put(name);
    put("\n");
  }
}

void Printer::psectbound() {
  uint8_t nameAt = c_.u8();
  uint16_t flags = c_.u16();
  uint32_t start = c_.u32(), end = c_.u32();
  uint8_t space = c_.u8(), delta = c_.u8();
  std::string_view name, cls;
  // The name is found by its position in the body, not by following the fixed fields, so those
  // must all be read before the seek. A position outside the body leaves name and class empty, and
  // the name prints as "(abs)".
  if (nameAt < rec_.body.size()) {
    c_.seek(nameAt);
    name = c_.str();
    if (!c_.atEnd()) cls = c_.str();
  }
  put("\t\t");
  putNameOrAbs(name);
  pf("\tstart=%4.4lX\tend=%4.4lX", static_cast<unsigned long>(start), static_cast<unsigned long>(end));
  pf(" delta = %2.2X space = %d", static_cast<unsigned>(s8(delta)), s8(space));
  if (!cls.empty()) {
    put(" class=");
    put(cls);
  }
  flagWords(flags);
  put("\n");
}

bool Printer::run() {
  // dumpFile() has already counted this record, so the number is printed as it stands.
  pf("\t%d\t%s\t%u\n", static_cast<int>(st_.recordNumber), obj_recordName(rec_.type),
     static_cast<unsigned>(rec_.length));
  switch (rec_.type) {
    case REC_TEXT: text(); break;
    case REC_PSECT: psect(); break;
    case REC_RELOC: reloc(); break;
    case REC_SYM: sym(false); break;
    case REC_XSYM: sym(true); break;
    case REC_START:
    case REC_SEGSTART: start(); break;
    case REC_END: put("\n"); break;
    case REC_IDENT: ident(); break;
    case REC_XPSECT: xpsect(); break;
    case REC_SEGMENT: segment(); break;
    case REC_SIGNAT: signat(); break;
    case REC_FNINFO: fninfo(); break;
    case REC_FNCONF: fnconf(); break;
    case REC_PSECTLIM: psectlim(); break;
    case REC_LISTRELOC: listreloc(); break;
    case REC_LR_TEXT: lrText(); break;
    case REC_LR_RELOC: lrReloc(); break;
    case REC_COND_EXPR: expr(); break;
    case REC_DABS: dabs(); break;
    case REC_FNALIGN: fnalign(); break;
    case REC_PSECTBOUND: psectbound(); break;
    default: break;  // type 21: nothing to show
  }
  return true;
}

}  // namespace

// The flush belongs to this call: the printer has no destructor that writes, and text left in it
// would be lost.
bool dump_record(DumpState &st, const ObjRecord &rec) {
  Printer p(st, rec);
  bool r = p.run();
  p.flush();
  return r;
}
