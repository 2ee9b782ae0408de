// Interrupt vector options (see interrupts.h).
#include "drover/interrupts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "c/common/chipinfo.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "drover/arglist.h"
#include "drover/options.h"
#include "drover/util.h"

namespace {

// Settles two choices against the device and renders them as option texts: what fills undefined
// interrupts, and which vector table is used first. check_interrupt_options stores the results in
// gAction and gInitialTable. The two option functions build their texts from these on first use
// and then keep them, so the check has to run before either. interrupts_reset drops values and
// texts together, since a kept text would otherwise outlive its value. ivt_psect_options works
// from the symbol table instead.
uint32_t gAction = UNDEFINT_NONE;
uint64_t gInitialTable;
const char *gUndefintsOption;
const char *gIvtinitOption;

// A C number of any base that makes up the whole text.
bool readCNumber(const char *text, uint64_t *value) {
  // strtoull itself would skip a leading space and accept a sign, turning "-1" into a huge
  // address, so these are refused first.
  if (!text || !*text || *text == '-' || *text == '+' || *text == ' ') return false;
  // strtoull sets errno on overflow but does not clear it, so an older error would look like a
  // failure here.
  errno = 0;
  char *end = nullptr;
  // Base 0 lets the prefix choose: "0x20" gives 32, "010" gives 8.
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0') return false;
  *value = v;
  return true;
}

// Names "ivt0x<hex>_base".
int ivtBaseFilter(const char *name, uint32_t) {
  const size_t n = std::strlen(name);
  // Prefix and suffix take five characters each, so a length above 10 guarantees at least one
  // character between them.
  return n > 10 && std::strncmp(name, "ivt0x", 5) == 0 && std::strcmp(name + n - 5, "_base") == 0;
}

}  // namespace

const char *undefints_name(uint32_t action) {
  switch (action) {
    case UNDEFINT_RESET: return "reset";
    case UNDEFINT_SWBP: return "swbp";
    case UNDEFINT_SELFJMP: return "selfjmp";
    default: return "ignore";
  }
}

uint32_t undefints_action() { return gAction; }
uint64_t ivt_initial_address() { return gInitialTable; }

void interrupts_reset() {
  gAction = UNDEFINT_NONE;
  gInitialTable = 0;
  gUndefintsOption = gIvtinitOption = nullptr;
}

void check_interrupt_options() {
  const ChipInfo *ci = opts.chip;
  if (!ci) return;
  uint32_t action = static_cast<uint32_t>(opts.undefints);
  if (chip_hasInterrupts(ci)) {
    if (action == UNDEFINT_NONE) action = chip_supportsIVT(ci) ? UNDEFINT_RESET : UNDEFINT_IGNORE;
    if (action == UNDEFINT_RESET) {
      // An action that needs an instruction the device lacks falls back to the self-jump.
      if (!chip_hasResetInsn(ci)) action = UNDEFINT_SELFJMP;
    } else if (action == UNDEFINT_SWBP) {
      if (!chip_hasTrapInsn(ci)) action = UNDEFINT_SELFJMP;
    } else if (action != UNDEFINT_IGNORE) {
      DB_CHECK_TEXT(false, "undefined-interrupt action");
    }
  } else {
    // UNDEFINT_NONE and UNDEFINT_IGNORE pass silently, as the result is the same for them.
    if (action > UNDEFINT_IGNORE) msg(1313, "undefints", undefints_name(action));
    action = UNDEFINT_IGNORE;
  }
  gAction = action;

  if (opts.runtime & RT_IVT) {
    const char *text = opts.ivtArg;
    if (!chip_supportsIVT(ci)) {
      if (*text) msg(1309, "ivt", text);
      // Clearing the flag makes ivtinit_option answer "none"; the message above appears only if an
      // argument was given.
      opts.runtime &= ~static_cast<uint64_t>(RT_IVT);
    } else if (*text) {
      uint64_t address;
      if (!readCNumber(text, &address)) {
        opts.runtime &= ~static_cast<uint64_t>(RT_IVT);
        msg(2021, "ivt", text);
      } else if (address < chip_IVTBaseDefault(ci)) {
        msg(2022, address);
        // The flag stays set here, so ivtinit_option answers "default", unlike the unreadable
        // number above, which ends as "none".
        gInitialTable = 0;
      } else {
        gInitialTable = address;
      }
    }
  }
}

const char *undefints_option() {
  if (!gUndefintsOption) gUndefintsOption = cache_concat("--undefints=", undefints_name(gAction));
  return gUndefintsOption;
}

const char *ivtinit_option() {
  if (!gIvtinitOption) {
    if (!(opts.runtime & RT_IVT))
      gIvtinitOption = cache_string("--ivtinit=none");
    else if (gInitialTable)
      gIvtinitOption = cache_sprintf("--ivtinit=%lX", static_cast<unsigned long>(gInitialTable));
    else
      gIvtinitOption = cache_string("--ivtinit=default");
  }
  return gIvtinitOption;
}

void ivt_psect_options(ArgList *args) {
  SymtFilter previous = symt_get_filter();
  // The filter is shared symbol-table state, so the previous one is put back after the loop.
  symt_set_filter(ivtBaseFilter);
  symt_symbol_iter(0);
  while (const char *name = symt_symbol_iter(1)) {
    DB_CHECK_TEXT(chip_supportsIVT(opts.chip), "chip_supportsIVT");
    unsigned address;
    char tail[8];
    int n = 0;
    // For "ivt0xA08_base", %X stops at the underscore and %n stores 13, the full length. The set
    // in brackets matches its letters in any order, hence the strcmp.
    if (std::sscanf(name, "ivt0x%X%7[_base]%n", &address, tail, &n) != 2 || name[n] != '\0' ||
        std::strcmp(tail, "_base") != 0) {
      DB_CHECK_TEXT(false, "vector table symbol ivt0x%X_base");
      continue;
    }
    // The leading 0 keeps the number starting with a digit: 0xA08 gives "-pivt0xA08=0A08h".
    add_driver_optionf(args, "-pivt0x%X=0%Xh", address, address);
  }
  symt_set_filter(previous);
  symt_symbol_iter(0);
}
