// Option pieces of the output passes (see outputopts.h).
#include "drover/outputopts.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "c/common/classes.h"
#include "c/common/lists.h"
#include "common/alert.h"
#include "common/stringcache.h"
#include "drover/arglist.h"
#include "drover/backend.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

// A null output is simply no match, so a caller may pass the kind alone. The suffix test ignores
// case, so an output named "a.UBR" matches as well.
bool endsWithUbr(const char *output) { return output && cache_hasSuffixNoCase(output, ".ubr"); }

// The lowest start and the highest end of the program space's ranges;
// false when it has none.
bool programRange(uint32_t &lo, uint32_t &hi) {
  // Until the first range is taken, lo and hi hold whatever the caller left there; this flag makes
  // that range set both. Gaps are not kept: 0x0-0x7FF and 0x1000-0x17FF give 0x0-0x17FF.
  bool any = false;
  auto take = [&](const RangeNode *r) {
    for (; r; r = r->next) {
      if (!any || r->lo < lo) lo = r->lo;
      if (!any || r->hi > hi) hi = r->hi;
      any = true;
    }
  };
  if (MemorySpace *code = driver_space(SPACE_CODE))
    for (const LinkerClass *c = code->ms_classes; c; c = c->lc_next) take(c->lc_ranges[RANGE_CLASS]);
  // The generic ranges are a fallback only, used when no class of the code space contributed a
  // range.
  if (!any) take(space_ranges(SPACE_CODE));
  return any;
}

void fillWithRange(ArgList *args, const std::string &value) {
  uint32_t lo = 0, hi = 0;
  if (!programRange(lo, hi)) msg_fatal(941, "--FILL", "--FILL", "=[wN:]fill_expr[@adress[:end_address]]");
  arglist_addf(args, "-fill=%s@0x%lX:0x%lX", value.c_str(), static_cast<unsigned long>(lo),
               static_cast<unsigned long>(hi));
}

}  // namespace

const char *hex_kind_option(uint64_t kind, const char *output, int *intel) {
  if (intel) *intel = 0;
  // The order of the tests decides when several bits are set, and the output's suffix alone is
  // enough to choose "-ub" over every other kind.
  if ((kind & OUT_UBR) || endsWithUbr(output)) return "-ub";
  if (kind & OUT_TEK) return "-t";
  if (kind & OUT_AAHEX) return "-ma";
  if (kind & OUT_MOT) return "-m";
  if (kind & OUT_BIN) return "-b";
  if (intel) *intel = 1;
  return "-i";
}

int hex_kind_wants_16(uint64_t kind, const char *output) {
  // Working from the chosen option rather than the bits lets a .ubr output name, which turns the
  // kind into "-ub", also rule out the 16 unless OUT_INHX032 is set.
  const char *k = hex_kind_option(kind, output, nullptr);
  return std::strcmp(k, "-i") == 0 || std::strcmp(k, "-ma") == 0 || std::strcmp(k, "-m") == 0 ||
         (kind & OUT_INHX032) != 0;
}

void hex_tool_fill_option(ArgList *args) {
  const char *fill = opts.fill;
  if (!fill || strcasecmp(fill, "off") == 0) return;
  std::string value = fill;
  // This must be looked for before a plain '@', which it contains. "0x3FFF@unused" is cut to
  // "0x3FFF" and then given the program range.
  size_t unused = value.find("@unused");
  if (unused != std::string::npos) {
    fillWithRange(args, value.substr(0, unused));
  } else if (value.find('@') != std::string::npos) {
    // The value names its own address, so it is passed on unchanged and program memory is not
    // needed.
    arglist_add(args, cache_concat("-fill=", fill));
  } else {
    fillWithRange(args, value);
  }
}

void hex_tool_checksum_option(ArgList *args, uint32_t checksumKind) {
  const ChecksumSpec &c = opts.checksum;
  if (!c.given) return;
  auto ul = [](uint64_t v) { return static_cast<unsigned long>(v); };
  int width = static_cast<int>(c.width);
  int algorithm = static_cast<int>(c.algorithm);
  unsigned revword = static_cast<unsigned>(c.revword), skipW = static_cast<unsigned>(c.skipWidth),
           skipN = static_cast<unsigned>(c.skipCount);
  // A trailing code takes precedence over the device's checksum kind. It is zero-padded to
  // codeDigits, so that code 0x34 with 4 digits is written as "0034" and keeps its leading zeros.
  if (c.codeDigits > 0) {
    const char *code = cache_sprintf("%0*lX", c.codeDigits, ul(c.code));
    arglist_addf(args, "-ck=%lX-%lX@%lX+%lXw%it%s.%ug%ip%lXr%us%u.%u", ul(c.start), ul(c.end), ul(c.dest),
                 ul(c.offset), width, code, static_cast<unsigned>(c.codeRepeat), algorithm, ul(c.polynomial),
                 revword, skipW, skipN);
  } else if (checksumKind != 0) {
    arglist_addf(args, "-ck=%lX-%lX@%lX+%lXw%it%02Xg%ip%lXr%us%u.%u", ul(c.start), ul(c.end), ul(c.dest),
                 ul(c.offset), width, checksumKind, algorithm, ul(c.polynomial), revword, skipW, skipN);
  } else {
    arglist_addf(args, "-ck=%lX-%lX@%lX+%lXw%ig%ip%lXr%us%u.%u", ul(c.start), ul(c.end), ul(c.dest),
                 ul(c.offset), width, algorithm, ul(c.polynomial), revword, skipW, skipN);
  }
}
