// The program entry's phase order: options, device, target set-up, the
// assembly head, the standard storage spaces, reading every input, then the
// whole-program pass and either the feature list (first run) or the end of
// the module.  The assembly output (or the feature list) is written to a
// temporary file beside its name and renamed only when the run reported no
// error.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/icrecords.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/html.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"

CodeGen::CodeGen() : patterns(&pattern_table()), target(target_new()) {}
CodeGen::~CodeGen() {
  if (out.isOpen()) outfile_abandon(out);
  target_delete(target);
  free_memory_spaces(memorySpaces);
  if (chip) chipinfo_free(chip);
}

void cg_versionExit() {
  version_print();
  msg_exit(0);
}

namespace {

void onInterrupt(int) {
  osdep_removeTempFiles();
  _exit(151);
}

// Opens the named output as a temporary beside it, or standard output.
void openOutput(CodeGen &cg, const std::string &name) {
  if (name.empty() || name == "-") {
    cg.asmOut = stdout;
    cg.outputIsStdout = true;
    return;
  }
  if (!outfile_open(cg.out, name)) msg_fatal(378, "output", name);
  cg.asmOut = cg.out.fp;
  cg.outputIsStdout = false;
}

bool endsWithBits(const char *name) {
  size_t n = std::strlen(name);
  if (n < 4) return false;
  const char *t = name + n - 4;
  for (int i = 0; i < 4; ++i)
    if (icrec::toLower(static_cast<unsigned char>(t[i])) != "bits"[i]) return false;
  return true;
}

}  // namespace

void write_head(CodeGen &cg) {
  const TargetFacts &f = target_facts();
  LineText t;
  t.lit("subtitle \"Quorvane Vantrel KV8 C Compiler v").str(version_string());
  t.lit(" build ").str(f.buildStamp).ch(' ').str(optimisationSummary(cg.opt)).lit(" \"\n\n");
  t.lit("pagewidth 120\n\tprocessor\t").str(cg.chip->c_name).lit("\n");
  std::string dev = cg.chip->c_alias && *cg.chip->c_alias ? cg.chip->c_alias : cg.chip->c_name;
  for (char &c : dev) c = static_cast<char>(icrec::toLower(static_cast<unsigned char>(c)));
  const char *dir = !cg.opt.cgenInc.empty() ? cg.opt.cgenInc.c_str() : reg_mkpath(REG_INCLUDE, "proc");
  t.lit("include \"").str(dir ? dir : "proc").ch('/').str(dev.c_str()).str(f.cgenIncSuffix).lit("\"\n");
  asm_text(cg, t);
  // The target's byte-extraction macros, then its macro header.
  emit_byte_macros(cg);
  emit_macro_header(cg);
  // The --sfrs= equates, in the table's order.
  cg.opt.sfrs.forEach([&](const NameAddr &e) {
    if (std::strlen(e.name) >= 3 && !endsWithBits(e.name))
      asm_printf(cg, "%s equ 0x%llX\n", e.name + 1, static_cast<unsigned long long>(e.address));
  });
}

void gencode_abandon(CodeGen &cg) {
  if (cg.asmOut && cg.asmOut != stdout) cg.asmOut = nullptr;
  outfile_abandon(cg.out);
}

int gencode_run(CodeGen &cg, int argc, char **argv) {
  msg_setErrorLimit(10);
  cg.opt.addrqual = AQ_REQUIRE;
  gencode_parseOptions(cg, argc, argv);
  Settings &s = cg.opt;
  if (kvdebug_tracing()) {
    if (!s.commandFile.empty()) kvdebug_printLine("@%s", s.commandFile.c_str());
    kvdebug_printArgv(argc - 1, argv + 1);
  }

  // The device and the target's set-up.
  if (s.chipName.empty()) msg_fatal(2210);
  cg.chip = chipinfo_load(s.chipFile.empty() ? nullptr : s.chipFile.c_str(), s.chipName.c_str());
  if (s.maxivyk) chip_setupMemory(cg.chip);
  target_chip_setup(cg);
  parse_chip_suboptions(cg, s.subOptions);
  s.subOptions.clear();
  for (const std::string &text : s.memorySpaces) parse_memory_space(text.c_str(), &cg.memorySpaces);
  if (!s.stdlibGiven) reg_set_c_stdlib(s.c90 ? "c90" : "c99");

  if (s.firstRun) s.regRemarks = false;
  funcinfo_open(cg);
  msg_setPosition(nullptr, nullptr);
  if (!s.udf.empty() && HTML_open(s.udf.c_str(), "Code generator information for ", s.udf.c_str(), "udf_styles.css")) {
    HTML_useTOC(3);
    HTML_anchor("CGEN");
    HTML_commandLine(argv, argc, "Code generator");
  }

  // Inputs and the output.
  std::string outName = s.outName;
  if (!s.multiInput && !s.positional.empty()) {
    if (s.positional.size() > 1) outName = s.positional[1];
  }
  openOutput(cg, outName);

  if (!s.firstRun) write_head(cg);
  if (s.sdb) {
    sdbOpen(cg, s.sdbFile.c_str());
    sdbHeader(cg);
  }
  symInitSpaces(cg);

  // An interrupt removes the temporary files, unless interrupts are ignored
  // (what signal() would set: the signal held while it is handled, calls
  // restarted).
  struct sigaction old {};
  if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
    struct sigaction on {};
    on.sa_handler = onInterrupt;
    sigemptyset(&on.sa_mask);
    sigaddset(&on.sa_mask, SIGINT);
    on.sa_flags = SA_RESTART;
    sigaction(SIGINT, &on, nullptr);
  }

  readInputs(cg);
  msg_setPosition(nullptr, nullptr);
  if (!msg_hasErrors()) {
    gen_program(cg);
    if (!msg_hasErrors()) {
      if (s.firstRun) pfDump(cg);
      else module_end(cg);
    }
  }
  model_trace(cg);
  funcinfo_close(cg);

  // Close the output; it takes its name only after a run without errors.
  if (cg.asmOut == stdout) {
    if (std::fflush(stdout) != 0) msg(739);
  } else if (cg.out.isOpen()) {
    cg.asmOut = nullptr;
    if (msg_hasErrors()) {
      outfile_abandon(cg.out);
    } else if (!outfile_commit(cg.out)) {
      msg(739);
    }
  }
  if (!s.udf.empty()) HTML_close();
  return msg_hasErrors() ? 1 : 0;
}
