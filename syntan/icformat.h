// The intermediate code's record formats, as data in one place.
//
// The parser writes these records and the code generators read them, so
// both sides take the opening words, the fixed texts and the layouts from
// this table instead of spelling them where they are used.  The library
// `kv8icformat` holds nothing but this table and has no dependencies, so a
// reader can link it without the parser.
//
// A layout is the record's text with its fields named in angle brackets;
// the writer's formats are the `k...` texts below it, each used by exactly
// one writer operation.
#pragma once

#include <cstdint>

namespace icfmt {

// The header line and the version it carries.
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 2;
inline constexpr const char *kHeader = "Version %d.%d Tandrel Software Intermediate Code";

// Record kinds, in table order.
enum class IcRecord : uint8_t {
  Decl,     // "[v" object, function, parameter, typedef, call-graph root
  Section,  // "[x" named section
  Struct,   // "[s" struct layout
  Union,    // "[u" union layout
  Names,    // "[n" C names of a tag and its members or constants
  Enum,     // "[c" enumeration values
  Attr,     // "[t" attribute template or instance
  Init,     // "[i" initialiser
  Expr,     // "[e" expression statement, switch, label, function start/end
  Body,     // "[f" end of a definition's parameter declarations
  Pragma,   // "[p" pragma
  Text,     // "[;" C source line or assembler line
  String,   // "[a" string or array constant
  Count
};

struct IcRecordFormat {
  IcRecord kind;
  const char *open;    // the opening word
  const char *what;    // what the record carries
  const char *layout;  // the text with its fields named
};

// The table, indexed by IcRecord.
extern const IcRecordFormat kIcRecords[static_cast<int>(IcRecord::Count)];
const IcRecordFormat &ic_record(IcRecord kind);
// The record whose opening word is `word`, or null.
const IcRecordFormat *ic_findRecord(const char *word);

// Words and texts shared by several records.
inline constexpr const char *kClose = " ]\n";      // ends most records
inline constexpr char kSemanticType = '`';          // lead of a semantic type string
inline constexpr char kLexicalType = '\'';          // lead of a lexical type string
inline constexpr const char *kBasicLetters = "?bcsimloxfd?v";  // by half the basic-type code
inline constexpr char kUnsignedLetter = 'u';
inline constexpr char kBoolLetter = 'a';
inline constexpr const char *kDotsWord = "...";
inline constexpr const char *kNoAttrs = "~T0";
inline constexpr const char *kNoSection = "@X0";
inline constexpr const char *kAttrItem = "T%lu";
inline constexpr const char *kSectionWord = "@X%u";
inline constexpr const char *kExternName = "_%s";
inline constexpr const char *kNumberedName = "_%d";
inline constexpr const char *kLocalName = "F%d";
inline constexpr const char *kTagWord = "S%d";
inline constexpr const char *kEnumWord = "E%d";
inline constexpr const char *kMissingArrayExtent = "-> 0 `x";

// Line markers and scope lines.
inline constexpr char kMarker = '"';
inline constexpr const char *kScopeOpen = "{\n";
inline constexpr const char *kScopeClose = "}\n";

// Declaration, section and root records.
inline constexpr const char *kSectionRecord = "[x X%u %s ]\n";
inline constexpr const char *kRootRecord = "[v $root$%s `(v ~T0 @X0 0 e ]\n";
inline constexpr const char *kKeepNamePragma = "i _%s";

// Struct, union, names and enumeration records.
inline constexpr const char *kStructOpen = "[s S%d";
inline constexpr const char *kUnionOpen = "[u S%d";
inline constexpr const char *kBitWidth = " :%d";
inline constexpr const char *kNamesTag = "[n S%d ";
inline constexpr const char *kNamesEnum = "[n E%d ";
inline constexpr const char *kNamesClose = "]\n";
inline constexpr const char *kEnumNamesClose = " ]\n";
inline constexpr const char *kEnumOpen = "[c E%d";
inline constexpr const char *kEnumClose = " .. ]\n";
inline constexpr const char *kAnonName = ".";

// Statements, labels and function frames.
inline constexpr const char *kExprOpen = "[e ";
inline constexpr const char *kLabelRecord = "[e :U %d ]\n";
inline constexpr const char *kFuncStart = "[e :U %s ]\n";
inline constexpr const char *kFuncEnd = "[e :UE %d ]\n";
inline constexpr const char *kBodyRecord = "[f ]\n";
inline constexpr const char *kPragmaOpen = "[p ";
inline constexpr const char *kSwitchOpen = "[e [\\ ";
inline constexpr const char *kSwitchCase = " , $ ";
inline constexpr const char *kSwitchEnd = " %d ]\n";
inline constexpr const char *kInitOpen = "[i ";
inline constexpr const char *kInitClose = "]\n";
inline constexpr const char *kInitLevelOpen = ":U ..\n";
inline constexpr const char *kInitLevelClose = "..\n";
inline constexpr const char *kPrintfMask = "f _%s %u";

// Text records.
inline constexpr const char *kSourceLine = "[; ;%s: %d: %.250s";
inline constexpr const char *kAsmLine = "[; <\" %s ;# \">%s\n";
inline constexpr const char *kAsmGlobalLabel = "[; <\" global %s%lld ;# \">\n";
inline constexpr const char *kAsmLabel = "[; <\" %s%lld: ;# \">\n";

// String constants.
inline constexpr const char *kStringOpen = "[a %d";
inline constexpr const char *kStringByte = " %u";

}  // namespace icfmt
