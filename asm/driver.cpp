// The assembler driver.
#include "asm/driver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "asm/cfgwords.h"
#include "asm/device.h"
#include "asm/emasm.h"
#include "asm/emlist.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/input.h"
#include "asm/optim.h"
#include "asm/nodes.h"
#include "asm/parser.h"
#include "asm/symtab.h"
#include "c/common/cfgdata.h"
#include "c/common/cmode.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/stringcache.h"

namespace {

// Letters as the C locale's toupper gives them, without a call into the
// C library for the few characters an option has.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the option begins with the prefix, without regard to case (as
// strncasecmp in the C locale, with no call into the C library, whose
// first call costs the binding of the function at run time).
bool prefixNoCase(const std::string &s, const char *prefix) {
  const char *t = s.c_str();
  for (size_t i = 0; prefix[i]; ++i)
    if (upperAscii(t[i]) != upperAscii(prefix[i])) return false;
  return true;
}

std::string upperAscii(std::string s) {
  for (char &c : s) c = upperAscii(c);
  return s;
}

bool isNumber(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The "--" words, matched without regard to case.
void longOption(AsmContext &ctx, const std::string &a) {
  AsmOptions &o = ctx.opt;
  if (msg_passOption(a.c_str())) return;
  auto value = [&](const char *prefix) { return a.substr(std::strlen(prefix)); };
  if (strcasecmp(a.c_str(), "--ver") == 0) {
    version_print();
    std::exit(0);
  }
  if (strcasecmp(a.c_str(), "--lib") == 0) o.libPaths = true;
  else if (strcasecmp(a.c_str(), "--maxivyk") == 0) o.maxivyk = true;
  else if (prefixNoCase(a, "--udf=")) o.udfFile = value("--udf=");
  else if (prefixNoCase(a, "--disl=")) msg_disable_list(value("--disl=").c_str());
  else if (prefixNoCase(a, "--chip=")) o.device = upperAscii(value("--chip="));
  else if (prefixNoCase(a, "--opt=")) parse_opt_level(ctx, value("--opt=").c_str());
  else if (prefixNoCase(a, "--prog=")) {
    o.progRanges = value("--prog=");
    set_prog_ranges(ctx, a.c_str());
  }
  else if (prefixNoCase(a, "--kvdebug=")) kvdebug_parse(value("--kvdebug=").c_str());
  else if (prefixNoCase(a, "--cmode=")) set_cmode(value("--cmode=").c_str());
  else if (prefixNoCase(a, "--cfgdata=")) {
    o.cfgData = value("--cfgdata=");
    if (strcasecmp(o.cfgData.c_str(), "disabled") == 0) {
      o.cfgDisabled = true;
      cfg_disable();
    } else {
      cfg_set_filename(cache_string(o.cfgData.c_str()));
    }
  } else msg(168, a);
}

// "-N..." words: bank-select, goto-bit, bra, inlining, procedural
// abstraction, splitting and transformation switches, matched as prefixes.
void noOption(AsmOptions &o, const std::string &a) {
  struct Word {
    const char *prefix;
    bool AsmOptions::*flag;
  };
  static const Word words[] = {
      {"-no_bankop", &AsmOptions::noBankop}, {"-no_gotobits", &AsmOptions::noGotobits},
      {"-no_bra", &AsmOptions::noBra},       {"-no_inline", &AsmOptions::noInline},
      {"-no_pa", &AsmOptions::noPa},         {"-no_split", &AsmOptions::noSplit},
      {"-no_trans", &AsmOptions::noTrans},
  };
  if (strcasecmp(a.c_str(), "-NO_MERGE") == 0) {
    o.noMerge = true;
    return;
  }
  for (const Word &w : words)
    if (prefixNoCase(a, w.prefix)) {
      o.*(w.flag) = true;
      return;
    }
}

}  // namespace

void asm_parseOptions(AsmContext &ctx, const std::vector<std::string> &args) {
  AsmOptions &o = ctx.opt;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string &a = args[i];
    if (a.size() < 2 || a[0] != '-') break;
    // The classic driver writes "-C" and "-o" with their file as a separate
    // argument; such a pair is one option when another argument follows.
    const bool pairNext = i + 2 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-';
    if (a[1] == '-') {
      longOption(ctx, a);
      continue;
    }
    const std::string rest = a.substr(2);
    if (prefixNoCase(a, "-auto_inline")) {
      o.autoInline = true;
      continue;
    }
    if (a == "-InfiniStack") {
      o.infiniStack = true;
      continue;
    }
    if (a == "-qdx") {
      o.qdx = true;
      continue;
    }
    if (a[1] == 'B') {
      o.keepInline.push_back(rest);
      continue;
    }
    if (a[1] == 'm') {
      if (a.rfind("-mcpu=", 0) == 0) o.device = upperAscii(a.substr(6));
      continue;
    }
    if (prefixNoCase(a, "-ver=")) {
      o.version = a.substr(5);
      continue;
    }
    switch (upperAscii(a[1])) {
      case 'A': o.asmOutput = true; break;
      case 'C':
        // The driver's device file is an INI file; "-C" before a source is
        // the cross-reference option.
        if (!rest.empty()) o.chipInfoFile = rest;
        else if (pairNext && args[i + 1].size() > 4 &&
                 strcasecmp(args[i + 1].c_str() + args[i + 1].size() - 4, ".ini") == 0)
          o.chipInfoFile = args[++i];
        else o.crossRef = true;
        break;
      case 'E':
        if (rest.empty()) {
          msg_useFormats(1);
        } else if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
          msg_useFormats(rest[0] - '0');
        } else if (std::freopen(rest.c_str(), "a", stderr)) {
          static char buf[1024];
          std::setvbuf(stderr, buf, _IOLBF, sizeof buf);
        }
        break;
      case 'F':
        o.pageLength = std::atoll(rest.c_str());
        if (o.pageLength < 15) msg(835);
        break;
      case 'H': o.hexNumbers = true; break;
      case 'I':
        if (rest.empty()) o.listAll = true;
        else ctx.includeDirs.push_back(rest);
        break;
      case 'L':
        o.listing = true;
        o.listName = rest;
        break;
      case 'N': noOption(o, a); break;
      case 'O':
        if (!rest.empty()) o.outName = rest;
        else if (pairNext) o.outName = args[++i];
        else o.optimise = true;
        break;
      case 'Q':
        if (rest.empty()) o.ignorePositions = true;
        break;
      case 'R': o.minRom = std::strtoull(rest.c_str(), nullptr, 16); break;
      case 'T':
        o.pageWidth = std::atoll(rest.c_str());
        if (o.pageWidth < 60) msg(834);
        break;
      case 'V': o.asmPositions = true; break;
      case 'W': {
        std::string level = rest;
        bool fail = !level.empty() && level.back() == '!';
        if (fail) level.pop_back();
        if (isNumber(level) || (level.size() > 1 && level[0] == '-' && isNumber(level.substr(1))))
          msg_setWarningLevel(std::atoi(level.c_str()));
        if (fail) msg_setFailOnWarnings(1);
        break;
      }
      case 'X': o.omitLocals = true; break;
      default: break;  // unknown letters are ignored
    }
  }
  for (; i < args.size(); ++i) o.sources.push_back(args[i]);
}

void asm_outputNames(AsmContext &ctx) {
  const AsmOptions &o = ctx.opt;
  const char *first = o.sources.empty() ? "" : o.sources[0].c_str();
  ctx.outName = !o.outName.empty() ? o.outName : cache_replaceExtension(first, o.asmOutput ? "opt" : "obj");
  ctx.listName = !o.listName.empty() ? o.listName : cache_replaceExtension(first, "lst");
  ctx.rlfName = cache_replaceExtension(ctx.listName.c_str(), "rlf");
  ctx.radix = 10;
}

void asm_classifyPsects(AsmContext &ctx) {
  ctx.codePsects.clear();
  ctx.mintzlGroups.clear();
  for (Symbol *p : ctx.psects) {
    if (!is_text_psect(ctx, p)) continue;
    ctx.codePsects.push_back(p);
    if (!(p->s_psect->optim & PO_MINTZL)) continue;
    auto it = ctx.mintzlGroups.begin();
    while (it != ctx.mintzlGroups.end() && it->first != p->s_psect->group) ++it;
    if (it == ctx.mintzlGroups.end()) {
      ctx.mintzlGroups.emplace_back(p->s_psect->group, std::vector<Symbol *>{});
      it = ctx.mintzlGroups.end() - 1;
    }
    it->second.push_back(p);
  }
}

void asm_readSources(AsmContext &ctx) {
  sym_init(ctx);
  ctx.radix = 10;
  ctx.nextSource = 0;
  tlab_init(ctx);
  msg_setPosition(ctx.fileName, &ctx.physLine, nullptr, nullptr);
  asm_parse(ctx);
  input_close(ctx);
  comments_discard(ctx);
  cfg_make_psects(ctx);
}

int asm_run(AsmContext &ctx) {
  AsmOptions &o = ctx.opt;
  if (o.device.empty()) msg_fatal(2042);
  lookup_chip(ctx, o.device.c_str());
  if (o.sources.empty()) msg_fatal(836);
  if (o.listing && o.pageWidth == 0) o.pageWidth = 132;
  if (o.crossRef) {
    std::string name = cache_replaceExtension(o.sources[0].c_str(), "crf");
    ctx.crossRef = std::fopen(name.c_str(), "w");
    if (!ctx.crossRef) msg(461, "cross reference", name);
  }
  ctx.paAllowed = o.optimise && !is_vyk12_family(ctx);
  asm_readSources(ctx);
  if (ctx.crossRef) {
    std::fclose(ctx.crossRef);
    ctx.crossRef = nullptr;
  }
  asm_outputNames(ctx);
  asm_classifyPsects(ctx);
  // No object after an error in the source: nothing half-made may look
  // finished.
  if (msg_hasErrors()) return 1;
  if (o.optimise) optimise_psects(ctx);
  if (o.asmOutput) {
    write_asm_output(ctx);
    return msg_hasErrors() ? 1 : 0;
  }
  size_all_psects(ctx);
  if (msg_hasErrors()) return 1;
  if (!emit_object(ctx)) return 1;
  if (o.listing && !write_listing(ctx)) return 1;
  return msg_hasErrors() ? 1 : 0;
}
