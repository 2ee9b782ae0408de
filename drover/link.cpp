// Command lines of the passes after compilation: the linker (both link
// steps, with the runtime start-up module written and assembled between its
// options and its objects), the hex converter, the hex-file tool, the
// debug-format converter, the librarian and the C listing tool.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/lkm/lkm.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/backend.h"
#include "drover/inputs.h"
#include "drover/link.h"
#include "drover/options.h"
#include "drover/outputopts.h"
#include "drover/spine.h"
#include "drover/util.h"

namespace {


bool debugMacroDefined() {
  for (uint32_t i = 0; i < vec_size(opts.cppOptions); ++i)
    if (std::strncmp(text_at(opts.cppOptions, i), "-D__DEBUG", 9) == 0) return true;
  return false;
}

bool userVerOption() {
  for (uint32_t i = 0; i < vec_size(opts.linkerOptions); ++i)
    if (std::strncmp(text_at(opts.linkerOptions, i), "-ver", 4) == 0) return true;
  return false;
}

// The driver's own arguments, for the start-up module's header.
Vector *gDriverArgs;

// The names of the classes of the data space, in list order, for the
// start-up module.
Vector *dataClassNames() {
  Vector *names = vec_new();
  if (const MemorySpace *data = driver_space(SPACE_DATA))
    for (const LinkerClass *c = data->ms_classes; c; c = c->lc_next) vec_add(names, c->lc_name);
  return names;
}

// Writes and assembles the start-up module of a stage; ends the driver when
// it does not assemble.
void startupModule(int stage, const char *startupBase, ArgList *) {
  const char *source = cache_concat(startupBase, output_ext("as", "s"));
  const char *object = cache_concat(startupBase, output_ext("obj", "o"));
  const bool keep = (opts.runtime & RT_KEEP) != 0;
  if (stage == STAGE_PRELINK && !keep) {
    osdep_registerTemp(source);
    osdep_registerTemp(object);
  }
  FILE *f = std::fopen(source, "w");
  if (!f) msg_fatal(141, "runtime startup", source);
  StartupLayout layout{};
  layout.memoryExcluded = mc_memoryExcluded;
  layout.codeOffset = opts.codeoffsetGiven;
  layout.resetStatusAddress = reset_status_address();
  layout.reentrant = features.reentrant;
  layout.dataClasses = dataClassNames();
  // The final link's placements chose the software-stack block: the STACK
  // class holds that one range.
  if (stage == STAGE_FINAL)
    if (const MemorySpace *space = driver_space(SPACE_STACK))
      if (const LinkerClass *stack = find_class(space, "STACK"))
        if (const RangeNode *block = stack->lc_ranges[RANGE_CLASS]) {
          layout.stackBlock = 1;
          layout.stackLo = block->lo;
          layout.stackHi = block->hi;
        }
  layout.driverArgs = gDriverArgs;
  write_startup_module(f, stage, layout);
  if (std::fclose(f) != 0) msg_fatal(141, "runtime startup", source);
  int kind = ASM_STARTUP | (keep ? 0 : ASM_TRANSIENT);
  const bool listed = opts.asmlist;
  if (!keep) opts.asmlist = 0;  // a listing only when the module is kept
  bool ok = run_assembler(source, startupBase, object, kind);
  opts.asmlist = listed;
  if (!ok) cleanup(1);
}

// The text of an unsupported-feature symbol after its prefix: '_' reads as a
// blank, '$' takes the next character literally.
std::string featureText(const char *s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '$' && s[1]) out += *++s;
    else out += *s == '_' ? ' ' : *s;
  }
  return out;
}

int unsupportedFilter(const char *name, uint32_t) {
  return std::strncmp(name, "nosup@@", 7) == 0 || std::strncmp(name, "alt@@", 5) == 0;
}

// The numbers of the driver's code spaces (dataSpace 0) or data spaces
// (dataSpace 1), ascending and comma-separated, after `prefix`: the debug
// converter tells program words from data bytes by them.  (The "OTHER"
// space of a map read back has no number.)
const char *space_numbers_option(const char *prefix, int dataSpace) {
  std::set<uint32_t> numbers;
  for (const MemorySpace *s = driver_spaces(); s; s = s->ms_next)
    if (s->ms_number != UINT32_MAX && (s->ms_dataSpace != 0) == (dataSpace != 0)) numbers.insert(s->ms_number);
  std::string text = prefix;
  for (uint32_t n : numbers) {
    if (text.size() > std::strlen(prefix)) text += ',';
    text += std::to_string(n);
  }
  return cache_string(text.c_str());
}

}  // namespace

void process_nosup_syms() {
  // Symbols of one feature share a key, their value; 0 is no key.  Each
  // side waits in its table until the other side's symbol comes.
  std::map<uint64_t, std::string> waitingNosup, waitingAlt;
  SymtFilter previous = symt_get_filter();
  symt_set_filter(unsupportedFilter);
  symt_symbol_iter(0);
  while (const char *name = symt_symbol_iter(1)) {
    const uint64_t key = symt_value(name);
    const bool nosup = std::strncmp(name, "nosup@@", 7) == 0;
    const std::string text = featureText(name + (nosup ? 7 : 5));
    if (key == 0) {
      if (nosup)
        msg(1374, text, "consult the documentation for more details");
      else
        msg_print("(process_nosup_syms) alternate support sym without key");
      continue;
    }
    auto &other = nosup ? waitingAlt : waitingNosup;
    auto it = other.find(key);
    if (it != other.end()) {
      msg(1374, nosup ? text : it->second, nosup ? it->second : text);
      other.erase(it);
    } else {
      (nosup ? waitingNosup : waitingAlt)[key] = text;
    }
  }
  if (!waitingNosup.empty())
    msg_print("(process_nosup_syms) keyed no support syms (%u) without alternatives",
              static_cast<unsigned>(waitingNosup.size()));
  if (!waitingAlt.empty())
    msg_print("(process_nosup_syms) orphaned alternative support syms (%u)", static_cast<unsigned>(waitingAlt.size()));
  symt_set_filter(previous);
  symt_symbol_iter(0);
}

void startup_setDriverArgs(Vector *args) { gDriverArgs = args; }

bool run_link(int stage, const char *startupBase, const LinkFiles &files) {
  stage_time("Linker");
  // The symbol-file model.
  symt_init();
  if (stage == STAGE_PRELINK) {
    std::remove(files.symFile);
  } else {
    symt_read(files.symFile);
    process_nosup_syms();
    if (opts.pragmaconfig == PRAGMACONFIG_DRIVER) apply_config_symbols();
  }
  // The linker's arguments.
  ArgList *args = arglist_new(PASS_BINDER);
  if (stage == STAGE_FINAL) ivt_psect_options(args);
  static const char *const kCallgraph[] = {"-cs", "-cn", "-cc", "-cf"};
  arglist_add(args, opts.callgraph < 4 ? kCallgraph[opts.callgraph] : "-cn");
  arglist_add(args, cache_concat("-h+", files.symFile));
  arglist_add(args, cache_concat("--lkm=", files.lkmFile));
  arglist_add(args, "-z");
  if (stage == STAGE_PRELINK) {
    arglist_add(args, "-w9");
    arglist_add(args, "--disl=596:off");
    if (!debugMacroDefined()) arglist_add(args, "--norlf");
  }
  if (opts.chip) arglist_add(args, cache_concat("-Q", opts.chip->c_name));
  arglist_add(args, cache_concat("-o", files.absFile));
  for (uint32_t i = 0; i < vec_size(opts.linkerOptions); ++i) {
    const char *o = text_at(opts.linkerOptions, i);
    const char *eq = std::strchr(o, '=');
    if (!eq) arglist_add(args, o);
    else if (eq[1]) arglist_addFlagged(args, PASSARG_CONFIGURABLE, o);
  }
  arglist_add(args, cache_concat("-M", files.mapFile));
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  if (!userVerOption()) {
    std::string ver = std::string("-ver=KV8 Compiler#V") + (drv.version ? drv.version : "");
    for (char &c : ver)
      if (c == ' ') c = '^';
    arglist_add(args, ver.c_str());
  }
  if (opts.flt == FP_32 || opts.dbl == FP_32) arglist_add(args, "--acfsm=1493");
  // The device's placements and the classes of its program and data spaces.
  final_link_placements(args);
  space_class_options(SPACE_CODE, args);
  if (driver_space(SPACE_DATA) != driver_space(SPACE_CODE)) space_class_options(SPACE_DATA, args);
  // The start-up module, written and assembled; then the device's
  // remaining linker options.
  const bool startup = !(opts.runtime & RT_NO_STARTUP);
  if (startup) startupModule(stage, startupBase, args);
  linker_class_options(args);
  // Objects and libraries.
  if (opts.runtime && startup) arglist_add(args, cache_concat(startupBase, output_ext("obj", "o")));
  for (uint32_t i = 0; i < vec_size(inputs.objects); ++i) arglist_add(args, text_at(inputs.objects, i));
  for (uint32_t i = 0; i < vec_size(opts.libraries); ++i) {
    const char *name = link_library_name(text_at(opts.libraries, i));
    const char *base = name[0] == '/' ? name : cache_pathJoin(reg_instdir(REG_LIB) ? reg_instdir(REG_LIB) : ".", name);
    const char *lib = cache_concat(base, ".lib"), *a = cache_concat(base, ".a");
    arglist_add(args, drv.gccStyle ? (!file_present(a) && file_present(lib) ? lib : a)
                                   : (!file_present(lib) && file_present(a) ? a : lib));
  }
  // The link, then the LKM map file into the model: of the first link's map
  // the final link's placements ask only the unused ranges; of the final
  // link's the function information asks the symbols and their psects.
  // The load starts a new model (freeing the first link's); after a failed
  // link nothing asks the model.
  const bool linked = run_pass(args);
  for (const char *f : {files.lkmFile, files.symFile, files.absFile, files.mapFile}) kvdebug_zipAddFile(f);
  if (!linked) return false;
  return lkm_load_sections(files.lkmFile, stage == STAGE_PRELINK ? LKM_UNUSED : LKM_PSECTS | LKM_SYMTAB | LKM_SPLITSTAB);
}

bool run_hex_converter(const char *absFile, const char *output, uint64_t kind) {
  stage_time("Output file conversion");
  ArgList *args = arglist_new(PASS_ROMFORM);
  int intel = 0;
  arglist_add(args, hex_kind_option(kind, output, &intel));
  if (drv.msgFormatFlag) arglist_add(args, "-j");
  if (hex_kind_wants_16(kind, output)) arglist_add(args, "-16,1");
  romform_fill_option(args, kind);
  arglist_add(args, absFile);
  arglist_add(args, output);
  bool ok = run_pass(args);
  if (ok && (intel || (kind & OUT_INHX032))) ok = run_hex_tool(output);
  return ok;
}

bool run_hex_tool(const char *hexFile) {
  ArgList *args = arglist_new(PASS_FETTLE);
  arglist_add(args, hexFile);
  for (uint32_t i = 0; i < vec_size(inputs.hexInputs); ++i) arglist_add(args, text_at(inputs.hexInputs, i));
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  arglist_add(args, cache_concat("-O", hexFile));
  arglist_add(args, cache_concat("-logfile=", cache_concat(cache_stripExtension(hexFile), ".hxl")));
  if (opts.output & OUT_INHX032) arglist_add(args, "-format=INHX032");
  arglist_add(args, "-addressing=2");
  if (opts.serial) arglist_add(args, cache_concat("-serial=", opts.serial));
  hex_tool_fill_option(args);
  hex_tool_checksum_option(args, retlw_code());
  fettle_fill_options(args);
  return run_pass(args);
}

bool run_converter(const char *hexFile, const char *lkmFile, uint64_t kind) {
  const char *name = kind == 0x400 ? "cod" : kind == 0x800 ? "cof" : kind == 0x1000 ? "qcof"
                   : kind == 0x4000 ? "elf" : kind == 0x8000 ? "omf" : kind == 0x10000 ? "eomf" : nullptr;
  if (!name) return true;
  stage_time("Output file conversion");
  ArgList *args = arglist_new(PASS_MERROW);
  const bool coff = kind == 0x400 || kind == 0x800 || kind == 0x1000;
  if (coff) arglist_add(args, "-a");
  if (coff || kind == 0x4000) {
    arglist_add(args, "-m");
    if (opts.chip) {
      const char *arch = opts.chip->c_arch ? opts.chip->c_arch->name : "";
      arglist_add(args, kind == 0x1000 ? cache_sprintf("-P%s,%s,%s", opts.chip->c_name,
                                                        opts.chip->c_procid ? opts.chip->c_procid : "", arch)
                                       : cache_sprintf("-P%s,%s", opts.chip->c_name, arch));
    }
    if (kind == 0x4000 && opts.multilocs) {
      arglist_add(args, "--dwarf-use-ranges=auto");
      arglist_add(args, "--dwarf-use-loclists=always");
    }
  } else {
    arglist_add(args, "-e");
  }
  arglist_add(args, space_numbers_option("--code-spaces=", 0));
  arglist_add(args, space_numbers_option("--data-spaces=", 1));
  arglist_add(args, "--code-delta=2");
  arglist_add(args, hexFile);
  arglist_add(args, lkmFile);
  arglist_add(args, "-o");
  arglist_add(args, name);
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  if (kind == 0x8000 || kind == 0x10000) arglist_add(args, cache_concat(cache_stripExtension(hexFile), ".omf"));
  for (uint32_t i = 0; i < vec_size(opts.cvtOptions); ++i) arglist_add(args, text_at(opts.cvtOptions, i));
  converter_device_args(args, kind);
  return run_pass(args);
}

bool run_librarian(const char *library, Vector *members, int withUserOptions) {
  stage_time("Library builder");
  ArgList *args = arglist_new(PASS_SHELVER);
  arglist_add(args, cmode_option());
  if (withUserOptions)
    for (uint32_t i = 0; i < vec_size(opts.libOptions); ++i) arglist_add(args, text_at(opts.libOptions, i));
  arglist_add(args, "r");
  arglist_add(args, library);
  for (uint32_t i = 0; i < vec_size(members); ++i) arglist_add(args, text_at(members, i));
  return run_pass(args);
}

bool run_weaver(const char *source, const char *second) {
  ArgList *args = arglist_new(PASS_WEAVER);
  arglist_add(args, source);
  arglist_add(args, second);
  return run_pass(args);
}
