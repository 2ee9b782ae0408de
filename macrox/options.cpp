// The options of macrox.  The option letter is matched without regard to
// case ("-dM" exactly, before that); long options begin with "--".  Options
// and the two positional arguments (input, output) may come in any order.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "c/common/cmode.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

// Options are parsed in one pass that fills the Macrox record, and long_option answers whether it
// knew a "--" option so that parse_options can report the unknown ones. Some settings act at once,
// such as set_cmode and the message calls, while -D and -U are stored for macrox_run to apply
// after parsing. Option names match in any case, and the number added to s is the length of the
// matched prefix, so the value starts right after the "=".
bool long_option(Macrox &m, const std::string &a) {
  const char *s = a.c_str();
  auto is = [&](const char *prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; };
  if (is("--edf=") || is("--msgdisable=")) {
    msg_passOption(s);
    return true;
  }
  if (is("--disl=")) {
    msg_disable_list(s + 7);
    return true;
  }
  if (is("--emax=")) {
    m.errorLimit = static_cast<uint32_t>(std::strtoul(s + 7, nullptr, 10));
    m.errorLimitGiven = true;
    return true;
  }
  if (is("--udf=")) {
    m.html = true;
    m.htmlFile = s + 6;
    return true;
  }
  if (strcasecmp(s, "--ver") == 0) {
    version_print();
    msg_exit(0);
  }
  if (is("--cmode=")) {
    set_cmode(s + 8);
    return true;
  }
  if (strcasecmp(s, "--dep_nosys") == 0) {
    m.depNoSys = true;
    return true;
  }
  if (is("--include=")) {
    // Each --include= adds one line, so several headers are read in the order given.
    m.preInclude += "#include <" + std::string(s + 10) + ">\n";
    return true;
  }
  if (is("--kvdebug=")) {
    kvdebug_parse(s + 10);
    return true;
  }
  return false;
}

}  // namespace

void parse_options(Macrox &m, const std::vector<std::string> &args) {
  for (const std::string &a : args) {
    // An empty argument and a lone "-" count as positional, and macrox_run reads "-" as standard
    // input or output.
    if (a.size() < 2 || a[0] != '-') {
      m.positional.push_back(a);
      continue;
    }
    if (a[1] == '-') {
      if (!long_option(m, a)) msg(168, a);
      continue;
    }
    // The driver hands its include directories to every preprocessor run
    // as "-isystem<dir>" under C99 (assembly sources included), as "-I<dir>"
    // under C90: both add a directory to the search list.
    if (a.compare(0, 8, "-isystem") == 0 && a.size() > 8) {
      if (m.includeDirs.size() >= MAX_INCLUDE_DIRS) msg_fatal(147);
      m.includeDirs.push_back(a.substr(8));
      continue;
    }
    // This test must come before the switch, where "-dM" would be taken as -D and define a macro
    // M.
    if (a == "-dM") {
      m.dumpMacros = true;
      continue;
    }
    const std::string rest = a.substr(2);
    switch (std::toupper(static_cast<unsigned char>(a[1]))) {
    case 'C': m.keepComments = true; break;
    // Both kinds share one list, so "-DA -UA" and "-UA -DA" keep their different results.
    case 'D': m.defines.emplace_back('D', rest); break;
    case 'U': m.defines.emplace_back('U', rest); break;
    case 'E':
      if (rest.empty()) break;
      // Only a single digit is a switch: "-E1" turns templates on, while "-E10" opens a message
      // file named "10".
      if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        m.useTemplates = rest[0] != '0';
      } else {
        if (m.msgFile) std::fclose(m.msgFile);
        m.msgFile = std::fopen(rest.c_str(), "a");
        if (m.msgFile) {
          setvbuf(m.msgFile, nullptr, _IOLBF, 1024);
          msgline_useFile(m.msgFile);
        }
      }
      break;
    case 'F':
      m.mainName = rest;
      m.mainNameGiven = true;
      break;
    case 'H': m.listIncludes = true; break;
    case 'I':
      if (m.includeDirs.size() >= MAX_INCLUDE_DIRS) msg_fatal(147);
      m.includeDirs.push_back(rest);
      break;
    case 'L': {
      if (rest.empty()) msg_fatal(1448);
      // The first -L wins; a later one is reported and ignored.
      if (m.depMode != DEP_NONE) {
        msg(1447, rest);
        break;
      }
      if (strcasecmp(rest.c_str(), "gcc") == 0) m.depMode = DEP_GCC;
      else if (strcasecmp(rest.c_str(), "list") == 0) m.depMode = DEP_LIST;
      else msg_fatal(1449, rest);
      break;
    }
    case 'N':
      if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        unsigned long n = std::strtoul(rest.c_str(), nullptr, 10);
        // Out-of-range lengths are clamped, not rejected: -N12 gives 31 and -N300 gives 255.
        m.sigLen = static_cast<uint32_t>(n < 31 ? 31 : n > 255 ? 255 : n);
      }
      break;
    case 'S':
      if (!rest.empty() && (rest[0] == 'P' || rest[0] == 'p' || rest[0] == '*')) set_sizes(m, a, true);
      else set_sizes(m, a, false);
      break;
    case 'V': m.printSearch = true; break;
    case 'W': {
      if (!rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-'))
        msg_setWarningLevel(static_cast<int32_t>(std::strtol(rest.c_str(), nullptr, 10)));
      if (rest.find('!') != std::string::npos) m.failOnWarnings = true;
      break;
    }
    default:
      msg(168, a);
      break;
    }
  }
  if (m.sigLen < 31) m.sigLen = 31;
  if (m.sigLen > 255) m.sigLen = 255;
}

}  // namespace macrox
