// A syntan run inside a test: options applied, the source parsed from a
// string, the front part and the code stream kept in memory, messages
// captured and a fatal message thrown back to the test.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/driver.h"
#include "syntan/expr.h"
#include "syntan/optab.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"

namespace syntest {

inline std::string readAll(FILE *f) {
  std::string out;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

struct SynRun {
  std::unique_ptr<syn::Syn> s = std::make_unique<syn::Syn>();
  bool fatal = false;

  explicit SynRun(const std::vector<std::string> &options) {
    testmsg::out.clear();
    msg_setOutputHook(testmsg::capture);
    msg_setExitHook(testmsg::throwingExit);
    msg_setWarningLevel(0);
    msg_useFormats(1);
    msg_setFormats("(%n) %s", "(%n) %s (warning)", "%s");
    syn::syn_init(*s);
    syn::parse_options(*s, options);
    s->ic.out = std::tmpfile();
    s->ic.code = std::tmpfile();
  }
  SynRun(const std::vector<std::string> &options, const std::string &source) : SynRun(options) { parse(source); }
  ~SynRun() {
    if (s->ic.out) std::fclose(s->ic.out);
    if (s->ic.code) std::fclose(s->ic.code);
    syn::syn_release(*s);
    msg_setWarningLevel(0);
  }
  void parse(const std::string &source) {
    syn::lex_setSource(*s, source, "t.c");
    try {
      syn::parse_top_level(*s);
    } catch (const testmsg::Exited &) {
      fatal = true;
    }
  }
  // Ends the file: pending declarations and the reports of the file scope.
  void finish() {
    try {
      syn::parse_end(*s);
    } catch (const testmsg::Exited &) {
      fatal = true;
    }
  }
  std::string front() { return readAll(s->ic.out); }
  std::string code() { return readAll(s->ic.code); }
  std::string messages() const { return testmsg::out; }
  syn::ParserSymbol *find(const char *name) { return syn::symFindName(*s, name); }
  // The semantic type string of a file-scope symbol.
  std::string typeString(const char *name) {
    syn::ParserSymbol *p = find(name);
    return p ? syn::make_type_string(*s, p->sy_type, false, false, false) : "<none>";
  }
};

// The value of one constant expression under the given options.
inline bool evalText(const std::vector<std::string> &options, const std::string &text, int64_t &value,
                     std::string *messages = nullptr) {
  SynRun r(options);
  syn::lex_setSource(*r.s, text, "e.c");
  bool ok = false;
  try {
    syn::ExprNode *e = syn::expr_const(*r.s, syn::EXPR_CONST);
    ok = syn::const_eval(*r.s, e, value);
  } catch (const testmsg::Exited &) {
  }
  if (messages) *messages = r.messages();
  return ok;
}

}  // namespace syntest
