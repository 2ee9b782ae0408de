// The linker's passes: the dispatch table `jmptab` that routes every object
// record to its handler by record type and pass, the three passes over the
// inputs, and the message-position hook.
#include <cerrno>
#include <cstdio>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace binder {

namespace {

// ---- message positions --------------------------------------------------------
// The message printer's hook takes no argument, so the link whose position
// messages report is attached here (the support library's message state is
// process-wide too).
Link *g_attached = nullptr;

void positionHook(Link &lk) {
  std::string t;
  if (!lk.pos.library.empty() && !lk.pos.file.empty()) t = lk.pos.library + "(" + lk.pos.file + ")";
  else if (!lk.pos.file.empty()) t = lk.pos.file;
  else if (!lk.pos.library.empty()) t = lk.pos.library;
  else t = lk.posText;
  lk.posText = t.substr(0, 255);
  lk.posLine = lk.pos.record;
  if (lk.lineNow) {
    lk.posText = lk.lineNow->source.substr(0, 255);
    lk.posLine = lk.lineNow->line;
    lk.lineNow = nullptr;
  }
  if (lk.posText.empty()) msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  else msg_setPosition(lk.posText.c_str(), &lk.posLine, nullptr, nullptr);
}

// ---- dispatch table ---------------------------------------------------------------
using Handler = void (*)(Link &, std::span<const uint8_t>);

void skip(Link &, std::span<const uint8_t>) {}
void nothing(Link &, std::span<const uint8_t>) {}
void start2(Link &lk, std::span<const uint8_t>) { module_start2(lk); }
void sym0(Link &lk, std::span<const uint8_t> b) { rec_sym(lk, b, 0); }
void sym1(Link &lk, std::span<const uint8_t> b) { rec_sym(lk, b, 1); }
void sym2(Link &lk, std::span<const uint8_t> b) { rec_sym(lk, b, 2); }
void end1(Link &lk, std::span<const uint8_t>) { rec_end(lk, 1); }
void end2(Link &lk, std::span<const uint8_t>) { rec_end(lk, 2); }
void dabs0(Link &lk, std::span<const uint8_t> b) { rec_dabs(lk, b, 0); }
void dabs1(Link &lk, std::span<const uint8_t> b) { rec_dabs(lk, b, 1); }
void pass1end(Link &lk, std::span<const uint8_t>) {
  place_psects(lk);
  reports_endPass1(lk);
}
void pass2end(Link &lk, std::span<const uint8_t>) {
  out_end(lk);
  reports_endPass2(lk);
}

const Handler jmptab[25][3] = {
    /* 0 start      */ {nothing, nothing, start2},
    /* 1 TEXT       */ {skip, text_pass1, text_pass2},
    /* 2 PSECT      */ {rec_psect, skip, skip},
    /* 3 RELOC      */ {rec_reloc0, skip, rec_reloc2},
    /* 4 SYM        */ {sym0, sym1, sym2},
    /* 5 START      */ {skip, skip, start_pass2},
    /* 6 END        */ {skip, end1, end2},
    /* 7 IDENT      */ {io_identPass0, skip, skip},
    /* 8 XPSECT     */ {rec_xpsect, skip, skip},
    /* 9 SEGMENT    */ {skip, skip, skip},
    /* 10 XSYM      */ {skip, skip, skip},
    /* 11 SIGNAT    */ {rec_signat, skip, skip},
    /* 12 FNINFO    */ {rec_fninfo, skip, skip},
    /* 13 FNCONF    */ {rec_fnconf, skip, skip},
    /* 14 SEGSTART  */ {skip, skip, segstart_pass2},
    /* 15 PSECTLIM  */ {rec_psectlim, skip, skip},
    /* 16 LISTRELOC */ {skip, skip, rec_listreloc2},
    /* 17 LR_TEXT   */ {skip, skip, skip},
    /* 18 LR_RELOC  */ {skip, skip, skip},
    /* 19 COND_EXPR */ {rec_condexpr, rec_condexpr, rec_condexpr},
    /* 20 DABS      */ {dabs0, dabs1, skip},
    /* 21 space     */ {rec_spacelim, skip, skip},
    /* 22 FNALIGN   */ {rec_fnalign, skip, skip},
    /* 23 PSECTBOUND*/ {rec_psectbound, skip, skip},
    /* 24 PASS      */ {nothing, pass1end, pass2end},
};

void runPass(Link &lk, int p) {
  lk.pos.pass = p;
  for (size_t k = 0; k < lk.inputs.size(); k++) {
    Input &in = lk.inputs[k];
    lk.pos.input = k;
    lk.pos.moduleIndex = -1;
    lk.pos.file = in.name;
    // Each file is read once (before the first pass, or in it) and kept for all three.
    if (!in.imageRead) {
      if (in.memory) in.image = *in.memory;
      else if (!(in.read ? in.readOk : io_readFile(in.name, in.image))) {
        if (in.read) errno = in.readErrno;  // the message tells why the read failed
        msg_fatal(141, in.isLib ? "library" : "object", in.name);
      }
      else kvdebug_zipAddFile(in.name.c_str());
      in.imageRead = true;
    }
    if (in.isLib && p == 2) map_library(lk, in.name);
    if (in.isLib) io_readLibrary(lk, in.image);
    else io_readObject(lk, in.image, in.isSyf);
    lk.pos.record = 0;
    lk.pos.file.clear();
  }
  lk.pos.module = nullptr;
  jmptab[24][p](lk, std::span<const uint8_t>());
}

}  // namespace

void position_attach(Link *lk) { g_attached = lk; }

void position_hook() {
  if (g_attached) positionHook(*g_attached);
  else msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
}

void module_begin(Link &lk) {
  if (lk.pos.module && lk.pos.pass > 0) {
    lk.verMajor = lk.pos.module->verMajor;
    lk.verMinor = lk.pos.module->verMinor;
  }
  jmptab[0][lk.pos.pass](lk, std::span<const uint8_t>());
}

void dispatch(Link &lk, uint8_t type, std::span<const uint8_t> body) {
  if (type >= 1 && type <= 23) jmptab[type][lk.pos.pass](lk, body);
}

void link_passes(Link &lk) {
  for (int p = 0; p < 3; p++) runPass(lk, p);
}

}  // namespace binder
