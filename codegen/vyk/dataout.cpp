// Psects and data output of the 12/14-bit target: which psect an object or
// function goes to, the psect directive with its flags when the psect
// changes, object labels and storage, absolute symbols, constant byte
// tables in program memory (return-literal words), data words of
// initialisers, floating constants, the flags of named sections' psects,
// the general data spaces and the string table of the baseline and
// mid-range devices.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// Decides which psect an object or function belongs to and writes the assembler text for it: the
// psect line, then the label, the reserved space or the data. psect_select only records the choice
// in the shared DataOutState, and emit_psect later turns it into a line, so callers select first,
// emit second and write their data last. emit_psect remembers what it declared and what it wrote
// last, which keeps repeated calls quiet. The string table comes out as a side effect of the first
// strings psect line. Its pointer size is decided by strtab_isSmall, which also steers strings
// between two kinds of psect.
struct StaticRow {
  const char *name;
  const char *flags;
};

// The static psect table by kind (row 0 is empty).
constexpr StaticRow kRows[PSK_COUNT] = {
    {nullptr, nullptr},
    {"text%u", "local,class=CODE,delta=2,merge=1"},
    {"text%u", "local,class=CODE,delta=2,merge=1,inline"},
    {"text%u", "local,class=CODE,delta=2,merge=1,inline,keep"},
    {"maintext", "global,class=CODE,delta=2,split=1"},
    {"maintext", "global,class=CODE,delta=2,merge=1,split=1"},
    {"abstext", "local,class=CODE,delta=2"},
    {"strings", "class=STRING,delta=2,noexec"},
    {"intentry", "class=CODE,delta=2"},
    {"intentry", "class=ENTRY,delta=2"},
    {"swtext%u", "local,class=CONST,delta=2"},
    {"jmp_tab", "class=ENTRY,delta=2"},
    {"jmp_tab", "class=ENTRY,delta=2"},
    {"strings", "class=STRING,delta=2,noexec"},
    {"absconst", "local,class=CODE,delta=2,noexec"},
    {"secconst", "global,class=CODE,delta=2,noexec"},
    {"functab", "class=ENTRY,delta=2"},
    {"stringtext", "class=STRCODE,delta=2,reloc=256,noexec"},
    {"stringtext%u", "class=ENTRY,delta=2,noexec"},
    {"stringtext%u", "class=STRCODE,delta=2,noexec"},
    {"absconst", "local,class=STRCODE,delta=2,noexec"},
    {"codecov_info_hdr", nullptr},
    {"codecov_info", nullptr},
};

bool baseline(const CodeGen &cg) { return chip_isBaseline(cg.chip); }
bool enhanced(const CodeGen &cg) { return chip_isEMidrange(cg.chip); }

DataOutState &state(CodeGen &cg) { return cg.target->dataout; }

// The first call builds a descriptor for every kind from 1 to 22 out of kRows. Kind 0 and kinds
// from PSK_COUNT up give null, so a caller with a kind from elsewhere must test the result.
PsectDesc *row(CodeGen &cg, uint32_t kind) {
  DataOutState &d = state(cg);
  if (d.table.empty()) {
    d.table.assign(PSK_COUNT, nullptr);
    for (uint32_t k = 1; k < PSK_COUNT; ++k) d.table[k] = psectNew(cg, kRows[k].name, 2, k, kRows[k].flags);
  }
  return kind < PSK_COUNT ? d.table[kind] : nullptr;
}

// The kind sits in the low 12 bits of pd_kind. Bits above it, such as the 0x2000 that space_flags
// sets, are markers and must be masked off before comparing. A null psect has kind 0.
uint32_t kindOf(const PsectDesc *p) { return p ? (p->pd_kind & 0xFFF) : 0; }

// The kind of the string text psect of this device.
uint32_t stringTextKind(CodeGen &cg) { return cg.target->stringKind; }
bool isStringTextKind(CodeGen &cg, uint32_t k) { return k == stringTextKind(cg); }

// Rows 7 and 13 share the name "strings" and the same flags, so the two kinds differ in number but
// not in the text they produce.
uint32_t stringsKind(CodeGen &cg) { return baseline(cg) ? PSK_STRINGS_BASE : PSK_STRINGS; }

// The bare numbers are PSK_ values: 7 and 13 are the strings psects, 14, 15 and 20 the absolute
// and section constants, 17 to 19 the string text. emit_space relies on this to choose
// return-literal words over ds.
bool inProgramMemory(uint32_t kind) {
  switch (kind) {
    case 7: case 13: case 14: case 15: case 17: case 18: case 19: case 20: case PK_IDATA: return true;
    default: return false;
  }
}

// A name pattern with its instance number.
std::string instanceName(const char *pattern, uint32_t n) {
  // "text%u" with n = 3 becomes "text3". A pattern without %u, such as "maintext", comes back
  // unchanged and n is ignored.
  std::string s(pattern);
  const size_t at = s.find("%u");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
  return s;
}

// This is a range test, so kinds 1 to 6 must stay contiguous in the enum. The interrupt entry
// kinds 8 and 9 fall outside it and get no group=0 or function comment.
bool isFunctionKind(uint32_t k) { return k >= PSK_TEXT && k <= PSK_ABSTEXT; }

bool objectIsAbsolute(const SymbolRecord *s) { return s && (s->s_flags & SF_ABSADDR); }

void writeLine(CodeGen &cg, const char *text) { asm_printf(cg, "%s\n", text); }

void writeStringTable(CodeGen &cg, bool small) {
  DataOutState &d = state(cg);
  // Set before anything is written, because the code below calls emit_psect again. With the flag
  // still clear, selecting the string text psect at the end could start a second table.
  d.strtabWritten = true;
  cg.target->btempUsed = true;
  writeLine(cg, "stringtab:");
  writeLine(cg, "\tglobal    __stringtab\n__stringtab:");
  writeLine(cg, small ? ";\tString table - string pointers are 1 byte each"
                      : ";\tString table - string pointers are 2 bytes each");
  if (baseline(cg)) {
    // Bit 7 of btemp+1 tells the two memories apart: set jumps to stringcode, clear falls through
    // to a read by indf. The byte is left in btemp here because retlw 0 overwrites w.
    if (d.strtabRamAccess) {
      writeLine(cg, "\tbtfsc\t(btemp+1),7\n\tljmp\tstringcode");
      writeLine(cg, "\tmovf\tindf,w\n\tincf\tfsr\n\tmovwf\t(btemp)\n\tretlw\t0");
    }
    if (small) {
      writeLine(cg, "stringcode:\n\tclrf btemp");
      writeLine(cg, "stringdir:\nmovf fsr,w\nincf fsr");
      const uint32_t banks = cg.chip->c_banks;
      // The mask cuts the offset to the bits this device's table may span: 2 banks give kBits 6,
      // hence andlw 63. strtab_isSmall limits the table with the same list, so the two lists must
      // change together.
      if (chip_isVYK12(cg.chip) && banks < 8) {
        static constexpr uint32_t kBits[8] = {5, 5, 6, 6, 7, 7, 7, 7};
        asm_printf(cg, "\tandlw %u\n", (1u << kBits[banks]) - 1);
      }
      writeLine(cg, "\taddwf\tpc");
    } else {
      // The low address byte must reach w before btemp is cleared. Bits 1 and 2 of btemp+1 are
      // then copied to status bits 5 and 6, and the write to pc comes last because it makes the
      // jump.
      writeLine(cg, "stringcode:\nmovf btemp,w\n\tclrf btemp");
      writeLine(cg, "\tbcf status,5\n\tbtfsc (btemp+1),1\n\tbsf status,5\n\tbcf status,6\n\tbtfsc (btemp+1),2\n\tbsf status,6");
      writeLine(cg, "\tmovwf pc");
    }
  } else {
    if (d.strtabRamAccess) {
      writeLine(cg, "\tbtfsc\t(btemp+1),7\n\tljmp\tstringcode");
      // Bit 0 of btemp+1 goes to status bit 7 ahead of the indf read. The pointer is then
      // incremented, with a carry from fsr into btemp+1 when fsr wraps to zero.
      writeLine(cg, "\tbcf\tstatus,7\n\tbtfsc\t(btemp+1),0\n\tbsf\tstatus,7\n\tmovf\tindf,w\n\tincf fsr\nskipnz\nincf btemp+1");
      writeLine(cg, "\treturn");
    }
    if (small) {
      writeLine(cg, "stringcode:stringdir:");
      // pclath has to hold the high byte of stringdir before addwf changes pc, or the jump would
      // land in another 256-word page.
      writeLine(cg, "movlw high(stringdir)\nmovwf pclath\nmovf fsr,w\nincf fsr");
      writeLine(cg, "\taddwf pc");
    } else {
      // andlw 7Fh strips the bit 7 marker, so that just the address part reaches pclath. w takes
      // the low byte before fsr is incremented, so the jump uses the old pointer while the new one
      // is left for the next read.
      writeLine(cg, "stringcode:\n\tmovf btemp+1,w\nandlw 7Fh\nmovwf\tpclath\n\tmovf\tfsr,w");
      writeLine(cg, "incf fsr\nskipnz\nincf btemp+1\n\tmovwf pc");
    }
  }
  writeLine(cg, "\tglobal __stringbase\n__stringbase:");
  // A small table starts with one zero byte, so offset 0 reads as 0 and real strings begin at
  // offset 1. A large table leaves this psect, and its strings follow in the string text psect.
  if (small) {
    const uint8_t zero = 0;
    emit_const_bytes(cg, &zero, 1);
  } else {
    psect_select(cg, d.object, row(cg, stringTextKind(cg)));
    emit_psect(cg, false);
  }
  writeLine(cg, "\tglobal    __end_of__stringtab\n__end_of__stringtab:");
}

}  // namespace

// Null means that no psect line is needed: functions, objects without a space, and queues outside
// the four listed. Autos go to v_cstack whatever their queue.
PsectDesc *sym_psectDesc(CodeGen &cg, const SymbolRecord *s) {
  if (typeIsFunction(s->s_type)) return nullptr;
  const VarSpace *sp = s->s_space;
  // The count test comes first so that asking about an unknown symbol does not add an entry to
  // syms.
  const uint8_t queue = cg.data.syms.count(s) ? cg.data.syms[s].queue : uint8_t(Q_NONE);
  // An absolute object has a psect just when there are bytes to place, either constant or
  // initialised. Uninitialised ones return null, and emit_object_storage writes their address
  // directly.
  if (objectIsAbsolute(s)) {
    if (queue == Q_CONSTLIST) return row(cg, strtab_isSmall(cg) ? stringsKind(cg) : stringTextKind(cg));
    if (queue == Q_INITLIST && sp) return sp->v_data;
    return nullptr;
  }
  if (!sp) return nullptr;
  if (s->s_storage == STOR_AUTO) return sp->v_cstack;
  switch (queue) {
    case Q_INITLIST: return sp->v_data;
    case Q_UNINITLIST: return sp->v_bss;
    case Q_CONSTLIST: return sp->v_idata;
    case Q_NVLIST: return sp->v_nv;
    default: return nullptr;
  }
}

namespace {

bool isBitObject(const SymbolRecord *s) {
  const TypeRecord *u = typeUnqual(s->s_type);
  return u && u->t_item == T_BASIC && u->t_arith == ARITH_BIT;
}

// Absolute objects in such a space get a DABS line that reserves their bytes. In other spaces they
// get at most a set line.
bool plainDataSpace(const VarSpace *sp) {
  return sp && sp->v_kind == 1 && !(sp->v_flags & (VF_SFR | VF_BIGRAM));
}

// Keeps one entry per psect name with the lowest address met: 0x2050 followed by 0x2020 leaves
// 0x2020. Entries stay in the order in which the names first came up.
void noteMinAddr(std::vector<std::pair<std::string, uint64_t>> &list, const std::string &name, uint64_t address) {
  for (auto &e : list)
    if (e.first == name) {
      e.second = std::min(e.second, address);
      return;
    }
  list.emplace_back(name, address);
}

}  // namespace

// Refines the kind of desc by looking at the object and stores psect, object and kind for the next
// emit_psect. It writes no psect line itself. The result is the refined kind, which can differ
// from the one in desc.
uint32_t psect_select(CodeGen &cg, SymbolRecord *object, PsectDesc *desc) {
  DataOutState &d = state(cg);
  d.current = desc;
  d.object = object;
  uint32_t kind = kindOf(desc);
  switch (kind) {
    case PSK_TEXT: {
      SymbolRecord *fn = object ? object : cg.rd.curFunc;
      // The counter moves at the first text selection after the flag was set, not at each
      // selection, so all the pieces of one function share a number such as text3.
      if (d.pendingNewFunction) {
        d.pendingNewFunction = false;
        d.funcCounter++;
      }
      if (!fn) break;
      const uint64_t q = typeQuals(fn->s_type);
      // The tests run from weak to strong, and a later one replaces the kind set by an earlier
      // one: inline, then qualifier 0x10, then absolute address or _main. With code coverage on,
      // an inline request is reported by message 2058 and changes nothing.
      if ((q & 0x100) && cg.opt.codecov) {
        msg(2058, fn->s_basename);
      } else if (q & 0x100) {
        kind = symData(cg, fn).addrTaken ? PSK_TEXT_INLINE_KEEP : PSK_TEXT_INLINE;
      }
      if (q & 0x10) kind = enhanced(cg) ? PSK_INTENTRY : chip_isVYK12IE(cg.chip) ? PSK_INTENTRY_IE : PSK_TEXT;
      if (fn->s_flags & SF_ABSADDR) {
        // absName is kept because emit_psect builds the psect's name from it: "_foo" gives
        // "_foo_text".
        kind = PSK_ABSTEXT;
        d.absName = fn->s_basename;
      } else if (std::strcmp(fn->s_basename, "_main") == 0) {
        kind = enhanced(cg) ? PSK_MAINTEXT_E : PSK_MAINTEXT;
      }
      break;
    }
    case PSK_STRINGS:
    case PSK_STRINGS_BASE:
      // A constant with data in the code space is sorted by how it is placed: a fixed address
      // first, then a named section, then the string text psect if pointers take 2 bytes.
      // Everything else stays in strings.
      if (object && object->s_space == cg.spCode && !symData(cg, object).init.empty()) {
        if (objectIsAbsolute(object)) {
          kind = enhanced(cg) ? PSK_ABSCONST_E : PSK_ABSCONST;
          d.absName = object->s_basename;
        } else if (object->s_section) {
          kind = PSK_SECCONST;
        } else if (!strtab_isSmall(cg) && symData(cg, object).queue == Q_CONSTLIST) {
          kind = stringTextKind(cg);
        }
      } else if (object && !strtab_isSmall(cg) && symData(cg, object).queue == Q_CONSTLIST) {
        kind = stringTextKind(cg);
      }
      break;
    case PSK_JMPTAB: d.jumpOwner = object; break;
    case PSK_CODECOV_HDR:
    case PSK_CODECOV: {
      PsectDesc *p = row(cg, kind);
      // The two coverage rows carry no flags in kRows, so they are filled in at the first
      // selection and kept afterwards.
      if (!p->pd_flags) p->pd_flags = cache_sprintf("note,delta=1,reloc=1,abs,space=%u", 6);
      break;
    }
    default: break;
  }
  // The table's row replaces desc only if the kind was refined. A psect made elsewhere with an
  // unchanged kind therefore keeps its own name and flags.
  if (kind != kindOf(desc) && kind < PSK_COUNT) d.current = row(cg, kind);
  d.kind = kind;
  return kind;
}

// Works out the name, compares it with the last line, and then writes either the full directive or
// the short form. force writes a line even if nothing changed, and makes a numbered string or
// switch psect take a new number.
void emit_psect(CodeGen &cg, bool force) {
  DataOutState &d = state(cg);
  // Leaving here, before any counter or the declared map is touched, keeps dry passes from using
  // up psect numbers.
  if (cg.suppressOutput || cg.opt.firstRun || !d.current) return;
  const bool small = strtab_isSmall(cg);
  // With 2-byte pointers, the strings psect serves just to hold the table. Once that is written,
  // or on enhanced devices at once, further strings are redirected to the string text psect.
  if (!small && d.kind == PSK_STRINGS && (d.strtabWritten || enhanced(cg)))
    psect_select(cg, d.object, row(cg, stringTextKind(cg)));
  // The default number is the function's, as used by "text%u". Switch and string text psects count
  // for themselves, and their counters move only after the repeat test below, or every call would
  // open a new psect.
  uint32_t instance = d.funcCounter;
  const bool numbered = d.kind == PSK_SWTEXT || isStringTextKind(cg, d.kind);
  // A numbered psect is not repeated while it stays current.
  if (numbered && !force && d.current == d.lastPsect) return;
  if (d.kind == PSK_SWTEXT) instance = ++d.swtextCount;
  else if (isStringTextKind(cg, d.kind)) instance = ++d.stringtextCount;
  // The string table comes before the first absolute or section constant.
  if ((d.kind == PSK_ABSCONST || d.kind == PSK_SECCONST) && !enhanced(cg) && !d.strtabWritten) {
    // The nested call overwrites the current psect, object and kind, so they are saved and put
    // back. It selects a strings kind, which does not meet this condition, and so it cannot
    // recurse through here.
    PsectDesc *saved = d.current;
    SymbolRecord *savedObject = d.object;
    const uint32_t savedKind = d.kind;
    psect_select(cg, nullptr, row(cg, stringsKind(cg)));
    emit_psect(cg, false);
    d.current = saved, d.object = savedObject, d.kind = savedKind;
  }
  PsectDesc *p = d.current;
  std::string name;
  bool merge = true, dropLocal = false;
  if (d.kind == PSK_ABSTEXT || d.kind == PSK_ABSCONST || d.kind == PSK_ABSCONST_E) {
    name = std::string(d.absName ? d.absName : "") + "_text";
    dropLocal = true;
  } else if (d.kind == PSK_JMPTAB) {
    name = psectRename(cg, "jmp_tab");
    // A jump table gets its owner's name appended unless the owner's address is taken, so "_foo"
    // gives "jmp_tab__foo". Functions called through pointers share plain jmp_tab.
    if (!baseline(cg) && d.jumpOwner && !symData(cg, d.jumpOwner).addrTaken) name += std::string("_") + d.jumpOwner->s_basename;
  } else {
    // A numbered pattern ("text%u") is renamed by its plain name ("text");
    // the new name is used as it is.
    const char *pattern = p->pd_name;
    std::string plain(pattern);
    const size_t at = plain.find("%u");
    if (at != std::string::npos) plain.erase(at, 2);
    const char *renamed = psectRename(cg, cache_string(plain.c_str()));
    // Without a renaming, "text%u" as instance 3 is text3 with merge=1. Renamed to "boot", it is
    // boot for every function, with merge=0 and without the local flag.
    merge = plain == renamed;
    dropLocal = !merge;
    name = merge ? instanceName(pattern, instance) : renamed;
  }
  // A section given on the object overrides the name worked out above, except for the kinds listed
  // here, whose names are settled already.
  if (d.object && d.object->s_section && d.object->s_section->name && d.kind != PSK_JMPTAB &&
      !(typeQuals(d.object->s_type) & 0x10) && d.kind != PSK_STRINGS && d.kind != PSK_STRINGS_BASE &&
      d.kind != PSK_SECCONST && d.kind != PK_IDATA) {
    name = d.object->s_section->name;
    dropLocal = true;
  }
  // The function counter is part of the test, so a new function gets its psect line even when
  // psect and name are the same as before.
  if (!force && p == d.lastPsect && name == d.lastName && d.funcCounter == d.lastCounter) return;
  d.lastPsect = p;
  d.lastName = name;
  d.lastCounter = d.funcCounter;
  // The function code's psect writer writes its next line again.
  cg.target->prog.curPsect.clear();
  if (numbered) d.lastDeclared = name;
  p->pd_written = true;
  // The flags belong to the first declaration. Later lines carry the name alone, so a change to
  // pd_flags after this point has no effect on the output.
  if (d.declared.count(name)) {
    asm_text(cg, LineText().lit("psect\t").str(name.c_str()).lit("\n"));
    return;
  }
  if ((p->pd_kind & 0xFFF) == PK_DATA && (p->pd_kind & 0x4000)) return;
  // A psect of the table's kinds made elsewhere without flags takes the row's.
  const uint32_t pk = kindOf(p);
  const char *rowFlags = pk && pk < PSK_COUNT ? kRows[pk].flags : nullptr;
  std::string flags = p->pd_flags ? p->pd_flags : rowFlags ? rowFlags : "";
  // "merge=" is six characters long, so the digit to patch is at m + 6.
  if (const size_t m = flags.find("merge="); m != std::string::npos && m + 6 < flags.size())
    flags[m + 6] = merge ? '1' : '0';
  // Removes "local," with its comma, or a bare "local": "local,class=CODE,delta=2" becomes
  // "class=CODE,delta=2".
  if (dropLocal && flags.compare(0, 5, "local") == 0) flags.erase(0, flags.size() > 5 && flags[5] == ',' ? 6 : 5);
  d.declared[name] = flags;
  LineText t;
  t.lit("psect\t").str(name.c_str());
  if (!flags.empty()) t.ch(',').str(flags.c_str());
  const SymbolRecord *fn = isFunctionKind(d.kind) ? (d.object ? d.object : cg.rd.curFunc) : nullptr;
  if (isFunctionKind(d.kind)) t.lit(",group=0");
  if (d.kind != PSK_FUNCTAB &&
      ((cg.opt.mintzl & 2) || (cg.rd.curFunc && (typeQuals(cg.rd.curFunc->s_type) & Q_MINTZL))))
    t.lit(",mintzl");
  if (isFunctionKind(d.kind) && cg.opt.codecov && fn && !(fn->s_flags & SF_LIBRARY)) t.lit(",codecov");
  // The first declaration also defines a global label at the psect's start, for example __ptext3
  // for text3.
  t.lit("\nglobal __p").str(name.c_str()).lit("\n__p").str(name.c_str()).ch(':');
  if (isFunctionKind(d.kind)) t.lit("\t;psect for function ").str(fn ? fn->s_basename : "");
  t.lit("\n");
  asm_text(cg, t);
  // The string table, at the start of the unrenamed strings psect.
  const bool stringKind = d.kind == PSK_STRINGS || d.kind == PSK_STRINGS_BASE || isStringTextKind(cg, d.kind);
  // The name must equal the pattern exactly, so neither a renamed psect nor a numbered one like
  // stringtext1 can trigger the table. It is also left out when no escape needs it and no string
  // or constant bytes were counted.
  const bool unrenamed = p->pd_name && name == p->pd_name;
  if (stringKind && !enhanced(cg) && unrenamed && !d.strtabWritten &&
      (d.strtabNeeded || cg.data.stringBytes + cg.data.constBytes != 0))
    writeStringTable(cg, small);
}

// On baseline devices a constant of 256 bytes or more is reported with the limit of 255, but the
// label is still written.
void emit_label(CodeGen &cg, SymbolRecord *object) {
  if (baseline(cg) && symData(cg, object).queue == Q_CONSTLIST) {
    const uint32_t size = typeSizeof(object->s_type);
    if (size >= 256) msg(1391, static_cast<int>(size), 255);
  }
  symData(cg, object).defined = true;
  asm_text(cg, LineText().str(object->s_basename).lit(":\n"));
}

void emit_label_in_code(CodeGen &cg, SymbolRecord *object) {
  if (object->s_space && object->s_space->v_kind == 3) emit_label(cg, object);
}

void emit_space(CodeGen &cg, uint32_t n) {
  if (!n) return;
  // Program memory has to read back as zero bytes through calls, so each byte becomes a retlw 0.
  // Elsewhere a single ds reserves all n.
  if (inProgramMemory(state(cg).kind)) {
    LineText t;
    for (uint32_t i = 0; i < n; ++i) t.lit("\tretlw\t0\n");
    asm_text(cg, t);
    return;
  }
  asm_printf(cg, "\tds\t%u\n", n);
}

// The psect comes first, then one of three forms: an address line for absolute objects, label and
// ds for ordinary ones, or label and zero bytes for spaces of kind 3.
void emit_object_storage(CodeGen &cg, SymbolRecord *object) {
  if (typeIsFunction(object->s_type)) return;
  VarSpace *sp = object->s_space;
  if (PsectDesc *p = sym_psectDesc(cg, object)) {
    // These objects get a DABS line of length 0, which names the address without reserving it. The
    // lowest address per psect is noted in separate lists for initialised and uninitialised
    // objects.
    if (sp && (sp->v_flags & VF_BIGRAM)) {
      asm_printf(cg, "DABS 1,%llu,0,%s\t;%s\n", static_cast<unsigned long long>(object->s_address), object->s_basename,
                 sp->v_name);
      const std::string name = psectRename(cg, p->pd_name);
      const uint8_t q = symData(cg, object).queue;
      noteMinAddr(q == Q_INITLIST ? state(cg).minAddrInit : state(cg).minAddrUninit, name, object->s_address);
      return;
    }
    psect_select(cg, object, p);
    emit_psect(cg, false);
  }
  const uint32_t size = typeSizeof(object->s_type);
  if (objectIsAbsolute(object)) {
    if (!plainDataSpace(sp)) {
      // An SFR that is not referenced gets no line. Other symbols here are always set to their
      // address.
      if (!(sp && (sp->v_flags & VF_SFR)) || object->s_refcount)
        asm_printf(cg, "%s\tset\t%llu\n", object->s_basename, static_cast<unsigned long long>(object->s_address));
    } else if (isBitObject(object)) {
      // A bit object's address counts bits. The first line ties the name to the bit, the second
      // reserves the byte that holds it: bit address 259 lies in byte 259 / 8 = 32.
      asm_printf(cg, "\tDABS\t%d,%llu,0,%s\n", sp->v_kind, static_cast<unsigned long long>(object->s_address),
                 object->s_basename);
      asm_printf(cg, "\tDABS\t%d,%llu,%u\t;%s\n\n", sp->v_kind, static_cast<unsigned long long>(object->s_address / 8),
                 1u, object->s_basename);
    } else {
      asm_printf(cg, "\tDABS\t%d,%llu,%u,%s\n\n", sp->v_kind, static_cast<unsigned long long>(object->s_address), size,
                 object->s_basename);
    }
    symData(cg, object).defined = true;
    return;
  }
  if (!sp || sp->v_kind != 3) {
    emit_label(cg, object);
    asm_printf(cg, "       ds      %u\n\n", isBitObject(object) ? 1u : size);
    return;
  }
  // An initialised object in a kind 3 space gets no label or filler here. Others are filled with
  // one db 0h per byte.
  if (symData(cg, object).queue == Q_INITLIST) return;
  emit_label(cg, object);
  for (uint32_t i = 0; i < size; ++i) asm_printf(cg, "\tdb 0h\n");
  asm_printf(cg, "\n");
}

void emit_abs_symbol(CodeGen &cg, SymbolRecord *sym) {
  // Objects of the program's global scope are global; statics and the
  // code generator's own symbols are local.
  if (sym->s_storage != STOR_EXTERN || (sym->s_flags & SF_FAKE)) return;
  LineText t;
  t.lit("\tglobal\t").str(sym->s_basename).lit("\n");
  // The address is spelled out for absolute externs. Absolute constants with data also get a
  // second symbol, so "_tab" at 0x400 adds "_tab_absaddr" with that value.
  if ((sym->s_flags & SF_ABSADDR) && (sym->s_flags & SF_EXTERN))
    t.str(sym->s_basename).lit("\tset\t0x").hex(sym->s_address).lit("\n");
  if ((sym->s_flags & SF_ABSADDR) && sym->s_space == cg.spCode && !symData(cg, sym).init.empty()) {
    t.lit("\tglobal\t").str(sym->s_basename).lit("_absaddr\n");
    t.str(sym->s_basename).lit("_absaddr\tset\t0x").hex(sym->s_address).lit("\n");
  }
  asm_text(cg, t);
}

void emit_const_bytes(CodeGen &cg, const uint8_t *bytes, size_t n) {
  LineText t;
  for (size_t i = 0; i < n; ++i) {
    // Bytes are printed as signed numbers: 0xFF gives retlw -1, and 0x41 gives retlw 65 with 'A'
    // as its comment.
    t.lit("\tretlw\t").sdec(static_cast<int8_t>(bytes[i]));
    if (std::isprint(bytes[i]) && bytes[i] < 0x80) t.lit("\t;'").ch(static_cast<char>(bytes[i])).lit("'\n");
    else t.lit("\n");
  }
  asm_text(cg, t);
  // The forced line closes this table's psect. Where string text is numbered, the next table thus
  // starts in a psect of its own, stringtext2 after stringtext1.
  emit_psect(cg, true);
}

void emit_data_value(CodeGen &cg, const std::string &value, uint32_t size) {
  // A number goes out byte by byte, low byte first; an address as the
  // operand parts that select each of its bytes.
  const bool number = !value.empty() && std::isdigit(static_cast<unsigned char>(value[0]));
  const uint64_t v = number ? std::strtoull(value.c_str(), nullptr, 10) : 0;
  // The 0x2000 marker comes from space_flags. Data for such a psect is written as db, everything
  // else as retlw.
  const bool eeprom = state(cg).current && (state(cg).current->pd_kind & 0x2000);
  // Where calls go through the function-pointer table, a function's
  // address as data is its index in its level's table (the entry less the
  // table base), in the low byte; the function joins the table.
  SymbolRecord *func = nullptr;
  if (!number && !vyk_traits(cg).enhanced)
    for (SymbolRecord *f : cg.funcList)
      if (f && f->s_basename && value == f->s_basename && typeIsFunction(f->s_type)) func = f;
  if (func) {
    func->s_track |= TR_ADDR;
    fptable_add(cg, func);
  }
  LineText t;
  for (uint32_t i = 0; i < size; ++i) {
    std::string part;
    if (func) {
      // Only the low byte carries the index, and the remaining bytes are 0.
      part = i == 0 ? cache_sprintf("(fp_%s-%sfpbase)", value.c_str(), int_maskName(func->s_levels).c_str()) : "0";
    } else if (number) {
      // 4660 (0x1234) with size 2 gives 52 and then 18. Bytes past the eighth are 0, since
      // shifting a 64-bit value by 64 or more is undefined.
      part = std::to_string(i < 8 ? (v >> (8 * i)) & 0xFF : 0);
    } else {
      // The prefix opens a parenthesis that is closed after the value. An empty prefix means that
      // this byte of the address is 0.
      const char *prefix = byte_prefix(i, size);
      part = *prefix ? std::string(prefix) + value + ")" : "0";
    }
    if (eeprom) t.lit("\tdb\t").str(part.c_str()).lit("\n");
    else t.lit("\tretlw\t").str(part.c_str()).lit("\n");
  }
  asm_text(cg, t);
}

void emit_fcf(CodeGen &cg, uint32_t number, const char *value) {
  psect_select(cg, nullptr, row(cg, stringsKind(cg)));
  emit_psect(cg, false);
  asm_printf(cg, "e%u\n\tfcf\t%s\n", number, value);
}

// Rewrites the flags of a space's psects from its section's bits. It has to run before emit_psect
// first declares them, because the flags are written once.
void space_flags(CodeGen &cg, Section *section) {
  VarSpace *sp = section ? section->space : nullptr;
  if (!sp) return;
  const uint32_t bits = section->kind;
  if (bits & 32) {
    if (sp->v_idata) sp->v_idata->pd_delta = 2;
    if (baseline(cg)) {
      if (sp->v_idata) sp->v_idata->pd_flags = cache_sprintf("class=ENTRY,space=%d,delta=%d,noexec", 0, 2);
    } else if (bits & 0x100) {
      // Kind 3 makes emit_object_storage fill with db bytes, and the 0x2000 marker makes
      // emit_data_value do the same for initialisers. The two are set together.
      sp->v_kind = 3;
      for (PsectDesc *p : {sp->v_idata, sp->v_data})
        if (p) {
          p->pd_kind |= 0x2000;
          p->pd_delta = 2;
          p->pd_flags = cache_sprintf("space=%d,delta=%d,noexec", 3, 2);
        }
    } else if (sp->v_idata) {
      sp->v_idata->pd_flags = cache_sprintf("class=CODE,space=%d,delta=%d,noexec", 0, 2);
    }
  } else if ((bits & 0x140) == 0x140 || (bits & 0x101) == 0x101) {
    sp->v_kind = 3;
    PsectDesc *p = (bits & 0x40) ? sp->v_nv : sp->v_bss;
    if (p) {
      p->pd_kind |= 0x2000;
      p->pd_delta = 2;
      p->pd_flags = cache_sprintf("space=%d,delta=%d,noexec", 3, 2);
    }
  }
}

// The list is collected once and then kept, so later changes to a space's size or flags are not
// picked up. The eeprom spaces follow the data spaces, without duplicates.
const std::vector<VarSpace *> &globSpaces_get(CodeGen &cg) {
  DataOutState &d = state(cg);
  if (!d.globBuilt) {
    d.globBuilt = true;
    for (VarSpace *s : cg.spaceList)
      if (s->v_spaceno == 1 && s->v_kept && !(s->v_flags & (VF_SFR | VF_BIT)) && s->v_size) d.globSpaces.push_back(s);
    for (VarSpace *s : cg.target->eeprom)
      if (std::find(d.globSpaces.begin(), d.globSpaces.end(), s) == d.globSpaces.end()) d.globSpaces.push_back(s);
  }
  return d.globSpaces;
}

void globSpaces_add(CodeGen &cg, VarSpace *present, VarSpace *added) {
  // Called for its side effect: the list must be built before it is searched. A space is added
  // only if its companion is already listed.
  globSpaces_get(cg);
  std::vector<VarSpace *> &g = state(cg).globSpaces;
  if (std::find(g.begin(), g.end(), present) != g.end() && std::find(g.begin(), g.end(), added) == g.end())
    g.push_back(added);
}

void globSpaces_remove(CodeGen &cg, VarSpace *space) {
  std::vector<VarSpace *> &g = state(cg).globSpaces;
  g.erase(std::remove(g.begin(), g.end(), space), g.end());
}

// True means 1-byte string pointers. The answer is worked out afresh from the byte totals and the
// current function, so it can change as constants are added or another function becomes current.
bool strtab_isSmall(CodeGen &cg) {
  const DataOutState &d = state(cg);
  if (enhanced(cg) || d.absConstInCode || d.constInSection) return false;
  if (psectIsRenamedAnywhere(cg, "strings")) return false;
  if (cg.opt.mintzl) return false;
  if (cg.rd.curFunc && (typeQuals(cg.rd.curFunc->s_type) & Q_MINTZL)) return false;
  uint32_t limit = 256;
  if (chip_isVYK12(cg.chip) && cg.chip->c_banks < 8) {
    static constexpr uint32_t kBits[8] = {5, 5, 6, 6, 7, 7, 7, 7};
    limit = 1u << kBits[cg.chip->c_banks];
  }
  const uint32_t strings = cg.data.stringBytes, both = strings + cg.data.constBytes;
  if (!both) return false;
  const bool base = baseline(cg);
  // With a limit of 256 on a device that is not baseline, strings and constants together may reach
  // 241 bytes, and strings alone 240. Both tests must hold.
  return both < limit - (base ? 10 : 14) && strings < limit - (base ? 11 : 15);
}

// Gives the position of the highest set bit counted from 1: 0 gives 0, 5 gives 3 and 0x80 gives 8.
uint32_t bit_length(uint64_t value) {
  uint32_t n = 0;
  for (; value; value >>= 1) ++n;
  return n;
}
