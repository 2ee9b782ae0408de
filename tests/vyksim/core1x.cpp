// The instruction tables of the 12-bit and 14-bit cores and the handlers
// they name.  A row reads: pattern (mask, match), mnemonic, operand layout,
// handler, data operation (a lambda on F, W and C), flags written, cycles,
// cores.  The first row whose pattern matches a word decodes it; a word
// that matches no row of its core stops the run ("undefined instruction").
#include <cinttypes>
#include <cstring>

#include "tests/vyksim/core1x.h"

namespace vyksim {

namespace {

// Which cores have a row.
enum : uint8_t {
  CORE_12 = 1 << 0,    // VYK12
  CORE_12E = 1 << 1,   // VYK12E
  CORE_12IE = 1 << 2,  // VYK12IE
  CORE_14 = 1 << 3,    // VYK14
  CORE_14E = 1 << 4,   // VYK14E
  CORE_14EX = 1 << 5,  // VYK14EX
  ALL12 = CORE_12 | CORE_12E | CORE_12IE,
  ALL14 = CORE_14 | CORE_14E | CORE_14EX,
  ENH = CORE_14E | CORE_14EX,
};

// The shift uses the numeric value of Core, so the CORE_ bits above must stand in the order of
// that enum; a core added to one must get the matching place in the other, or rows would decode
// for the wrong core.
uint8_t coreBit(Core c) { return static_cast<uint8_t>(1u << static_cast<int>(c)); }

// Special data bytes of these cores.
enum : uint8_t {
  // Numbering starts at KIND_CORE so that these values and the general KIND_ values fit in one
  // byte per address and can be cases of the same switch in readSlow and writeSlow.
  K_INDF = KIND_CORE,  // INDF (12/14-bit), INDF0 (VYK14E)
  K_INDF1,
  K_PCL,
  K_STATUS,
  K_FSR12,  // 12-bit FSR: bank bits, unimplemented bits read 1
  K_PCLATH,
  K_BSR,
  K_WREG,
  K_STKPTR,
  // The two halves of the newest return address; readSlow takes them from the call stack itself,
  // not from data memory.
  K_TOSL,
  K_TOSH,
  K_EECON1,  // the data EEPROM's control registers
  K_EECON2,
};

// ---- handlers ----------------------------------------------------------------
// The result R of a file operation goes to W (d = 0) or back to the file.
void dest(Core1x &c, const Dec1x &d, uint32_t a, uint8_t r) {
  // The flags mask goes along with the write because the file address may be STATUS: writeSlow
  // then leaves C, DC and Z alone, and the setFlags that follows in fileOp decides them.
  if (d.n)
    c.writeAt(a, r, d.flags);
  else
    c.W = r;
}

// The address is resolved once, before the operation, and used for both the read and the write
// back. Flags come last, after the store, so that an instruction whose destination is STATUS still
// ends with the flags of its own result.
void fileOp(Core1x &c, const Dec1x &d) {  // R = op(F); dest(R); flags
  uint32_t a = c.direct(d.f);
  uint8_t r = d.op(c, c.readAt(a));
  dest(c, d, a, r);
  c.setFlags(d.flags, r);
}
// Serves decfsz and incfsz, which leave the flags alone. The wrapped 8-bit result is what is
// tested: decfsz skips when F was 1, while F = 0 gives 0xFF and does not skip; incfsz skips when F
// was 0xFF.
void fileSkipZero(Core1x &c, const Dec1x &d) {  // R = op(F); dest(R); skip if R == 0
  uint32_t a = c.direct(d.f);
  uint8_t r = d.op(c, c.readAt(a));
  dest(c, d, a, r);
  if (r == 0) c.skipNext();
}
// Flags mask 0 marks a plain store, so W written to STATUS also replaces C, DC and Z.
void movwf(Core1x &c, const Dec1x &d) { c.writeAt(c.direct(d.f), c.W, 0); }
// With STATUS as the operand, the nonzero mask keeps C and DC through the store of 0, and setFlags
// then records the zero result.
void clrf(Core1x &c, const Dec1x &d) {
  c.writeAt(c.direct(d.f), 0, d.flags);
  c.setFlags(d.flags, 0);
}
void clrw(Core1x &c, const Dec1x &d) {
  c.W = 0;
  c.setFlags(d.flags, 0);
}
// A bit change reads and writes the whole byte, so it has the read effects of the register too.
// The mask of 0 lets bcf and bsf change the flag bits when the operand is STATUS.
void bcf(Core1x &c, const Dec1x &d) {
  uint32_t a = c.direct(d.f);
  c.writeAt(a, static_cast<uint8_t>(c.readAt(a) & ~(1u << d.b)), 0);
}
void bsf(Core1x &c, const Dec1x &d) {
  uint32_t a = c.direct(d.f);
  c.writeAt(a, static_cast<uint8_t>(c.readAt(a) | 1u << d.b), 0);
}
// The shift binds tighter than the &, so this tests bit b of the byte; the byte itself is not
// written back.
void btfsc(Core1x &c, const Dec1x &d) {
  if (!(c.readAt(c.direct(d.f)) >> d.b & 1)) c.skipNext();
}
void btfss(Core1x &c, const Dec1x &d) {
  if (c.readAt(c.direct(d.f)) >> d.b & 1) c.skipNext();
}
// The literal takes the place of F in the operation, which is why sublw can share the form of
// subwf: it computes k - W, so k = 5 with W = 3 gives 2.
void literal(Core1x &c, const Dec1x &d) {  // W = op(k); flags
  uint8_t r = d.op(c, static_cast<uint8_t>(d.k));
  c.W = r;
  c.setFlags(d.flags, r);
}
void movlw(Core1x &c, const Dec1x &d) { c.W = static_cast<uint8_t>(d.k); }
// Loads W before returning, which makes a run of retlw words a constant table: a call that lands
// on one of them comes back with its byte in W.
void retlw(Core1x &c, const Dec1x &d) {
  c.W = static_cast<uint8_t>(d.k);
  c.nextPc = c.pop(c.pc);
}
void ret(Core1x &c, const Dec1x &) { c.nextPc = c.pop(c.pc); }
void retfie(Core1x &c, const Dec1x &) { c.retfie(); }
void gotoK(Core1x &c, const Dec1x &d) { c.jumpPaged(d.k, false); }
void callK(Core1x &c, const Dec1x &d) { c.jumpPaged(d.k, true); }
void nop(Core1x &, const Dec1x &) {}
// Stop::Sleep is not a failure, so step() still counts the instruction and its cycle, and leaves
// pc on the sleep itself.
void sleep(Core1x &c, const Dec1x &) {
  c.ram[Core1x::STATUS] = static_cast<uint8_t>((c.ram[Core1x::STATUS] & ~0x08) | 0x10);  // TO = 1, PD = 0
  c.res.stop = Stop::Sleep;
}
void clrwdt(Core1x &c, const Dec1x &) { c.ram[Core1x::STATUS] |= 0x18; }  // TO = PD = 1
void option(Core1x &, const Dec1x &) {}  // OPTION = W: nothing reads it
// The port direction is not kept; only the operand is checked. The tris pattern also covers the
// words of nop, option, sleep and clrwdt, so those rows must stay ahead of it in the table. Word
// 0x001 matches none of them, decodes as tris 1 and fails here.
void tris(Core1x &c, const Dec1x &d) {   // TRIS f = W, f = 5..7
  if (d.f < 5) c.fail(c.pc, "tris with a port other than 5, 6 or 7");
}
// On 12-bit cores the bank number lives outside data memory and updateBank() trims it. On the
// others it is a readable register, so it is trimmed to the banks of the device before it is
// stored. The mask works only when the bank count is a power of two.
void movlb(Core1x &c, const Dec1x &d) {
  if (c.twelve())
    c.bsr12 = static_cast<uint8_t>(d.k);
  else
    c.ram[Core1x::BSR] = static_cast<uint8_t>(d.k & (c.dev.banks - 1));
  // Direct addressing uses bankBase, which does not follow the register by itself.
  c.updateBank();
}
void movlp(Core1x &c, const Dec1x &d) { c.ram[Core1x::PCLATH] = static_cast<uint8_t>(d.k & 0x7F); }
// The offset reaches from -256 to 255, counted from the following word: k = 0x1FF is -1, a branch
// to itself. The final mask wraps a target below 0 or past the end of program memory.
void bra(Core1x &c, const Dec1x &d) {  // PC = PC + 1 + sext9(k)
  int32_t off = (d.k & 0x100) ? static_cast<int32_t>(d.k) - 0x200 : d.k;
  c.nextPc = static_cast<uint32_t>(static_cast<int32_t>(c.pc) + 1 + off) & c.pcMask();
}
// W is taken as unsigned, so the branch goes forward only, by 0 to 255 words past the next one,
// apart from the wrap of PC.
void brw(Core1x &c, const Dec1x &) { c.nextPc = (c.pc + 1 + c.W) & c.pcMask(); }
void callw(Core1x &c, const Dec1x &) {
  // The push must come first: nextPc still holds the return address here and is overwritten by the
  // target below.
  c.push(c.pc, c.nextPc);
  c.nextPc = ((c.ram[Core1x::PCLATH] & 0x7Fu) << 8 | c.W) & c.pcMask();
}
void softReset(Core1x &c, const Dec1x &) { c.softReset(); }
// The offset runs from -32 to 31 and the sum wraps at 16 bits: k = 0x3F is -1 and takes an FSR of
// 0x0000 to 0xFFFF.
void addfsr(Core1x &c, const Dec1x &d) {  // FSRn += sext6(k)
  int32_t k = (d.k & 0x20) ? static_cast<int32_t>(d.k) - 0x40 : d.k;
  c.setFsr(d.n, static_cast<uint32_t>(static_cast<int32_t>(c.fsrValue(d.n)) + k) & 0xFFFF);
}
// moviw / movwi ++FSRn, --FSRn, FSRn++, FSRn-- (mode 0..3).
void moviwMode(Core1x &c, const Dec1x &d) {
  uint32_t v = c.fsrValue(d.n);
  // Bit 0 of the mode picks the direction and bit 1 the time. Adding 0xFFFF and masking to 16 bits
  // subtracts one: 0x2000 + 0xFFFF = 0x11FFF, which masks to 0x1FFF.
  uint32_t step = (d.b & 1) ? 0xFFFF : 1;
  if (d.b < 2) v = (v + step) & 0xFFFF;
  uint8_t r = c.indRead(v);
  c.W = r;
  c.setFlags(d.flags, r);
  if (d.b >= 2) v = (v + step) & 0xFFFF;
  // The pointer is stored back after the access in all four modes; with the "before" modes it is
  // the address just used, with the "after" modes its neighbour.
  c.setFsr(d.n, v);
}
// Same pointer steps as moviwMode, but a store: it sets no flags, and passes 0 so that a write
// that lands on STATUS replaces its flag bits as well.
void movwiMode(Core1x &c, const Dec1x &d) {
  uint32_t v = c.fsrValue(d.n);
  uint32_t step = (d.b & 1) ? 0xFFFF : 1;
  if (d.b < 2) v = (v + step) & 0xFFFF;
  c.indWrite(v, c.W, 0);
  if (d.b >= 2) v = (v + step) & 0xFFFF;
  c.setFsr(d.n, v);
}
// Address for the k[FSRn] forms, with k from -32 to 31. Unlike addfsr it leaves the FSR unchanged.
uint32_t offsetFsr(Core1x &c, const Dec1x &d) {
  int32_t k = (d.k & 0x20) ? static_cast<int32_t>(d.k) - 0x40 : d.k;
  return static_cast<uint32_t>(static_cast<int32_t>(c.fsrValue(d.n)) + k) & 0xFFFF;
}
void moviwK(Core1x &c, const Dec1x &d) {
  uint8_t r = c.indRead(offsetFsr(c, d));
  c.W = r;
  c.setFlags(d.flags, r);
}
void movwiK(Core1x &c, const Dec1x &d) { c.indWrite(offsetFsr(c, d), c.W, 0); }
// Reached through decode() when a programmed word matches no row for this core, so the message can
// show the word itself.
void undefined(Core1x &c, const Dec1x &d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "undefined instruction 0x%04X at PC 0x%04X", d.word, c.pc);
  c.fail(c.pc, buf);
}
// Kept apart from undefined() so that running off the end of the loaded program reads differently
// from a bad opcode.
void unprogrammed(Core1x &c, const Dec1x &) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "execution of an unprogrammed word at PC 0x%04X", c.pc);
  c.fail(c.pc, buf);
}
// Handler of word 0x0003 on the 14-bit cores; it ends the run as a failure, with the place in the
// message.
void trapInsn(Core1x &c, const Dec1x &) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "trap at PC 0x%04X", c.pc);
  c.fail(c.pc, buf);
}

// Flag masks for the table rows. A row's mask has two uses: it tells setFlags which flags to
// write, and, when it is not 0, it keeps a result stored to STATUS from touching the flag bits.
constexpr uint8_t CDZ = FL_C | FL_DC | FL_Z;
constexpr uint8_t CZ = FL_C | FL_Z;
using C = Core1x;
// The lambdas capture nothing, so each converts to a plain function pointer that a constant row
// can hold. fileOp, fileSkipZero and literal call it without a test, so rows with these handlers
// must give an operation; the other handlers ignore it and take NOOP. Rotates and shifts put the
// bit they drop into c.fc before setFlags runs.
#define OP [](C & c, uint8_t F) -> uint8_t
#define NOOP nullptr

// ---- VYK12, VYK12E, VYK12IE (12-bit words; f = 5 bits) -----------------------
// clang-format off
const Row1x kTable12[] = {
  // mask   match   mnemonic   layout      handler       operation                                          flags cyc cores
  {0xFFF, 0x000, "nop",    Fmt1x::None, nop,          NOOP,                                                0,    1, ALL12},
  {0xFFF, 0x002, "option", Fmt1x::None, option,       NOOP,                                                0,    1, ALL12},
  {0xFFF, 0x003, "sleep",  Fmt1x::None, sleep,        NOOP,                                                0,    1, ALL12},
  {0xFFF, 0x004, "clrwdt", Fmt1x::None, clrwdt,       NOOP,                                                0,    1, ALL12},
  {0xFF8, 0x000, "tris",   Fmt1x::Tris, tris,         NOOP,                                                0,    1, ALL12},
  {0xFF8, 0x010, "movlb",  Fmt1x::K,    movlb,        NOOP,                                                0,    1, CORE_12E | CORE_12IE},
  {0xFFF, 0x01E, "return", Fmt1x::None, ret,          NOOP,                                                0,    2, CORE_12IE},
  {0xFFF, 0x01F, "retfie", Fmt1x::None, retfie,       NOOP,                                                0,    2, CORE_12IE},
  {0xFE0, 0x020, "movwf",  Fmt1x::F,    movwf,        NOOP,                                                0,    1, ALL12},
  {0xFFF, 0x040, "clrw",   Fmt1x::None, clrw,         NOOP,                                                FL_Z, 1, ALL12},
  {0xFE0, 0x060, "clrf",   Fmt1x::F,    clrf,         NOOP,                                                FL_Z, 1, ALL12},
  {0xFC0, 0x080, "subwf",  Fmt1x::FD,   fileOp,       OP { return c.sub(F, c.W, 1); },                     CDZ,  1, ALL12},
  {0xFC0, 0x0C0, "decf",   Fmt1x::FD,   fileOp,       OP { (void)c; return static_cast<uint8_t>(F - 1); },      FL_Z, 1, ALL12},
  {0xFC0, 0x100, "iorwf",  Fmt1x::FD,   fileOp,       OP { return c.W | F; },                              FL_Z, 1, ALL12},
  {0xFC0, 0x140, "andwf",  Fmt1x::FD,   fileOp,       OP { return c.W & F; },                              FL_Z, 1, ALL12},
  {0xFC0, 0x180, "xorwf",  Fmt1x::FD,   fileOp,       OP { return c.W ^ F; },                              FL_Z, 1, ALL12},
  {0xFC0, 0x1C0, "addwf",  Fmt1x::FD,   fileOp,       OP { return c.add(c.W, F, 0); },                     CDZ,  1, ALL12},
  {0xFC0, 0x200, "movf",   Fmt1x::FD,   fileOp,       OP { (void)c; return F; },                           FL_Z, 1, ALL12},
  {0xFC0, 0x240, "comf",   Fmt1x::FD,   fileOp,       OP { (void)c; return static_cast<uint8_t>(~F); },    FL_Z, 1, ALL12},
  {0xFC0, 0x280, "incf",   Fmt1x::FD,   fileOp,       OP { (void)c; return static_cast<uint8_t>(F + 1); }, FL_Z, 1, ALL12},
  {0xFC0, 0x2C0, "decfsz", Fmt1x::FD,   fileSkipZero, OP { (void)c; return static_cast<uint8_t>(F - 1); }, 0,    1, ALL12},
  {0xFC0, 0x300, "rrf",    Fmt1x::FD,   fileOp,       OP { uint8_t r = static_cast<uint8_t>(F >> 1 | c.carry() << 7); c.fc = F & 1; return r; }, FL_C, 1, ALL12},
  {0xFC0, 0x340, "rlf",    Fmt1x::FD,   fileOp,       OP { uint8_t r = static_cast<uint8_t>(F << 1 | c.carry()); c.fc = F >> 7; return r; }, FL_C, 1, ALL12},
  {0xFC0, 0x380, "swapf",  Fmt1x::FD,   fileOp,       OP { (void)c; return static_cast<uint8_t>(F << 4 | F >> 4); }, 0, 1, ALL12},
  {0xFC0, 0x3C0, "incfsz", Fmt1x::FD,   fileSkipZero, OP { (void)c; return static_cast<uint8_t>(F + 1); }, 0,    1, ALL12},
  {0xF00, 0x400, "bcf",    Fmt1x::FB,   bcf,          NOOP,                                                0,    1, ALL12},
  {0xF00, 0x500, "bsf",    Fmt1x::FB,   bsf,          NOOP,                                                0,    1, ALL12},
  {0xF00, 0x600, "btfsc",  Fmt1x::FB,   btfsc,        NOOP,                                                0,    1, ALL12},
  {0xF00, 0x700, "btfss",  Fmt1x::FB,   btfss,        NOOP,                                                0,    1, ALL12},
  {0xF00, 0x800, "retlw",  Fmt1x::K,    retlw,        NOOP,                                                0,    2, ALL12},
  {0xF00, 0x900, "call",   Fmt1x::Addr, callK,        NOOP,                                                0,    2, ALL12},
  {0xE00, 0xA00, "goto",   Fmt1x::Addr, gotoK,        NOOP,                                                0,    2, ALL12},
  {0xF00, 0xC00, "movlw",  Fmt1x::K,    movlw,        NOOP,                                                0,    1, ALL12},
  {0xF00, 0xD00, "iorlw",  Fmt1x::K,    literal,      OP { return c.W | F; },                              FL_Z, 1, ALL12},
  {0xF00, 0xE00, "andlw",  Fmt1x::K,    literal,      OP { return c.W & F; },                              FL_Z, 1, ALL12},
  {0xF00, 0xF00, "xorlw",  Fmt1x::K,    literal,      OP { return c.W ^ F; },                              FL_Z, 1, ALL12},
};

// ---- VYK14, VYK14E, VYK14EX (14-bit words; f = 7 bits) -----------------------
const Row1x kTable14[] = {
  // mask    match    mnemonic   layout       handler       operation                                         flags cyc cores
  {0x3FFF, 0x0000, "nop",    Fmt1x::None,  nop,          NOOP,                                                0,    1, ALL14},
  {0x3FFF, 0x0001, "reset",  Fmt1x::None,  softReset,    NOOP,                                                0,    1, ENH},
  {0x3FFF, 0x0003, "trap",   Fmt1x::None,  trapInsn,     NOOP,                                                0,    1, ALL14},
  {0x3FFF, 0x0008, "return", Fmt1x::None,  ret,          NOOP,                                                0,    2, ALL14},
  {0x3FFF, 0x0009, "retfie", Fmt1x::None,  retfie,       NOOP,                                                0,    2, ALL14},
  {0x3FFF, 0x000A, "callw",  Fmt1x::None,  callw,        NOOP,                                                0,    2, ENH},
  {0x3FFF, 0x000B, "brw",    Fmt1x::None,  brw,          NOOP,                                                0,    2, ENH},
  {0x3FF8, 0x0010, "moviw",  Fmt1x::MovI,  moviwMode,    NOOP,                                                FL_Z, 1, ENH},
  {0x3FF8, 0x0018, "movwi",  Fmt1x::MovI,  movwiMode,    NOOP,                                                0,    1, ENH},
  {0x3FE0, 0x0020, "movlb",  Fmt1x::K,     movlb,        NOOP,                                                0,    1, CORE_14E},
  {0x3FFF, 0x0063, "sleep",  Fmt1x::None,  sleep,        NOOP,                                                0,    1, ALL14},
  {0x3FFF, 0x0064, "clrwdt", Fmt1x::None,  clrwdt,       NOOP,                                                0,    1, ALL14},
  {0x3F80, 0x0080, "movwf",  Fmt1x::F,     movwf,        NOOP,                                                0,    1, ALL14},
  {0x3FFF, 0x0103, "clrw",   Fmt1x::None,  clrw,         NOOP,                                                FL_Z, 1, ALL14},
  {0x3FC0, 0x0140, "movlb",  Fmt1x::K,     movlb,        NOOP,                                                0,    1, CORE_14EX},
  {0x3F80, 0x0180, "clrf",   Fmt1x::F,     clrf,         NOOP,                                                FL_Z, 1, ALL14},
  {0x3F00, 0x0200, "subwf",  Fmt1x::FD,    fileOp,       OP { return c.sub(F, c.W, 1); },                     CDZ,  1, ALL14},
  {0x3F00, 0x0300, "decf",   Fmt1x::FD,    fileOp,       OP { (void)c; return static_cast<uint8_t>(F - 1); }, FL_Z, 1, ALL14},
  {0x3F00, 0x0400, "iorwf",  Fmt1x::FD,    fileOp,       OP { return c.W | F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x0500, "andwf",  Fmt1x::FD,    fileOp,       OP { return c.W & F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x0600, "xorwf",  Fmt1x::FD,    fileOp,       OP { return c.W ^ F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x0700, "addwf",  Fmt1x::FD,    fileOp,       OP { return c.add(c.W, F, 0); },                     CDZ,  1, ALL14},
  {0x3F00, 0x0800, "movf",   Fmt1x::FD,    fileOp,       OP { (void)c; return F; },                           FL_Z, 1, ALL14},
  {0x3F00, 0x0900, "comf",   Fmt1x::FD,    fileOp,       OP { (void)c; return static_cast<uint8_t>(~F); },    FL_Z, 1, ALL14},
  {0x3F00, 0x0A00, "incf",   Fmt1x::FD,    fileOp,       OP { (void)c; return static_cast<uint8_t>(F + 1); }, FL_Z, 1, ALL14},
  {0x3F00, 0x0B00, "decfsz", Fmt1x::FD,    fileSkipZero, OP { (void)c; return static_cast<uint8_t>(F - 1); }, 0,    1, ALL14},
  {0x3F00, 0x0C00, "rrf",    Fmt1x::FD,    fileOp,       OP { uint8_t r = static_cast<uint8_t>(F >> 1 | c.carry() << 7); c.fc = F & 1; return r; }, FL_C, 1, ALL14},
  {0x3F00, 0x0D00, "rlf",    Fmt1x::FD,    fileOp,       OP { uint8_t r = static_cast<uint8_t>(F << 1 | c.carry()); c.fc = F >> 7; return r; }, FL_C, 1, ALL14},
  {0x3F00, 0x0E00, "swapf",  Fmt1x::FD,    fileOp,       OP { (void)c; return static_cast<uint8_t>(F << 4 | F >> 4); }, 0, 1, ALL14},
  {0x3F00, 0x0F00, "incfsz", Fmt1x::FD,    fileSkipZero, OP { (void)c; return static_cast<uint8_t>(F + 1); }, 0,    1, ALL14},
  {0x3C00, 0x1000, "bcf",    Fmt1x::FB,    bcf,          NOOP,                                                0,    1, ALL14},
  {0x3C00, 0x1400, "bsf",    Fmt1x::FB,    bsf,          NOOP,                                                0,    1, ALL14},
  {0x3C00, 0x1800, "btfsc",  Fmt1x::FB,    btfsc,        NOOP,                                                0,    1, ALL14},
  {0x3C00, 0x1C00, "btfss",  Fmt1x::FB,    btfss,        NOOP,                                                0,    1, ALL14},
  {0x3800, 0x2000, "call",   Fmt1x::Addr,  callK,        NOOP,                                                0,    2, ALL14},
  {0x3800, 0x2800, "goto",   Fmt1x::Addr,  gotoK,        NOOP,                                                0,    2, ALL14},
  {0x3F00, 0x3000, "movlw",  Fmt1x::K,     movlw,        NOOP,                                                0,    1, ALL14},
  {0x3F80, 0x3100, "addfsr", Fmt1x::FsrK,  addfsr,       NOOP,                                                0,    1, ENH},
  {0x3F80, 0x3180, "movlp",  Fmt1x::K,     movlp,        NOOP,                                                0,    1, ENH},
  {0x3E00, 0x3200, "bra",    Fmt1x::Bra,   bra,          NOOP,                                                0,    2, ENH},
  {0x3F00, 0x3400, "retlw",  Fmt1x::K,     retlw,        NOOP,                                                0,    2, ALL14},
  {0x3F00, 0x3500, "lslf",   Fmt1x::FD,    fileOp,       OP { c.fc = F >> 7; return static_cast<uint8_t>(F << 1); }, CZ, 1, ENH},
  {0x3F00, 0x3600, "lsrf",   Fmt1x::FD,    fileOp,       OP { c.fc = F & 1; return static_cast<uint8_t>(F >> 1); },  CZ, 1, ENH},
  {0x3F00, 0x3700, "asrf",   Fmt1x::FD,    fileOp,       OP { c.fc = F & 1; return static_cast<uint8_t>(F >> 1 | (F & 0x80)); }, CZ, 1, ENH},
  {0x3F00, 0x3800, "iorlw",  Fmt1x::K,     literal,      OP { return c.W | F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x3900, "andlw",  Fmt1x::K,     literal,      OP { return c.W & F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x3A00, "xorlw",  Fmt1x::K,     literal,      OP { return c.W ^ F; },                              FL_Z, 1, ALL14},
  {0x3F00, 0x3B00, "subwfb", Fmt1x::FD,    fileOp,       OP { return c.sub(F, c.W, c.carry()); },             CDZ,  1, ENH},
  {0x3F00, 0x3C00, "sublw",  Fmt1x::K,     literal,      OP { return c.sub(F, c.W, 1); },                     CDZ,  1, ALL14},
  {0x3F00, 0x3D00, "addwfc", Fmt1x::FD,    fileOp,       OP { return c.add(c.W, F, c.carry()); },             CDZ,  1, ENH},
  {0x3F00, 0x3E00, "addlw",  Fmt1x::K,     literal,      OP { return c.add(c.W, F, 0); },                     CDZ,  1, ALL14},
  {0x3F80, 0x3F00, "moviw",  Fmt1x::MovIK, moviwK,       NOOP,                                                FL_Z, 1, ENH},
  {0x3F80, 0x3F80, "movwi",  Fmt1x::MovIK, movwiK,       NOOP,                                                0,    1, ENH},
};
// clang-format on
#undef OP
#undef NOOP

}  // namespace

// decode() stores an index into this array in Dec1x::row and disassemble() looks the row up again,
// so both must ask for the same core. The arrays are constants and outlive every machine.
const Row1x *Core1x::table(Core c, size_t &count) {
  if (is12(c)) {
    count = sizeof kTable12 / sizeof kTable12[0];
    return kTable12;
  }
  count = sizeof kTable14 / sizeof kTable14[0];
  return kTable14;
}

// ---- machine -----------------------------------------------------------------
Core1x::Core1x(const Device &d, const Options &o) : Machine(d, o) {
  // Program memory is rounded up to a power of two so that masking can wrap PC: 0x600 words give
  // an array of 0x800 and a mask of 0x7FF. The words added at the top stay unprogrammed unless
  // load() fills them.
  uint32_t words = 1;
  while (words < dev.romWords) words <<= 1;
  pcMask_ = words - 1;
  rom.assign(words, is12(dev.core) ? 0xFFF : 0x3FFF);
  programmed.assign(words, 0);
  dataSize_ = dev.banks * dev.bankSize;
  // An enhanced core gets at least the 0x1000 addresses of the banked region that indRead and
  // indWrite accept, even when the device has fewer banks.
  if (enhanced() && dataSize_ < 0x1000) dataSize_ = 0x1000;
  // The context save area and the stack registers are addressed relative to this last bank.
  lastBank_ = (dev.banks - 1) * dev.bankSize;

  // Mirrors: the core registers of every bank are those of bank 0, and
  // every common range is the first one.
  map_.resize(dataSize_);
  isGpr_.assign(dataSize_, 0);
  std::vector<uint8_t> mirrored(dev.bankSize, 0);
  if (twelve()) {
    // A 12-bit device lists its own special registers; those below the bank size are shared by all
    // banks. The 14-bit cores have a fixed set instead.
    for (uint32_t a : dev.sfrs)
      if (a < dev.bankSize) mirrored[a] = 1;
  } else {
    for (uint32_t a : {INDF, PCL, STATUS, FSR, PCLATH, INTCON}) mirrored[a] = 1;
    if (enhanced())
      for (uint32_t a = 0; a <= INTCON; ++a) mirrored[a] = 1;
  }
  for (uint32_t a = 0; a < dataSize_; ++a) {
    uint32_t off = a % dev.bankSize;
    map_[a] = mirrored[off] ? off : a;
    // Runs after the register mirrors and overrides them. Both ends of a range are included. If
    // the first range began at 0x70 and another at 0xF0, address 0xF5 would map to 0x70 + 5 =
    // 0x75.
    for (size_t i = 1; i < dev.common.size(); ++i)
      if (a >= dev.common[i].lo && a <= dev.common[i].hi) map_[a] = dev.common[0].lo + (a - dev.common[i].lo);
  }
  // Marks general purpose bytes; linearToData() refuses an address that is not marked.
  for (const Span &s : dev.gpr)
    for (uint32_t a = s.lo; a <= s.hi && a < dataSize_; ++a) isGpr_[a] = 1;
}

// Turns one word into its handler and operands ahead of the run, so that step() need not search
// the table. Row 0xFFFF means that no table row applies, and disassemble() depends on that mark.
Dec1x Core1x::decode(uint16_t word, bool isProgrammed, bool isResetWord) const {
  Dec1x d{};
  d.word = word;
  d.row = 0xFFFF;
  d.cycles = 1;
  if (!isProgrammed) {
    // An erased reset word of a 12-bit device (where the calibration load
    // would be) runs as a one-cycle no-op, so that PC wraps to 0.
    d.exec = isResetWord ? nop : unprogrammed;
    return d;
  }
  size_t n;
  const Row1x *t = table(dev.core, n);
  uint8_t bit = coreBit(dev.core);
  for (size_t i = 0; i < n; ++i) {
    const Row1x &r = t[i];
    // A row for another core is passed over even when its pattern fits, so one encoding may mean
    // different things on different cores.
    if ((word & r.mask) != r.match || !(r.cores & bit)) continue;
    // The bits the mask leaves free are the operands. For the 12-bit word 0x1E5 the addwf row
    // (mask 0xFC0) leaves 0x25: f = 5 from the low five bits, and d = 1 from the next.
    uint32_t field = word & ~r.mask & (twelve() ? 0xFFF : 0x3FFF);
    uint32_t fbits = twelve() ? 5 : 7;
    d.exec = r.exec;
    d.op = r.op;
    d.flags = r.flags;
    d.cycles = r.cycles;
    d.row = static_cast<uint16_t>(i);
    switch (r.fmt) {
      case Fmt1x::FD:
      case Fmt1x::F:
      case Fmt1x::FB:
        d.f = static_cast<uint16_t>(field & ((1u << fbits) - 1));
        d.n = static_cast<uint8_t>(field >> fbits & 1);
        // For bit instructions the three bits above f are the bit number: the 14-bit word 0x1683
        // is bsf with field 0x283, so f = 0x03 and b = 0x283 >> 7 = 5.
        d.b = static_cast<uint8_t>(field >> fbits & 7);
        if (r.fmt == Fmt1x::F) d.n = 1;
        break;
      case Fmt1x::Tris: d.f = static_cast<uint16_t>(field); break;
      // Bit 2 selects the FSR and the low two bits the mode: word 0x0016 leaves 6, which is FSR1
      // with mode 2, the increment after the access.
      case Fmt1x::MovI:
        d.n = static_cast<uint8_t>(field >> 2 & 1);
        d.b = static_cast<uint8_t>(field & 3);
        break;
      case Fmt1x::MovIK:
      case Fmt1x::FsrK:
        d.n = static_cast<uint8_t>(field >> 6 & 1);
        // Kept as raw six bits; addfsr, offsetFsr and disassemble each extend the sign themselves.
        d.k = static_cast<uint16_t>(field & 0x3F);
        break;
      // Literals, jump addresses and branch offsets take the whole field; for a row with a full
      // mask it is 0.
      default: d.k = static_cast<uint16_t>(field); break;
    }
    return d;
  }
  d.exec = undefined;
  return d;
}

// Stores the program, decodes it and resets the machine. Words above the rounded program memory
// are dropped, a repeated address keeps its last word, and nothing is erased first, so a second
// load lays its words over the first.
void Core1x::load(const std::vector<std::pair<uint32_t, uint16_t>> &words) {
  uint16_t mask = twelve() ? 0xFFF : 0x3FFF;
  for (const auto &[addr, w] : words) {
    if (addr > pcMask_) continue;
    rom[addr] = w & mask;
    programmed[addr] = 1;
  }
  // Every address is decoded, the erased ones included, so any pc within pcMask_ has a valid
  // entry. Instructions cannot change program memory (indWrite drops such writes), so the entries
  // stay valid during a run.
  dec_.resize(rom.size());
  // A 12-bit core starts at its last word. The other value is larger than any address, so no
  // 14-bit word gets the special treatment.
  uint32_t resetWord = twelve() ? dev.romWords - 1 : UINT32_MAX;
  for (uint32_t a = 0; a < rom.size(); ++a) dec_[a] = decode(rom[a], programmed[a] != 0, a == resetWord);
  reset();
}

void Core1x::reset() {
  // Must come before the assignments of kind and ram below, which replace the general state with
  // that of the core.
  initData(dataSize_);
  res = Result{};
  stack.clear();
  // W has no defined value at power-on; a program that uses it before loading it works on this
  // pattern.
  W = kPoison;
  // Registers with a defined power-on value; the core registers are
  // special bytes of the data memory.
  ram[STATUS] = 0x18;  // TO = PD = 1, page and bank bits 0
  bsr12 = 0;
  // Marking bank 0 is enough for the core registers, because map_ sends their copies in the other
  // banks here.
  kind[INDF] = K_INDF;
  kind[PCL] = K_PCL;
  kind[STATUS] = K_STATUS;
  if (twelve()) {
    kind[FSR] = K_FSR12;
    pc = dev.romWords - 1;
  } else {
    kind[PCLATH] = K_PCLATH;
    pc = 0;
  }
  if (enhanced()) {
    kind[INDF1] = K_INDF1;
    kind[BSR] = K_BSR;
    kind[WREG] = K_WREG;
    // These three exist in the last bank only, so they are marked at their full address.
    kind[lastBank_ + 0x6D] = K_STKPTR;
    kind[lastBank_ + 0x6E] = K_TOSL;
    kind[lastBank_ + 0x6F] = K_TOSH;
  }
  // Without a data EEPROM the control registers stay ordinary bytes. This also ensures that
  // eeControl() runs only with a nonzero eeSize, by which it divides. The marks go through map_
  // since accesses use the mapped address.
  if (dev.eeSize && dev.eeCon1 < dataSize_ && dev.eeCon2 < dataSize_) {
    kind[map_[dev.eeCon1]] = K_EECON1;
    kind[map_[dev.eeCon2]] = K_EECON2;
    eeUnlock_ = 0;
  }
  // Has to follow the bank registers set above.
  updateBank();
  armInterrupts();
}

// The reset instruction, present on enhanced cores only. It sets nextPc, not pc, because step()
// copies nextPc to pc after the handler returns. W and the rest of data memory keep their
// contents.
void Core1x::softReset() {
  nextPc = 0;
  ram[BSR] = 0;
  ram[PCLATH] = 0;
  ram[INTCON] = 0;
  stack.clear();
  updateBank();
}

// Recomputes bankBase from the register that holds the bank on this core; whatever changes that
// register must call it. On VYK12 an FSR of 0x65 selects 0x65 >> 5 = 3. A bank number beyond the
// device wraps, which needs a power of two as bank count.
void Core1x::updateBank() {
  uint32_t bank;
  if (dev.core == Core::VYK12)
    bank = ram[FSR] >> 5;
  else if (twelve())
    bank = bsr12;
  else if (enhanced())
    bank = ram[BSR];
  else
    bank = ram[STATUS] >> 5 & 3;
  bankBase = (bank & (dev.banks - 1)) * dev.bankSize;
}

// Completes the short address of goto and call with page bits from a register. On a 12-bit core
// STATUS = 0x38 gives page 1, so goto 0x123 reaches 0x200 | 0x123 = 0x323. On a 14-bit core PCLATH
// = 0x18 gives 3 << 11 = 0x1800 as base. The return address is pushed first, while nextPc still
// holds it.
void Core1x::jumpPaged(uint32_t k, bool isCall) {
  if (isCall) push(pc, nextPc);
  uint32_t target;
  if (twelve()) {  // PA bits STATUS<7:5> -> PC<11:9>; call clears PC<8>
    uint32_t pa = ram[STATUS] >> 5 & 7;
    target = pa << 9 | (isCall ? (k & 0xFF) : k);
  } else {  // PCLATH<6:3> -> PC<14:11>
    target = (ram[PCLATH] >> 3 & 0xFu) << 11 | k;
  }
  nextPc = target & pcMask_;
}

// A write to PCL is a jump. Here the 14-bit cores use all seven bits of PCLATH, not just the page
// bits that goto uses. On 12-bit cores bit 8 of the target is 0, so such a jump lands in the lower
// 256 words of a 512-word page.
void Core1x::jumpPcl(uint8_t low) {
  uint32_t target;
  if (twelve())
    target = (ram[STATUS] >> 5 & 7u) << 9 | low;
  else
    target = (ram[PCLATH] & 0x7Fu) << 8 | low;
  nextPc = target & pcMask_;
  // Makes a one-cycle instruction that writes PCL cost two.
  ++extra;
}

void Core1x::retfie() {
  nextPc = pop(pc);
  if (twelve()) return;
  // Interrupts are enabled again, so one that is already due is entered at the next step(), before
  // the instruction returned to.
  ram[INTCON] |= 0x80;
  if (!enhanced()) return;
  // The automatic context save of the enhanced core, undone.
  const uint32_t s = lastBank_ + 0x64;
  // Only the three flags come back from the save area; TO and PD keep their present values and are
  // not rewound.
  ram[STATUS] = static_cast<uint8_t>((ram[STATUS] & 0x18) | (ram[s] & 0x07));
  W = ram[s + 1];
  ram[BSR] = ram[s + 2] & static_cast<uint8_t>(dev.banks - 1);
  ram[PCLATH] = ram[s + 3] & 0x7F;
  for (uint32_t i = 0; i < 4; ++i) ram[FSR0L + i] = ram[s + 4 + i];
  // BSR was stored straight into ram, past the writeSlow case that would have done this.
  updateBank();
}

void Core1x::interrupt() {
  // Returning without takeNextInterrupt() leaves the event due, so step() asks again before each
  // instruction until the enable bit is set. The 12-bit cores never enter one.
  if (!(ram[INTCON] & 0x80) || twelve()) return;  // pending until GIE is set
  takeNextInterrupt();
  // The instruction at pc has not run yet, so pc itself, not pc + 1, is the return address.
  push(pc, pc);
  ram[INTCON] &= 0x7F;
  if (enhanced()) {
    // Save area layout: STATUS flags, W, BSR, PCLATH, then the four FSR bytes. retfie() reads the
    // same offsets, so the two must change together. The bytes are ordinary data memory, and a
    // handler may alter what will be restored.
    const uint32_t s = lastBank_ + 0x64;
    ram[s] = ram[STATUS] & 0x07;
    ram[s + 1] = W;
    ram[s + 2] = ram[BSR];
    ram[s + 3] = ram[PCLATH];
    for (uint32_t i = 0; i < 4; ++i) ram[s + 4 + i] = ram[FSR0L + i];
    // The save has given these bytes a value, so a handler that reads them must not be reported
    // for reading unwritten memory.
    for (uint32_t i = 0; i < 8; ++i) kind[s + i] = KIND_PLAIN;
  }
  // Sets pc directly, because step() calls this before it fetches.
  pc = 4;
  res.cycles += 2;  // the entry costs what a call costs
}

// ---- data memory -------------------------------------------------------------
uint32_t Core1x::indfAddress() const {
  // The masks here wrap the address into data memory and rely on dataSize_ being a power of two.
  if (twelve()) return ram[FSR] & (dataSize_ - 1);
  // STATUS bit 7 supplies the ninth address bit: with that bit set and FSR = 0x20 the address is
  // 0x120.
  return ((ram[STATUS] >> 7 & 1u) << 8 | ram[FSR]) & (dataSize_ - 1);
}

// Linear addressing strings together the 80 general purpose bytes that start at offset 0x20 of
// each bank. Offset 100 is bank 1, byte 20; with banks of 0x80 that is 0x80 + 0x20 + 20 = 0xB4.
// Callers must check address >= linearBase first, or the subtraction wraps. UINT32_MAX reports a
// missing bank or a byte that is not general purpose.
uint32_t Core1x::linearToData(uint32_t address) const {
  uint32_t k = address - dev.linearBase;
  uint32_t gprSize = 80;
  uint32_t bank = k / gprSize;
  if (bank >= dev.banks) return UINT32_MAX;
  uint32_t a = bank * dev.bankSize + 0x20 + k % gprSize;
  return a < dataSize_ && isGpr_[a] ? a : UINT32_MAX;
}

uint8_t Core1x::indRead(uint32_t address) {
  if (!enhanced()) {
    uint32_t a = map_[address];
    // INDF reached through itself reads 0. Without this test the read would come back here through
    // readSlow without end.
    return a == INDF ? 0 : readAt(a);
  }
  char buf[80];
  if (address >= 0x8000) {  // program memory: the low byte of the word
    ++extra;
    // The limit is the real size of the device, not the rounded array. The low byte is enough for
    // tables made of retlw: word 0x3455 reads as 0x55, and an erased word as 0xFF.
    uint32_t w = address & 0x7FFF;
    if (w >= dev.romWords) {
      std::snprintf(buf, sizeof buf, "read of program memory 0x%04X outside the device at PC 0x%04X", w, pc);
      fail(pc, buf);
      return 0;
    }
    return static_cast<uint8_t>(rom[w]);
  }
  // Below this limit an address means bank and offset, as in direct addressing; the larger core
  // has twice the range. The test against dataSize_ as well keeps the map_ index in bounds.
  uint32_t tradTop = dev.core == Core::VYK14EX ? 0x2000 : 0x1000;
  uint32_t a;
  if (address < tradTop && address < dataSize_) {
    uint32_t off = address & 0x7F;
    if (off == INDF || off == INDF1) return 0;
    // The simulator does not model access to the FSRs through an FSR and stops the run instead of
    // giving a value.
    if (off >= FSR0L && off <= FSR1H) {
      std::snprintf(buf, sizeof buf, "indirect access to an FSR register (0x%04X) at PC 0x%04X", address, pc);
      fail(pc, buf);
      return 0;
    }
    // The assignment inside the condition is intended: a linear address with no byte behind it
    // falls through to the error below.
    a = map_[address];
  } else if (dev.linearBase && address >= dev.linearBase && (a = linearToData(address)) != UINT32_MAX) {
    a = map_[a];
  } else {
    std::snprintf(buf, sizeof buf, "indirect access to unimplemented address 0x%04X at PC 0x%04X", address, pc);
    fail(pc, buf);
    return 0;
  }
  return readAt(a);
}

// Follows indRead's address rules and must stay in step with them. Writes to INDF through itself
// are dropped, which also ends the recursion through writeSlow.
void Core1x::indWrite(uint32_t address, uint8_t v, uint8_t flags) {
  if (!enhanced()) {
    uint32_t a = map_[address];
    if (a != INDF) writeAt(a, v, flags);
    return;
  }
  char buf[80];
  if (address >= 0x8000) {  // program memory is read-only: the write is lost
    ++extra;
    return;
  }
  uint32_t tradTop = dev.core == Core::VYK14EX ? 0x2000 : 0x1000;
  uint32_t a;
  if (address < tradTop && address < dataSize_) {
    uint32_t off = address & 0x7F;
    if (off == INDF || off == INDF1) return;
    if (off >= FSR0L && off <= FSR1H) {
      std::snprintf(buf, sizeof buf, "indirect access to an FSR register (0x%04X) at PC 0x%04X", address, pc);
      fail(pc, buf);
      return;
    }
    a = map_[address];
  } else if (dev.linearBase && address >= dev.linearBase && (a = linearToData(address)) != UINT32_MAX) {
    a = map_[a];
  } else {
    std::snprintf(buf, sizeof buf, "indirect access to unimplemented address 0x%04X at PC 0x%04X", address, pc);
    fail(pc, buf);
    return;
  }
  // The flags mask is passed on so that STATUS reached through an FSR is treated as when it is
  // addressed directly.
  writeAt(a, v, flags);
}

// Reads bytes whose kind needs more than the stored value. Kinds without a case here, such as
// STATUS and BSR, have effects only on writing and return the stored byte.
uint8_t Core1x::readSlow(uint32_t a, uint8_t k) {
  switch (k) {
    case KIND_UNWRITTEN: uninitRead(pc, a); return ram[a];
    case K_INDF: return enhanced() ? indRead(fsrValue(0)) : indRead(indfAddress());
    case K_INDF1: return indRead(fsrValue(1));
    // Reads as the address of the next word, which makes addwf on PCL a table jump: at PC 0x0120
    // with W = 3 it computes 0x21 + 3 = 0x24, and with PCLATH = 1 jumps to 0x0124.
    case K_PCL: return static_cast<uint8_t>(pc + 1);
    // Sets the bits above the data address: with 0x80 bytes of data, ~(0x7F | 0x1F) leaves bit 7
    // reading 1. The 0x1F keeps the five offset bits real whatever the size.
    case K_FSR12: return static_cast<uint8_t>(ram[a] | ~((dataSize_ - 1) | 0x1F));
    case K_WREG: return W;
    // One entry reads as 0 and an empty stack as 0x1F, since 0 - 1 wraps before the mask.
    case K_STKPTR: return static_cast<uint8_t>((stack.size() - 1) & 0x1F);
    case K_TOSL: return stack.empty() ? 0 : static_cast<uint8_t>(stack.back());
    case K_TOSH: return stack.empty() ? 0 : static_cast<uint8_t>(stack.back() >> 8 & 0x7F);
    default: return ram[a];
  }
}

void Core1x::writeSlow(uint32_t a, uint8_t k, uint8_t v, uint8_t flags) {
  switch (k) {
    case KIND_UNWRITTEN:
      ram[a] = v;
      // From the first write on the byte is ordinary, and reading it is no longer reported.
      kind[a] = KIND_PLAIN;
      return;
    case KIND_IO_OUT:
    case KIND_IO_EXIT:
      ram[a] = v;
      ioWrite(k, v);
      return;
    case K_INDF:
      if (enhanced())
        indWrite(fsrValue(0), v, flags);
      else
        indWrite(indfAddress(), v, flags);
      return;
    case K_INDF1: indWrite(fsrValue(1), v, flags); return;
    case K_PCL:
      ram[a] = v;
      // Replaces the nextPc that step() prepared.
      jumpPcl(v);
      return;
    case K_STATUS: {
      // TO and PD are never written; an instruction that sets flags keeps
      // them from the data write (its own flags follow).
      uint8_t keep = 0x18 | (flags ? (FL_C | FL_DC | FL_Z) : 0);
      // Enhanced cores keep no bank bits in STATUS, so only the flags can be written there; on the
      // others bits 5 to 7 can be too. Example: clrf with STATUS = 0x39 on a 14-bit core without
      // the extensions keeps 0x19, dropping the bank bit, and setFlags then sets Z.
      uint8_t writable = enhanced() ? 0x07 : 0xFF;
      ram[a] = static_cast<uint8_t>((ram[a] & keep) | (v & ~keep & writable));
      updateBank();
      return;
    }
    case K_FSR12:
      ram[a] = v;
      // Matters on VYK12, whose bank bits sit in FSR.
      updateBank();
      return;
    // Bits that do not exist are dropped on writing, so they read back as 0.
    case K_PCLATH: ram[a] = v & (enhanced() ? 0x7F : 0x1F); return;
    case K_BSR:
      ram[a] = static_cast<uint8_t>(v & (dev.banks - 1));
      updateBank();
      return;
    // W is not held in data memory; this register is only another way to reach it.
    case K_WREG: W = v; return;
    case K_EECON1: eeControl(a, v); return;
    case K_EECON2:
      // The unlock sequence: 0x55, then 0xAA, then the write bit.
      eeUnlock_ = v == 0x55 ? 1 : (v == 0xAA && eeUnlock_ == 1) ? 2 : 0;
      return;
    case K_STKPTR:
    case K_TOSL:
    case K_TOSH: {
      char buf[72];
      std::snprintf(buf, sizeof buf, "write to the stack registers (not simulated) at PC 0x%04X", pc);
      fail(pc, buf);
      return;
    }
    default: ram[a] = v; return;
  }
}

// The data EEPROM: EECON1 bit 0 RD reads the byte at EEADR into EEDATA,
// bit 1 WR writes EEDATA to EEADR when WREN (bit 2) is set and EECON2 was
// given 0x55 and 0xAA just before; a write without them is ignored.  Both
// complete at once, so RD and WR read back clear.  Bit 7 (program memory)
// is not modelled: the registers always reach the data EEPROM.
void Core1x::eeControl(uint32_t a, uint8_t v) {
  // Created on first use, with new bytes in the erased state 0xFF.
  if (eeprom.size() != dev.eeSize) eeprom.resize(dev.eeSize, 0xFF);
  // An address beyond the EEPROM wraps around.
  const uint32_t addr = ram[map_[dev.eeAdr]] % dev.eeSize;
  const bool unlocked = eeUnlock_ == 2;
  // Every write to EECON1 uses up the unlock, even one that starts nothing. A program therefore
  // has to set WREN before the 0x55, 0xAA pair, not between the pair and WR.
  eeUnlock_ = 0;
  // RD is handled before WR, so a write that sets both puts the byte just read back in its place.
  if (v & 0x01) ram[map_[dev.eeData]] = eeprom[addr];
  if ((v & 0x06) == 0x06 && unlocked) eeprom[addr] = ram[map_[dev.eeData]];
  ram[a] = static_cast<uint8_t>(v & ~0x03);
}

// ---- running -----------------------------------------------------------------
std::string Core1x::disassemble(uint32_t address) const {
  const Dec1x &d = dec_[address & pcMask_];
  char buf[64];
  if (d.row == 0xFFFF) {
    std::snprintf(buf, sizeof buf, "%s 0x%04X", programmed[address & pcMask_] ? "undefined" : "erased", d.word);
    return buf;
  }
  size_t n;
  const Row1x &r = table(dev.core, n)[d.row];
  static const char *const modes[] = {"++FSR%u", "--FSR%u", "FSR%u++", "FSR%u--"};
  // Signed form of the six-bit operand, used by the FSR offset layouts only.
  int k6 = (d.k & 0x20) ? d.k - 0x40 : d.k;
  switch (r.fmt) {
    case Fmt1x::None: std::snprintf(buf, sizeof buf, "%s", r.name); break;
    case Fmt1x::FD: std::snprintf(buf, sizeof buf, "%s 0x%02X,%c", r.name, d.f, d.n ? 'f' : 'w'); break;
    case Fmt1x::F: std::snprintf(buf, sizeof buf, "%s 0x%02X", r.name, d.f); break;
    case Fmt1x::FB: std::snprintf(buf, sizeof buf, "%s 0x%02X,%u", r.name, d.f, d.b); break;
    case Fmt1x::Tris: std::snprintf(buf, sizeof buf, "%s %u", r.name, d.f); break;
    case Fmt1x::MovI: {
      char op[16];
      // The mode string is itself the format, with the FSR number as its argument; its order must
      // match modes 0 to 3 of moviwMode.
      std::snprintf(op, sizeof op, modes[d.b], d.n);
      std::snprintf(buf, sizeof buf, "%s %s", r.name, op);
      break;
    }
    case Fmt1x::MovIK: std::snprintf(buf, sizeof buf, "%s %d[FSR%u]", r.name, k6, d.n); break;
    case Fmt1x::FsrK: std::snprintf(buf, sizeof buf, "%s FSR%u,%d", r.name, d.n, k6); break;
    case Fmt1x::Bra: {
      int off = (d.k & 0x100) ? d.k - 0x200 : d.k;
      // Shows the target instead of the offset, by the same sum as bra().
      std::snprintf(buf, sizeof buf, "%s 0x%04X", r.name, (address + 1 + off) & pcMask_);
      break;
    }
    // For goto and call this is the operand as encoded, without the page bits, which are known
    // only at run time.
    default: std::snprintf(buf, sizeof buf, "%s 0x%02X", r.name, d.k); break;
  }
  return buf;
}

// Called before the instruction runs, so the line shows the registers it starts with.
void Core1x::traceLine() {
  std::fprintf(opt.err, "%10" PRIu64 "  PC=%04X W=%02X STATUS=%02X  %04X  %s\n", res.cycles, pc, W, ram[STATUS],
               rom[pc], disassemble(pc).c_str());
}

// Runs one instruction and returns its cycles, or 0 if the machine had stopped or the instruction
// failed. A due interrupt is entered first, so the instruction executed is then the first of its
// handler.
uint32_t Core1x::step() {
  if (res.cycles >= nextInterrupt_) interrupt();
  if (stopped()) return 0;
  if (opt.trace) traceLine();
  const Dec1x &d = dec_[pc];
  // Set before the handler runs: jumps, returns and PCL writes overwrite it, and calls push it as
  // the return address.
  nextPc = (pc + 1) & pcMask_;
  extra = 0;
  d.exec(*this, d);
  // A failing instruction is not counted and pc stays on it.
  if (stopped() && res.stop == Stop::Fail) return 0;
  // The table gives the base cost; extra holds what the handler added, such as the cycle for a PCL
  // write or for reading program memory through an FSR.
  uint32_t cycles = d.cycles + extra;
  res.cycles += cycles;
  ++res.instructions;
  // Other stops, such as sleep, count as completed instructions, but pc does not advance, so the
  // result names the instruction that stopped the run.
  if (stopped()) {
    res.pc = pc;
    return cycles;
  }
  pc = nextPc;
  return cycles;
}

const Result &Core1x::run() { return runCore(*this, 4); }

}  // namespace vyksim
