// The fake target's psects and data output and pointer sizes: one psect
// line per change, labels, "ds" and "db" lines, and pointers of 2 bytes.
#include <cctype>
#include <memory>
#include <string>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/tests/fake_state.h"

namespace {
// State of one CodeGen: the psect last selected and the one last printed are kept apart, so that a
// line is printed only on a change.
struct FakeData {
  PsectDesc *current = nullptr, *written = nullptr;
  SymbolRecord *null = nullptr;
  std::vector<VarSpace *> glob;
};
}  // namespace


namespace {
// Creates the state on first use. The cast is unchecked, so progdata must hold nothing but a
// FakeData.
FakeData &fake(CodeGen &cg) {
  if (!cg.target->progdata) cg.target->progdata = std::make_shared<FakeData>();
  return *static_cast<FakeData *>(cg.target->progdata.get());
}
}  // namespace

// Only records the choice; the psect line waits for emit_psect. A null desc clears the selection
// and yields 0.
uint32_t psect_select(CodeGen &cg, SymbolRecord *, PsectDesc *desc) {
  fake(cg).current = desc;
  return desc ? desc->pd_kind & 0xFFF : 0;
}
void emit_psect(CodeGen &cg, bool force) {
  FakeData &f = fake(cg);
  // With force the line is repeated even if unchanged, but without a selection nothing is printed.
  // Selecting A, B and A again with no emission between leaves A as written, so no line appears.
  if (!f.current || (!force && f.current == f.written)) return;
  f.written = f.current;
  asm_printf(cg, "psect\t%s\n", f.current->pd_name);
}
PsectDesc *sym_psectDesc(CodeGen &, const SymbolRecord *object) {
  // An object without a space gives null, which psect_select accepts.
  return object->s_space ? object->s_space->v_bss : nullptr;
}
void emit_label(CodeGen &cg, SymbolRecord *object) { asm_printf(cg, "%s:\n", object->s_basename); }
void emit_label_in_code(CodeGen &, SymbolRecord *) {}
void emit_space(CodeGen &cg, uint32_t n) {
  if (n) asm_printf(cg, "\tds\t%u\n", n);
}
void emit_object_storage(CodeGen &cg, SymbolRecord *object) {
  asm_printf(cg, "%s:\tds\t%u\n", object->s_basename, typeSizeof(object->s_type));
}
void emit_abs_symbol(CodeGen &cg, SymbolRecord *sym) {
  if (sym->s_storage == STOR_EXTERN) asm_printf(cg, "\tglobal\t%s\n", sym->s_basename);
}
void emit_const_bytes(CodeGen &cg, const uint8_t *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) asm_printf(cg, "\tdb\t%u\n", bytes[i]);
}
void emit_data_value(CodeGen &cg, const std::string &value, uint32_t size) {
  // The size becomes part of the directive: size 2 prints "dw2".
  asm_printf(cg, "\tdw%u\t%s\n", size, value.c_str());
}
void emit_fcf(CodeGen &cg, uint32_t number, const char *value) { asm_printf(cg, "e%u\tfcf\t%s\n", number, value); }
void space_flags(CodeGen &, Section *) {}
const std::vector<VarSpace *> &globSpaces_get(CodeGen &cg) { return fake(cg).glob; }
// Appends without checking for duplicates; as removal does nothing, the list only grows.
void globSpaces_add(CodeGen &cg, VarSpace *, VarSpace *added) { fake(cg).glob.push_back(added); }
void globSpaces_remove(CodeGen &, VarSpace *) {}
bool strtab_isSmall(CodeGen &) { return true; }
// Counts shifts until the value is zero: 0 gives 0, 5 (binary 101) gives 3, 256 gives 9.
uint32_t bit_length(uint64_t value) {
  uint32_t n = 0;
  for (; value; value >>= 1) ++n;
  return n;
}
SymbolRecord *space_symbol(CodeGen &cg, TypeRecord *, TypeRecord *, uint64_t, bool) { return null_space_sym(cg); }
SymbolRecord *null_space_sym(CodeGen &cg) {
  FakeData &f = fake(cg);
  // Made once per CodeGen and cached, so space_symbol returns this same symbol for every type and
  // address.
  if (!f.null) f.null = symAbsArray(cg, "NULL", 0, 1, 0);
  return f.null;
}
uint32_t ptr_sizeFromTargets(CodeGen &, PointRecord *) { return 2; }
uint32_t check_ptr_class(CodeGen &, PointRecord *) { return 2; }
void check_ptr_space(CodeGen &, PointRecord *) {}
uint32_t mach_codePtrSize(CodeGen &) { return 2; }
uint32_t adjust_ptr_size(CodeGen &, uint32_t size, TreeNode *, PointRecord *) { return size; }
bool ptr_isByteRamPtr(CodeGen &, TreeNode *, PointRecord *) { return false; }
