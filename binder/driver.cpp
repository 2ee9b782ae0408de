// The linker's passes: the dispatch table `jmptab` that routes every object
// record to its handler by record type and pass, the three passes over the
// inputs, the message-position hook, and the reset that lets one process run
// several links.
#include <cstdio>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace binder {

Options opt;
Position pos;
std::vector<Input> inputs;

namespace {

// ---- message positions --------------------------------------------------------
std::string g_posText;
uint32_t g_posLine = 0;

void positionHook() {
  std::string t;
  if (!pos.library.empty() && !pos.file.empty()) t = pos.library + "(" + pos.file + ")";
  else if (!pos.file.empty()) t = pos.file;
  else if (!pos.library.empty()) t = pos.library;
  else t = g_posText;
  g_posText = t.substr(0, 255);
  g_posLine = pos.record;
  if (g_lineNow) {
    g_posText = g_lineNow->source.substr(0, 255);
    g_posLine = g_lineNow->line;
    g_lineNow = nullptr;
  }
  if (g_posText.empty()) msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  else msg_setPosition(g_posText.c_str(), &g_posLine, nullptr, nullptr);
}

// ---- dispatch table ---------------------------------------------------------------
using Handler = void (*)(std::span<const uint8_t>);

void skip(std::span<const uint8_t>) {}
void nothing(std::span<const uint8_t>) {}
void start2(std::span<const uint8_t>) { module_start2(); }
void sym0(std::span<const uint8_t> b) { rec_sym(b, 0); }
void sym1(std::span<const uint8_t> b) { rec_sym(b, 1); }
void sym2(std::span<const uint8_t> b) { rec_sym(b, 2); }
void end1(std::span<const uint8_t>) { rec_end(1); }
void end2(std::span<const uint8_t>) { rec_end(2); }
void dabs0(std::span<const uint8_t> b) { rec_dabs(b, 0); }
void dabs1(std::span<const uint8_t> b) { rec_dabs(b, 1); }
void pass1end(std::span<const uint8_t>) {
  place_psects();
  reports_endPass1();
}
void pass2end(std::span<const uint8_t>) {
  out_end();
  reports_endPass2();
}

const Handler jmptab[25][3] = {
    /* 0 start      */ {nothing, nothing, start2},
    /* 1 TEXT       */ {skip, text_pass1, text_pass2},
    /* 2 PSECT      */ {rec_psect, skip, skip},
    /* 3 RELOC      */ {skip, skip, rec_reloc2},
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

void runPass(int p) {
  pos.pass = p;
  std::vector<uint8_t> image;
  for (size_t k = 0; k < inputs.size(); k++) {
    Input &in = inputs[k];
    pos.input = k;
    pos.moduleIndex = -1;
    pos.file = in.name;
    if (in.memory) image = *in.memory;
    else if (!io_readFile(in.name, image)) msg(141, in.isLib ? "library" : "object", in.name);
    else kvdebug_zipAddFile(in.name.c_str());
    if (in.isLib && p == 2) map_library(in.name);
    if (in.isLib) io_readLibrary(image);
    else io_readObject(image, in.isSyf);
    pos.record = 0;
    pos.file.clear();
  }
  pos.module = nullptr;
  jmptab[24][p](std::span<const uint8_t>());
}

}  // namespace

void position_hook() { positionHook(); }

void module_begin() {
  if (pos.module && pos.pass > 0) {
    g_verMajor = pos.module->verMajor;
    g_verMinor = pos.module->verMinor;
  }
  jmptab[0][pos.pass](std::span<const uint8_t>());
}

void dispatch(uint8_t type, std::span<const uint8_t> body) {
  if (type >= 1 && type <= 23) jmptab[type][pos.pass](body);
}

void link_passes() {
  for (int p = 0; p < 3; p++) runPass(p);
}

void binder_reset() {
  opt = Options{};
  pos = Position{};
  inputs.clear();
  g_posText.clear();
  g_posLine = 0;
  sym_reset();
  ranges_reset();
  io_reset();
  call_reset();
  reports_reset();
  reloc_reset();
}

}  // namespace binder
