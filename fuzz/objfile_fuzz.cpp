// Fuzz harness of the object-file and library readers: record framing, the
// typed entries, relocation expressions (decoded and evaluated), the library
// directory and the symbol listing of object and intermediate-code modules.
// The readers report problems as statuses, so nothing here can exit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "objfmt/library.h"
#include "objfmt/objfile.h"
#include "objfmt/records.h"
#include "objfmt/relexpr.h"

namespace {
// Each framed record's body goes to the parser of its type, and list-like records are stepped
// until their parser yields no further entry. The walk ends at the first result other than Record.
void walkRecords(const uint8_t *data, size_t size, unsigned maxBody) {
  ObjReader r(data, size, maxBody);
  ObjRecord rec;
  // Outlives the loop because an ident record that parses sets the byte order for the cursors of
  // all later records; those before it use the default.
  ByteOrder order;
  std::vector<ExprItem> items;
  ExprEnv env;
  // Resolves any name to its length ("main" gives 4), so evaluation needs no symbol table and a
  // given input repeats exactly.
  env.symbol = [](std::string_view n) { return static_cast<uint32_t>(n.size()); };
  while (r.next(rec) == ObjRead::Record) {
    ObjCursor c(rec.body, order);
    switch (rec.type) {
      case REC_IDENT: {
        ObjIdent id;
        if (obj_parseIdent(rec.body, id)) order = id.order;
        break;
      }
      case REC_TEXT: {
        ObjText t;
        obj_parseText(c, t);
        break;
      }
      case REC_SYM:
      case REC_XSYM: {
        ObjSymEntry e;
        while (obj_nextSym(c, e, rec.type == REC_XSYM)) {
        }
        break;
      }
      case REC_RELOC: {
        ObjRelocEntry e;
        while (obj_nextReloc(c, e)) {
          unsigned bytes;
          // Called before the empty check, so entries without an expression exercise it too.
          obj_relocField(e, 509, bytes);
          if (e.expr.empty()) continue;
          // The expression gets its own cursor, which leaves c in place for the next entry.
          ObjCursor x(e.expr, order);
          ExprResult res;
          // The item list is reused across records, so it is evaluated only after a decode that
          // returned Ok.
          if (expr_decode(x, items) == ExprScan::Ok) expr_evaluate(items, env, res);
        }
        break;
      }
      case REC_PSECT: { ObjPsect p; obj_parsePsect(c, p); break; }
      case REC_XPSECT: { ObjXpsect x; obj_parseXpsect(c, x); break; }
      case REC_PSECTBOUND: { ObjPsectBound p; obj_parsePsectBound(c, p); break; }
      case REC_PSECTLIM: { ObjPsectLim p; obj_parsePsectLim(c, p); break; }
      case REC_SPACELIM: { ObjSpaceLim p; obj_parseSpaceLim(c, p); break; }
      case REC_START:
      case REC_SEGSTART: { ObjStart p; obj_parseStart(c, p); break; }
      case REC_SEGMENT: { ObjSegment p; while (obj_nextSegment(c, p)) {} break; }
      case REC_SIGNAT: { ObjSignat p; while (obj_nextSignat(c, p)) {} break; }
      case REC_FNINFO: { ObjFnInfo p; while (obj_nextFnInfo(c, p) == ObjFnRead::Entry) {} break; }
      case REC_FNCONF: { ObjFnConf p; obj_parseFnConf(c, p); break; }
      case REC_DABS: { ObjDabs p; while (obj_nextDabs(c, p)) {} break; }
      case REC_FNALIGN: { ObjFnAlign p; obj_parseFnAlign(c, p); break; }
      case REC_LISTRELOC: { ObjListReloc p; obj_parseListReloc(c, p); break; }
      case REC_LR_RELOC: { ObjLrReloc p; while (obj_nextLrReloc(c, p)) {} break; }
      case REC_COND_EXPR: {
        ExprResult res;
        if (expr_decode(c, items, true, 256) == ExprScan::Ok) expr_evaluate(items, env, res);
        break;
      }
      default:
        break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The two walks differ only in the body limit; each starts with a new reader and default byte
  // order.
  walkRecords(data, size, OBJ_MAX_BODY);
  walkRecords(data, size, OBJ_BUFFER_SIZE);

  std::span<const uint8_t> bytes(data, size);
  LibIdentState ident;
  LibModuleScan scan;
  lib_scanObject(bytes, ident, scan);
  // Receives the same scan object that lib_scanObject was given, not a new one.
  lib_scanSyntan(bytes, scan);
  lib_readsAsObject(bytes);

  LibraryImage image;
  lib_readDirectory(bytes, image);

  // libFuzzer forbids changing its input, so the scrambler is given a copy.
  std::vector<uint8_t> copy(data, data + size);
  LibScrambler s;
  s.apply(copy);
  return 0;
}
