// A target for the core's unit tests and fuzz harness: every operation of
// codegen/target.h with the least behaviour that lets the core run without
// either device line.  Data classes become spaces as they are, no bit
// spaces, no btemp, a one-line macro header.
#include <string>

#include "codegen/core.h"
#include "codegen/target.h"

#include "codegen/tests/fake_state.h"

namespace {
constexpr TargetFacts kFakeFacts = {"FAKEGEN", "fake code generator", "0", ".fake.inc", 2, 4};
}

const TargetFacts &target_facts() { return kFakeFacts; }
TargetState *target_new() { return new TargetState; }
void target_delete(TargetState *state) { delete state; }
void target_chip_setup(CodeGen &) {}
void parse_chip_suboptions(CodeGen &cg, const std::vector<std::string> &fields) {
  for (const std::string &f : fields) cg.target->subOptions.push_back(f);
}
bool mach_classIsRam(CodeGen &, const LinkerClass *, uint32_t spaceNumber) { return spaceNumber == 1; }
bool mach_classIsBanked(CodeGen &, const LinkerClass *, uint32_t) { return false; }
bool setup_classes(CodeGen &, VarSpace *space, const LinkerClass *, uint32_t) {
  space->v_order = space->v_bank < 0 ? 0 : static_cast<uint32_t>(space->v_bank + 1);
  return true;
}
void target_init(CodeGen &cg) { cg.tyStringLit = typeQualify(cg, cg.basicTypes["uc"], Q_CONST); }
void init_reg_sets(CodeGen &) {}
void emit_macro_header(CodeGen &cg) { asm_puts(cg, "; fake macro header\n"); }
void int_buildVectors(CodeGen &) {}
int mach_int_numLevels(CodeGen &) { return 0; }
void note_runtime_use(CodeGen &, const SymbolRecord *) {}
void dump_runtime_use(CodeGen &cg) { pfLine(cg, "fake_target___ 1"); }
void module_end(CodeGen &cg) { cg.target->moduleEnds++; }
const char *mach_regName(CodeGen &, uint32_t) { return "r"; }
const char *byte_prefix(uint32_t, uint32_t) { return ""; }
const char *putwsize(uint32_t, uint32_t) { return ""; }
const char *op_mnemonic(CodeGen &, uint32_t, uint32_t, bool) { return nullptr; }
void target_dump(CodeGen &cg, std::vector<std::string> &lines) {
  lines.push_back("fake target, " + std::to_string(cg.target->subOptions.size()) + " sub-options");
}
