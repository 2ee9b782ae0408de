// The run of macrox: start-up in its fixed order, the output loop, and the
// work of the exit hook (dependency list, output file, trace).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "c/common/cmode.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/outfile.h"
#include "common/registry.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

// The output file: written beside its name and renamed when the run ends well.
struct OutputState {
  // Holds an open file only while isFile is true.
  OutputFile file;
  // Cleared before the file is committed or abandoned, so that the exit hook does not finish the
  // same file a second time.
  bool isFile = false;
};
OutputState g_out;

void open_output(Macrox &m) {
  if (m.positional.size() < 2 || m.positional[1] == "-") {
    m.outFp = stdout;
    return;
  }
  m.outPath = m.positional[1];
  if (!outfile_open(g_out.file, m.outPath)) msg_fatal(141, "output", m.outPath);
  g_out.isFile = true;
  m.outFp = g_out.file.fp;
}

}  // namespace

Macrox::Macrox() { macros_init(*this); }

Macrox::~Macrox() {
  release_sources(*this);
  for (const Chain &chain : macroTable)
    for (MacroDef *head = chain.head; head;) {
      MacroDef *n = head->next;
      delete head;
      head = n;
    }
  // Retired definitions are no longer in the chains, so they are freed apart from them.
  for (MacroDef *d : retired) delete d;
  if (includeTable) hash_destroy(includeTable);
  if (listedTable) hash_destroy(listedTable);
}

int macrox_run(Macrox &m, int argc, char **argv) {
  msgline_install(m);
  reg_set_c_stdlib("c90");
  // The default mode has to be set before parse_options, or it would overwrite the one chosen with
  // --cmode=.
  set_cmode("jrn");
  predefine_macros(m);
  parse_options(m, std::vector<std::string>(argv + 1, argv + argc));
  if (kvdebug_flags() & KVDEBUG_TRACE) kvdebug_printArgv(argc, argv);
  m.asmComments = get_cmode() == CM_VNASM;
  if (m.failOnWarnings) msg_setFailOnWarnings(1);
  if (m.useTemplates) msg_useFormats(1);
  // -D and -U in command-line order, once the significant length is known.
  for (const auto &[kind, text] : m.defines) {
    if (kind == 'D') {
      define_from_option(m, text);
    } else {
      Str32 name = narrow_to_wide(text);
      // The name is cut to the significant length, so -U of a longer name addresses the shortened
      // one.
      if (name.size() > m.sigLen) name.resize(m.sigLen);
      bool existed = false;
      define_macro(m, name, true, &existed);
      if (!existed) msg(177, text);
    }
  }
  if (m.positional.size() > 2) {
    msg(110);
    msg_exit(1);
  }
  // Text that leaves the buffer during a macro dump is dropped by out_flush; what is still
  // buffered at the end is cleared before dump_macros.
  if (m.dumpMacros && m.depMode == DEP_NONE) m.discardOutput = true;
  const std::string input = m.positional.empty() ? "-" : m.positional[0];
  if (!m.mainNameGiven) m.mainName = input == "-" ? "" : input;
  open_output(m);
  FILE *in = stdin;
  if (input != "-") {
    in = std::fopen(input.c_str(), "r");
    struct stat st{};
    // Opening a directory for reading can succeed on POSIX systems, so it is detected here and
    // turned into a failed open with a fitting errno.
    if (in && fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(in);
      in = nullptr;
      errno = EISDIR;
    }
    if (!in) msg_fatal(141, "input", input);
  }
  if (m.depMode != DEP_NONE) {
    msg_setErrorLimit(1);
    msg_override(0, 7);
    for (uint32_t n : {109u, 110u, 140u, 141u, 146u, 147u, 168u, 1447u, 1448u, 1449u, 2100u}) msg_override(n, 0);
    m.depTarget = m.outPath;
    if (const char *inst = kvinstdir(KVINSTDIR_INSTALL)) m.instDir = inst;
  } else {
    msg_setErrorLimit(m.errorLimitGiven ? m.errorLimit : 10);
    if (m.printSearch) print_search_list(m);
  }
  include_table_init(m);
  push_file(m, in, m.mainName);
  m.inputStarted = true;
  if (m.html) {
    report_open(m, argc, argv);
    report_start_table(m);
  }
  // The first marker gives the parser a position before any text, and markerNeeded is then cleared
  // so that the loop does not repeat it at once.
  if (m.depMode == DEP_NONE) write_marker(m);
  m.markerNeeded = false;
  output_loop(m);
  if (m.dumpMacros && m.depMode == DEP_NONE) {
    m.out.clear();
    if (m.outFp) dump_macros(m, m.outFp);
  }
  out_flush(m);
  // Leaving before the commit keeps isFile set, so macrox_finish abandons the partial output.
  if (msg_hasErrors()) msg_exit(1);
  if (g_out.isFile && m.depMode == DEP_NONE) {
    // Ownership ends here: with both fields cleared, the exit hook neither abandons nor flushes
    // the file being committed.
    g_out.isFile = false;
    m.outFp = nullptr;
    if (!outfile_commit(g_out.file)) msg(2102, m.outPath);
  } else if (m.outFp && m.depMode == DEP_NONE && (std::fflush(m.outFp) != 0 || std::ferror(m.outFp))) {
    // Standard output has no commit step, so a failed write shows up through the flush and the
    // stream's error flag.
    msg(2102, "-");
  }
  if (msg_hasErrors()) msg_exit(1);
  report_close(m);
  msg_exit(0);
}

void macrox_finish(Macrox &m, int status) {
  m.inputStarted = false;
  (void)status;
  // The list must be written while the output file is still open, because the code below commits
  // it.
  if (m.depMode != DEP_NONE) write_dependencies(m);
  if (g_out.isFile) {
    // The dependency list is kept also after errors; preprocessed text that
    // was not committed by a successful run is removed.
    g_out.isFile = false;
    if (m.depMode != DEP_NONE) outfile_commit(g_out.file);
    else outfile_abandon(g_out.file);
  } else if (m.outFp) {
    std::fflush(m.outFp);
  }
  m.outFp = nullptr;
  if (m.msgFile) {
    // Messages are detached from the stream before it is closed, so that none is written to a
    // closed file.
    msgline_useFile(nullptr);
    std::fclose(m.msgFile);
    m.msgFile = nullptr;
  }
  kvdebug_finish();
}

}  // namespace macrox
