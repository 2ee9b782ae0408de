// The parser driver (see driver.h): start-up, files, the top-level parse
// loop, the assembly of the output and the clean-up on every exit path.
#include "syntan/driver.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/alert.h"
#include "common/args.h"
#include "common/html.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "c/common/cmode.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/display.h"
#include "syntan/icwriter.h"
#include "syntan/lexer.h"
#include "syntan/optab.h"
#include "syntan/symtab.h"

namespace syn {
namespace {

OutputFile *g_output = nullptr;  // for the signal handler only

void onSignal(int) {
  // The temporary files and the output's temporary name are registered
  // with the removal at exit.
  osdep_removeTempFiles();
  _exit(4);
}

// A signal the caller ignores stays ignored.  Set through sigaction as
// signal() would (restarting calls), the one call both steps need.
void installSignals() {
  struct sigaction act {};
  act.sa_handler = onSignal;
  act.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &act, nullptr);
  }
}

// A top-level asm statement: asm ( "text" ) ;
void topAsm(Syn &s) {
  int tok = lex_next(s);
  if (tok != OP_LPAREN) {
    msg(317);
    lex_pushBack(s, tok);
    lex_skipStatement(s);
    lex_next(s);
    return;
  }
  tok = lex_next(s);
  if (tok != OP_STRING) {
    msg(318);
    lex_pushBack(s, tok);
  } else {
    ic_asm(s, s.lex.str, "");
  }
  lex_expect(s, OP_RPAREN, ")");
  lex_expect(s, T_SEMI, ";");
}

std::string xrefName(const std::string &input) {
  const size_t dot = input.rfind('.');
  const size_t slash = input.rfind('/');
  std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input;
  return base + ".crf";
}

}  // namespace

void parse_program(Syn &s) {
  parse_top_level(s);
  parse_end(s);
}

void parse_top_level(Syn &s) {
  for (const std::string &p : s.opt.pragmas)
    if (s.pragmaHandler) s.pragmaHandler(s, p);
  for (;;) {
    const int tok = lex_next(s);
    if (tok == T_EOF) break;
    if (tok == K_ASM) {
      topAsm(s);
      continue;
    }
    if (tok == T_EXTENSION) continue;
    if (tok == T_ASMBLOCK && (s.opt.cmodeBits & (CMODE_ULM | CMODE_ULME))) {
      lex_asmBlock(s);
      continue;
    }
    if (tok == T_CONFIG) {
      config_stmt(s);
      continue;
    }
    lex_pushBack(s, tok);
    const size_t before = s.lex.pos;
    external_decl(s);
    srcline_flush(s, s.ic.code);
    // A declaration that took nothing (its recovery stopped at the token it
    // started on, a stray closing brace) would be tried again forever: the
    // token is dropped.
    if (s.lex.pos == before && s.lex.pushedTok == tok) lex_next(s);
  }
}

void parse_end(Syn &s) {
  if (!s.opt.lean)
    for (ParserSymbol *p : s.pending)
      if (!(p->sy_flags & SY_WRITTEN) && !(p->sy_flags & SY_DEFINED)) ic_var(s, p, nullptr);
  if (s.opt.featurePragmas) symWritePrintfMasks(s);
  s.syms.level = 0;
  symCloseScope(s);
}

void syntan_cleanup(Syn &s, bool complete) {
  IcWriter &w = s.ic;
  if (w.code) std::fclose(w.code), w.code = nullptr;
  if (w.stringFile) {
    // The debug package holds the string constants as the string file
    // gives them.
    ic_save_strings(s, w.stringFile);
    std::fclose(w.stringFile), w.stringFile = nullptr;
    kvdebug_zipAddFile(s.stringFileName.c_str());
    std::remove(s.stringFileName.c_str());
  }
  if (s.syms.xref) std::fclose(s.syms.xref), s.syms.xref = nullptr;
  if (s.syms.proto) std::fclose(s.syms.proto), s.syms.proto = nullptr;
  if (g_output && !complete) outfile_abandon(*g_output);
  std::fflush(stdout);
  kvdebug_finish();
}

int syntan_run(Syn &s, int argc, char **argv) {
  msg_setFormats("%f: %l: (%n) %s (error)", "%f: %l: (%n) %s (warning)", "%f: %l: %s");
  msg_useFormats(1);
  reg_set_c_stdlib("c90");
  osdep_passArgs(&argc, &argv, "syntan");
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (kvdebug_tracing()) kvdebug_printArgv(argc, argv);
  parse_options(s, args);
  display_install(s);
  Options &o = s.opt;
  if (!o.udf.empty() && HTML_open(o.udf.c_str(), "Parser information for ", o.udf.c_str(), "udf_styles.css")) {
    HTML_useTOC(3);
    HTML_anchor("SYNTAN");
    HTML_commandLine(argv, argc, "syntan");
    HTML_close();
  }
  if (!o.cfgDisabled && o.cfgdata.empty()) msg(2299);
  if (!o.cfgDisabled && !o.cfgmap.empty() && !config_load_map(s, o.cfgmap)) msg(2298, o.cfgmap.c_str());
  if (o.lib) s.instDir = reg_instdir(REG_BASE);
  // Input: opened now, read once the files of the run exist and an
  // interrupt cleans them up.
  const std::string input = o.positional.size() > 0 ? o.positional[0] : "";
  int in = 0;
  if (!input.empty()) {
    in = open(input.c_str(), O_RDONLY);
    if (in < 0) msg_fatal(141, "input", input.c_str());
  }
  installSignals();
  // Output: written beside its target and renamed when the run completes.
  static OutputFile output;
  g_output = &output;
  if (o.positional.size() > 1) {
    if (!outfile_open(output, o.positional[1])) msg_fatal(141, "output", o.positional[1].c_str());
    s.ic.out = output.fp;
  } else {
    s.ic.out = stdout;
  }
  if (o.positional.size() > 2) {
    s.stringFileName = o.positional[2];
    osdep_registerTemp(s.stringFileName.c_str());
  }
  if (o.xref) {
    std::string name = o.xrefName.empty() ? xrefName(input) : o.xrefName;
    s.syms.xref = std::fopen(name.c_str(), "a");
    if (!s.syms.xref) msg(338, "xref", name.c_str());
    else std::fprintf(s.syms.xref, "~%s\n", input.c_str());
  }
  if (!o.protoFile.empty()) {
    s.syms.proto = std::fopen(o.protoFile.c_str(), "w");
    if (!s.syms.proto) msg(2124, o.protoFile.c_str());
    s.syms.protoVoid = o.protoVoid;
  }
  // The string constants and the code stream are kept in memory; only a
  // debug package asks for the string file (a temporary when none is named).
  if (kvdebug_packagePath()) {
    if (s.stringFileName.empty()) {
      char *name = osdep_tmpFile();
      if (name) s.stringFileName = name;
      std::free(name);
    }
    s.ic.stringFile = s.stringFileName.empty() ? nullptr : std::fopen(s.stringFileName.c_str(), "wb");
    if (!s.ic.stringFile) msg_fatal(141, "temporary", s.stringFileName.c_str());
  }
  s.ic.code = ic_open_code(s);
  if (!s.ic.code) msg_fatal(296);
  std::string text;
  osdep_readAll(in, text);  // a read error ends the source where it happened
  if (!input.empty()) {
    close(in);
    kvdebug_zipAddFile(input.c_str());
  }
  lex_setSource(s, std::move(text), input.empty() ? "(stdin)" : input.c_str());
  ic_header(s, s.ic.out);
  parse_program(s);
  ic_assemble(s);
  bool closed = true;
  if (s.ic.out == stdout) closed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  else closed = outfile_commit(output);
  if (!closed) msg(234);
  syntan_cleanup(s, true);
  return msg_hasErrors() ? 1 : 0;
}

}  // namespace syn
