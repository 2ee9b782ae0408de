// Configuration words.
#include "asm/cfgwords.h"

#include <cstring>
#include <strings.h>

#include "asm/device.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "c/common/cfgdata.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

enum OptionKind { OK_TRISTATE, OK_ONOFF };
struct CfgOption {
  const char *name;
  OptionKind kind;
};
const CfgOption kOptions[] = {
    {"default_configs", OK_TRISTATE}, {"default_idlocs", OK_TRISTATE}, {"ignore_cmsgs", OK_ONOFF},
    {"pad_punits", OK_ONOFF},         {"apply_mask", OK_ONOFF},
};

const CfgOption *findOption(const char *name) {
  for (const CfgOption &o : kOptions)
    if (strcasecmp(o.name, name) == 0) return &o;
  return nullptr;
}

// The option's value: tri-state 0 auto, 1 always, 2 off; on/off 1 or 0.
void setOption(AsmContext &ctx, const CfgOption &o, int value) {
  ConfigOptions &c = ctx.cfg;
  if (o.name == kOptions[0].name) c.defaultConfigs = value;
  else if (o.name == kOptions[1].name) c.defaultIdlocs = value;
  else if (o.name == kOptions[2].name) c.ignoreCmsgs = value != 0;
  else if (o.name == kOptions[3].name) c.padPunits = value != 0;
  else c.applyMask = value != 0;
  cfg_set_ignore_cmsgs(c.ignoreCmsgs);
}

void syntaxError(AsmContext &ctx) {
  if (ctx.cfg.syntaxReported) return;
  ctx.cfg.syntaxReported = true;
  msg(1361);
}

void noteMemory(AsmContext &ctx, const CfgRegister *r) {
  if (!r) return;
  if (is_useridmem(ctx, r->cr_address)) ctx.cfg.idlocNamed = true;
  else ctx.cfg.configNamed = true;
}

bool programmedBySettings(const CfgRegister *r) {
  for (uint32_t i = 0; i < cfg_num_settings(r); ++i)
    if (static_cast<const CfgSetting *>(vec_elementAt(r->cr_settings, i))->cs_state != CFG_UNSET) return true;
  return false;
}

unsigned shiftOf(uint64_t mask) {
  unsigned s = 0;
  while (s < 63 && !((mask >> s) & 1)) ++s;
  return s;
}

Symbol *configPsect(AsmContext &ctx, bool idloc) {
  const char *name = idloc ? "idloc" : "config";
  Symbol *p = sym_findIn(ctx, name, NS_PSECT);
  bool made = p == nullptr;
  if (made) p = sym_lookup(ctx, name, NS_PSECT);
  PsectPart &ps = *p->s_psect;
  if (made || !ps.cls) {
    ps.p_space = idloc ? 5 : 4;
    ps.spaceSet = true;
    ps.p_delta = 2;
    ps.deltaSet = true;
    ps.noexec = 1;
    ps.cls = sym_lookup(ctx, idloc ? "IDLOC" : "CONFIG", NS_CLASS);
    p->flags |= SF_GLOBAL;
  }
  return p;
}

void comment(AsmContext &ctx, const char *text) { init_summary_comments(ctx, text); }

// Whether configuration data was named for the run and can be read.
bool haveData(AsmContext &ctx) {
  return !ctx.opt.cfgDisabled && !ctx.opt.cfgData.empty() && cfg_is_available() && cfg_is_ready();
}

}  // namespace

int cfg_classify(AsmContext &ctx, const char *what) {
  if (findOption(what)) return 2;
  if (!haveData(ctx)) return 3;
  if (cfg_find_setting(what)) return 0;
  if (cfg_find_register(what)) return 1;
  return 3;
}

void cfg_prog_with_name(AsmContext &ctx, const char *what, const char *with) {
  switch (cfg_classify(ctx, what)) {
    case 0: {
      CfgSetting *s = cfg_set_setting(what, with);
      if (s) noteMemory(ctx, s->cs_register);
      return;
    }
    case 2: {
      const CfgOption &o = *findOption(what);
      if (o.kind == OK_TRISTATE) {
        if (strcasecmp(with, "auto") == 0) setOption(ctx, o, 0);
        else if (strcasecmp(with, "always") == 0) setOption(ctx, o, 1);
        else if (strcasecmp(with, "off") == 0) setOption(ctx, o, 2);
        else syntaxError(ctx);
      } else {
        if (strcasecmp(with, "on") == 0) setOption(ctx, o, 1);
        else if (strcasecmp(with, "off") == 0) setOption(ctx, o, 0);
        else syntaxError(ctx);
      }
      return;
    }
    default:
      msg(1363, what, with);
      return;
  }
}

void cfg_prog_with_value(AsmContext &ctx, const char *what, uint64_t number) {
  const char *hex = cache_sprintf("0x%llX", static_cast<unsigned long long>(number));
  switch (cfg_classify(ctx, what)) {
    case 0: {
      CfgSetting *s = cfg_find_setting(what);
      uint64_t width = s->cs_mask >> shiftOf(s->cs_mask);
      if (number & ~width) {
        msg(1363, what, hex);
        return;
      }
      s->cs_sourceName = cache_string(what);
      if (CfgValue *v = cfg_find_value_num(s, number)) do_cmsgs(s, CFG_NAME, v);
      else cfg_set_setting_literal(s, number);
      noteMemory(ctx, s->cs_register);
      return;
    }
    case 1: {
      CfgRegister *r = cfg_find_register(what);
      r->cr_sourceName = cache_string(what);
      cfg_set_register_value(r, number);
      noteMemory(ctx, r);
      return;
    }
    case 2: {
      const CfgOption &o = *findOption(what);
      if (o.kind == OK_TRISTATE) setOption(ctx, o, number ? 1 : 2);
      else setOption(ctx, o, number ? 1 : 0);
      return;
    }
    default:
      msg(1363, what, hex);
      return;
  }
}

void add_config_word(AsmContext &ctx, uint64_t address, uint64_t value, bool masked) {
  bool idloc = is_useridmem(ctx, address);
  if (!idloc && !is_cfgmem(ctx, address)) {
    db_assert("configuration word in configuration or user-ID memory", __FILE__, __LINE__);
    return;
  }
  Symbol *saved = ctx.currentPsect;
  ctx.currentPsect = configPsect(ctx, idloc);
  OpNode *org = node_append(ctx, TK_ORG, 0);
  org->orgValue = static_cast<int64_t>(address);
  expr_setConst(org->op1, static_cast<int64_t>(address));
  OpNode *word = node_append(ctx, TK_DB, 2);
  ExprValue *v = ctx.newExpr();
  expr_setConst(*v, static_cast<int64_t>(masked ? (value & target_wordMask(ctx)) : value));
  word->data.push_back(v);
  ctx.currentPsect = saved;
}

void cfg_make_psects(AsmContext &ctx) {
  if (!ctx.chip || !haveData(ctx)) return;
  const ConfigOptions &c = ctx.cfg;
  const bool cfgDefault = c.defaultConfigs == 1 || (c.defaultConfigs == 0 && c.configNamed);
  const bool idDefault = c.defaultIdlocs == 1 || (c.defaultIdlocs == 0 && c.idlocNamed);
  cfg_sort_registers();
  cfg_rewind();
  while (CfgRegister *r = cfg_next_register()) {
    const bool idloc = is_useridmem(ctx, r->cr_address);
    const bool byDefault = idloc ? idDefault : cfgDefault;
    const bool literal = r->cr_state == CFG_REG_PROGRAMMED;
    const bool settings = !literal && programmedBySettings(r);
    if (!literal && !settings && !byDefault) continue;
    const char *name = cfg_get_register_name(r);
    comment(ctx, cache_sprintf(";Config register %s%s@ 0x%lX", name ? name : "", name ? " " : "",
                               static_cast<unsigned long>(r->cr_address)));
    uint64_t value = r->cr_current;
    if (settings || (literal && cfg_num_settings(r))) {
      for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
        const CfgSetting *s = static_cast<const CfgSetting *>(vec_elementAt(r->cr_settings, i));
        comment(ctx, cache_sprintf(";\t%s", s->cs_description ? s->cs_description : ""));
        const char *sname = cfg_get_setting_name(s);
        if (s->cs_state == CFG_NAME && s->cs_currentValue) {
          const CfgValue *v = s->cs_currentValue;
          comment(ctx, cache_sprintf(";\t%s = %s, %s", sname ? sname : "", cfg_get_value_name(v) ? cfg_get_value_name(v) : "",
                                     v->cv_description ? v->cv_description : ""));
        } else if (s->cs_state == CFG_LITERAL) {
          comment(ctx, cache_sprintf(";\t%s = 0x%lX, user specified literal", sname ? sname : "",
                                     static_cast<unsigned long>(s->cs_currentNumber)));
        } else {
          comment(ctx, cache_sprintf(";\t%s = 0x%lX, unprogrammed default", sname ? sname : "",
                                     static_cast<unsigned long>(cfg_word_to_value(s, r->cr_default & s->cs_mask))));
        }
      }
    } else if (literal) {
      comment(ctx, ";\tusing specified literal value");
    } else {
      if (cfg_num_settings(r)) msg(1311, static_cast<unsigned>(r->cr_address));
      comment(ctx, ";\tunspecified, using default values");
      for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
        const CfgSetting *s = static_cast<const CfgSetting *>(vec_elementAt(r->cr_settings, i));
        const char *sname = cfg_get_setting_name(s);
        comment(ctx, cache_sprintf(";\t%s = 0x%lX, unprogrammed default", sname ? sname : "",
                                   static_cast<unsigned long>(cfg_word_to_value(s, r->cr_default & s->cs_mask))));
      }
      value = r->cr_default;
    }
    add_config_word(ctx, r->cr_address, value, c.applyMask);
  }
}
