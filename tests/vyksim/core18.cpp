// The instruction table of the 18-series core and the handlers it names.
// A row reads: pattern (mask, match), mnemonic, operand layout, handler,
// data operation (a lambda on F, W and C), flags written (N OV Z DC C),
// cycles, words.  The first matching row decodes a word; a word that
// matches none stops the run ("undefined instruction").
#include <cinttypes>

#include "tests/vyksim/core18.h"

namespace vyksim {

namespace {

// Values stored in kind[] for addresses that readAt and writeAt can't treat as plain bytes; they
// send these to readSlow and writeSlow. K_VIRT must stay last with 15 consecutive values, since
// resolve() recovers the FSR number and the mode by dividing by 5: POSTDEC1 is K_VIRT + 5 * 1 + 2,
// so 7 / 5 = 1 and 7 % 5 = 2.
enum : uint8_t {
  K_STATUS = KIND_CORE,
  K_BSR,
  K_WREG,
  K_FSRH,
  K_PCL,
  K_STKPTR,
  K_TOS,
  K_NULL,  // what an indirect access onto a virtual register reaches
  K_VIRT,  // K_VIRT + 5 * n + mode: INDFn, POSTINCn, POSTDECn, PREINCn, PLUSWn
  K_VIRT_END = K_VIRT + 15,
};

// step() moves pc after the handler returns, so a handler that calls this reports the address of
// the instruction still executing, not the next one.
void fail18(Core18 &c, const char *what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s at PC 0x%06X", what, c.pc);
  c.fail(c.pc, buf);
}

// ---- handlers ----------------------------------------------------------------
void fileOp(Core18 &c, const Dec18 &d) {  // R = op(F); dest(R); flags
  // Resolve once and use the result for both the read and the write: resolve() moves the FSR, so a
  // second call would step a POSTINC operand twice.
  uint32_t a = c.resolve(c.addr(d));
  // Reading PCL reloads PCLATH and PCLATU from PC + 2, and the write back then jumps through them.
  // If the program had put another page there, it would be lost, so the run stops. At PC 0x001234
  // the latches must hold 0x12 and 0x00. With W as the destination there is no jump and no check.
  if (a == Core18::PCL && d.d &&
      (c.ram[Core18::PCLATH] != ((c.pc + 2) >> 8 & 0xFF) || c.ram[Core18::PCLATU] != ((c.pc + 2) >> 16 & 0x1F))) {
    fail18(c, "read-modify-write of PCL with PCLATH/PCLATU not holding the current page");
    return;
  }
  // op runs first because add and sub leave C, DC and OV in fc, fdc and fov, which setFlags
  // collects below.
  uint8_t r = d.op(c, c.readAt(a));
  if (d.d)
    c.writeAt(a, r, d.flags);
  else
    c.W = r;
  // Flags go in after the write. When the destination is STATUS itself, writeSlow keeps the old
  // bits for an instruction that sets flags, and this call then puts in the new ones.
  c.setFlags(d.flags, r);
}
// The store comes before the skip, and STATUS flags stay as they were. With IfZero true, a byte of
// 0x01 decremented to 0x00 skips; 0x00 wraps to 0xFF and does not.
template <bool IfZero> void fileSkip(Core18 &c, const Dec18 &d) {  // decfsz, incfsz / dcfsnz, infsnz
  uint32_t a = c.resolve(c.addr(d));
  uint8_t r = d.op(c, c.readAt(a));
  if (d.d)
    c.writeAt(a, r, 0);
  else
    c.W = r;
  if ((r == 0) == IfZero) c.skipNext();
}
// F and W compare as unsigned bytes, so 0x80 counts as greater than 0x7F. The file register is
// left unchanged, but an indirect operand still moves its FSR.
void compareSkip(Core18 &c, const Dec18 &d) {  // cpfseq/gt/lt, tstfsz: op gives 1 to skip
  if (d.op(c, c.readAt(c.resolve(c.addr(d))))) c.skipNext();
}
void store(Core18 &c, const Dec18 &d) {  // clrf, setf, movwf: write(f, op()) without reading f; flags
  uint32_t a = c.resolve(c.addr(d));
  // op gets 0 in place of F, so a first store to an unwritten byte isn't reported as an
  // uninitialized read.
  uint8_t r = d.op(c, 0);
  c.writeAt(a, r, d.flags);
  c.setFlags(d.flags, r);
}
void negf(Core18 &c, const Dec18 &d) {  // write(f, op(F)); flags
  uint32_t a = c.resolve(c.addr(d));
  // The row computes 0 + ~F + 1. F = 0x01 gives 0xFF with C clear; F = 0x00 gives 0x00 with C set;
  // F = 0x80 gives 0x80 again with OV set.
  uint8_t r = d.op(c, c.readAt(a));
  c.writeAt(a, r, d.flags);
  c.setFlags(d.flags, r);
}
void mulwf(Core18 &c, const Dec18 &d) {
  // The product is complete before PRODL is stored, so PRODL or PRODH can itself be the operand.
  // The largest value, 0xFF * 0xFF = 0xFE01, fits the two bytes.
  uint32_t p = c.W * c.readAt(c.resolve(c.addr(d)));
  c.ram[Core18::PRODL] = static_cast<uint8_t>(p);
  c.ram[Core18::PRODH] = static_cast<uint8_t>(p >> 8);
}
void mullw(Core18 &c, const Dec18 &d) {
  uint32_t p = c.W * d.k;
  c.ram[Core18::PRODL] = static_cast<uint8_t>(p);
  c.ram[Core18::PRODH] = static_cast<uint8_t>(p >> 8);
}
void bcf(Core18 &c, const Dec18 &d) {
  // One resolved address serves the read and the write, as in fileOp. The flags argument of 0 lets
  // a bit operation on STATUS change the flag bit it names.
  uint32_t a = c.resolve(c.addr(d));
  c.writeAt(a, static_cast<uint8_t>(c.readAt(a) & ~(1u << d.b)), 0);
}
void bsf(Core18 &c, const Dec18 &d) {
  uint32_t a = c.resolve(c.addr(d));
  c.writeAt(a, static_cast<uint8_t>(c.readAt(a) | 1u << d.b), 0);
}
void btg(Core18 &c, const Dec18 &d) {
  uint32_t a = c.resolve(c.addr(d));
  c.writeAt(a, static_cast<uint8_t>(c.readAt(a) ^ 1u << d.b), 0);
}
void btfsc(Core18 &c, const Dec18 &d) {
  if (!(c.readAt(c.resolve(c.addr(d))) >> d.b & 1)) c.skipNext();
}
void btfss(Core18 &c, const Dec18 &d) {
  if (c.readAt(c.resolve(c.addr(d))) >> d.b & 1) c.skipNext();
}
void literal(Core18 &c, const Dec18 &d) {
  // The literal takes the place of F, which is why the sublw row's sub(F, W) yields k - W and not
  // W - k.
  uint8_t r = d.op(c, static_cast<uint8_t>(d.k));
  c.W = r;
  c.setFlags(d.flags, r);
}
void movlw(Core18 &c, const Dec18 &d) { c.W = static_cast<uint8_t>(d.k); }
void movlb(Core18 &c, const Dec18 &d) {
  c.ram[Core18::BSR] = static_cast<uint8_t>(d.k);
  // addr() uses the cached bsrBase, so a store straight into ram[BSR] must refresh it or banked
  // operands would keep reaching the old bank.
  c.updateBank();
}
void lfsr(Core18 &c, const Dec18 &d) {
  // The field is two bits wide, but setFsr() indexes a table of three entries; 3 must not get
  // through.
  if (d.b == 3) {
    fail18(c, "lfsr with FSR 3");
    return;
  }
  c.setFsr(d.b, d.k);
}
void movff(Core18 &c, const Dec18 &d) {
  uint32_t dst = d.k;
  // The check is on the encoded address, before any FSR moves. TOSL, TOSH and TOSU are the last
  // three addresses, so one comparison covers them.
  if (dst == Core18::PCL || dst >= Core18::TOSL) {
    fail18(c, "movff to PCL or the top-of-stack registers");
    return;
  }
  // The source is resolved and read before the destination is resolved, so two operands on one FSR
  // see it move in turn. With FSR0 = 0x100, movff POSTINC0,POSTINC0 reads 0x100, writes 0x101 and
  // leaves 0x102.
  uint8_t v = c.readAt(c.resolve(d.f));
  c.writeAt(c.resolve(dst), v, 0);
}
void condBranch(Core18 &c, const Dec18 &d) {  // op gives 1 when the branch is taken
  if (d.op(c, 0)) {
    c.branch(d.k, 8);
    // The row charges one cycle; a taken branch costs a second.
    ++c.extra;
  }
}
void bra(Core18 &c, const Dec18 &d) { c.branch(d.k, 11); }
void rcall(Core18 &c, const Dec18 &d) {
  // The return address is the word after this one-word instruction. callK adds 4 instead, to step
  // over its own second word.
  c.push(c.pc, c.pc + 2);
  c.branch(d.k, 11);
}
void callK(Core18 &c, const Dec18 &d) {
  c.push(c.pc, c.pc + 4);
  // The shadow is one level deep and shared with interrupt(): a later fast call or an interrupt
  // overwrites what is saved here.
  if (d.b) c.fastSave();
  // k counts words, PC counts bytes, hence the shift; the mask wraps a target beyond the
  // rounded-up program memory.
  c.nextPc = (d.k << 1) & c.pcMask();
}
void gotoK(Core18 &c, const Dec18 &d) { c.nextPc = (d.k << 1) & c.pcMask(); }
void ret(Core18 &c, const Dec18 &d) {
  c.nextPc = c.pop(c.pc);
  if (d.b) c.fastRestore();
}
void retfie(Core18 &c, const Dec18 &d) {
  c.nextPc = c.pop(c.pc);
  // Sets again the enable bit that interrupt() cleared on entry, so a pending interrupt can be
  // taken at the start of the next step.
  c.ram[Core18::INTCON] |= 0x80;
  if (d.b) c.fastRestore();
}
void retlw(Core18 &c, const Dec18 &d) {
  c.W = static_cast<uint8_t>(d.k);
  c.nextPc = c.pop(c.pc);
}
void pushInsn(Core18 &c, const Dec18 &) { c.push(c.pc, c.pc + 2); }
// The popped address is dropped and nextPc keeps its value, so execution goes on with the
// following instruction.
void popInsn(Core18 &c, const Dec18 &) { c.pop(c.pc); }
void nop(Core18 &, const Dec18 &) {}
void sleep(Core18 &c, const Dec18 &) { c.res.stop = Stop::Sleep; }
// Unlike reset(), this leaves W, STATUS, the FSRs, the cycle count and the interrupt schedule as
// they are.
void softReset(Core18 &c, const Dec18 &) {  // the core registers to their reset values; RAM keeps its bytes
  c.stack.clear();
  for (uint32_t a : {Core18::BSR, Core18::PCLATH, Core18::PCLATU, Core18::TBLPTRL, Core18::TBLPTRH, Core18::TBLPTRU,
                     Core18::TABLAT, Core18::INTCON})
    c.ram[a] = 0;
  c.updateBank();
  c.nextPc = 0;
}
void daw(Core18 &c, const Dec18 &) {
  uint32_t t = c.W;
  uint8_t st = c.ram[Core18::STATUS];
  if ((t & 0x0F) > 9 || (st & F18_DC)) t += 0x06;
  // The 0x1F mask keeps the carry out of the low-digit step. W = 0xFA becomes 0x100 above, whose
  // upper part reads as 0x10, so 0x60 is still added: the result is 0x60 with C set.
  if (((t >> 4) & 0x1F) > 9 || (st & F18_C)) t += 0x60;
  c.W = static_cast<uint8_t>(t);
  // C is set here but not cleared, so a carry from the preceding addition survives. 0x99 + 0x99
  // leaves W = 0x32 with C and DC set; 0x66 is added, giving 0x98, and C still stands for the
  // hundred.
  if (t > 0xFF) c.ram[Core18::STATUS] |= F18_C;
}
void tblrd(Core18 &c, const Dec18 &d) {  // modes: *, *+, *-, +*
  uint32_t p = c.ram[Core18::TBLPTRL] | c.ram[Core18::TBLPTRH] << 8 | (c.ram[Core18::TBLPTRU] & 0x3Fu) << 16;
  // Mode 3 moves the pointer before the read, modes 1 and 2 after it. The pointer is 22 bits and
  // wraps at both ends. With +* and a pointer of 0x0000FF, the byte comes from 0x000100 and the
  // carry reaches TBLPTRH.
  if (d.b == 3) p = (p + 1) & 0x3FFFFF;
  c.ram[Core18::TABLAT] = c.pmByte(p);
  if (d.b == 1) p = (p + 1) & 0x3FFFFF;
  if (d.b == 2) p = (p - 1) & 0x3FFFFF;
  c.ram[Core18::TBLPTRL] = static_cast<uint8_t>(p);
  c.ram[Core18::TBLPTRH] = static_cast<uint8_t>(p >> 8);
  c.ram[Core18::TBLPTRU] = static_cast<uint8_t>(p >> 16);
}
void tblwt(Core18 &c, const Dec18 &) { fail18(c, "table write (not simulated)"); }
void trapInsn(Core18 &c, const Dec18 &) { fail18(c, "trap"); }
void undefined(Core18 &c, const Dec18 &d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "undefined instruction 0x%04X", d.word);
  fail18(c, buf);
}
// Kept apart from undefined() because an erased word holds 0xFFFF, which would otherwise match the
// 0xF000 nop row and run on silently.
void unprogrammed(Core18 &c, const Dec18 &) { fail18(c, "execution of an unprogrammed word"); }

// Masks for setFlags(): STATUS bits outside the row's mask keep their value, so a NZ row such as
// andwf leaves C, DC and OV alone. A row that lists C, DC or OV needs an op that sets fc, fdc or
// fov, or a stale value from an earlier instruction is stored.
constexpr uint8_t ALL = F18_N | F18_OV | F18_Z | F18_DC | F18_C;
constexpr uint8_t NZ = F18_N | F18_Z;
constexpr uint8_t NZC = F18_N | F18_Z | F18_C;
using C = Core18;
// Without captures, each lambda converts to the plain function pointer Op18, so its working state
// has to live in the core. In the sub calls, a carry-in of 1 means no borrow: sub(F, W, 1) is F +
// ~W + 1, and C comes out as 1 when F >= W.
#define OP [](C & c, uint8_t F) -> uint8_t
// Just for rows whose handler doesn't call d.op; the handlers that do call it don't test for null.
#define NOOP nullptr
#define ST(bit) ((c.ram[Core18::STATUS] & (bit)) != 0)

// clang-format off
const Row18 kTable18[] = {
  // mask    match    mnemonic    layout        handler           operation                                                   flags cyc words
  {0xFFFF, 0x0000, "nop",     Fmt18::None,  nop,              NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x0003, "sleep",   Fmt18::None,  sleep,            NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x0004, "clrwdt",  Fmt18::None,  nop,              NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x0005, "push",    Fmt18::None,  pushInsn,         NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x0006, "pop",     Fmt18::None,  popInsn,          NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x0007, "daw",     Fmt18::None,  daw,              NOOP,                                                       F18_C, 1, 1},
  {0xFFFC, 0x0008, "tblrd",   Fmt18::Tbl,   tblrd,            NOOP,                                                       0,    2, 1},
  {0xFFFC, 0x000C, "tblwt",   Fmt18::Tbl,   tblwt,            NOOP,                                                       0,    2, 1},
  {0xFFFE, 0x0010, "retfie",  Fmt18::S,     retfie,           NOOP,                                                       0,    2, 1},
  {0xFFFE, 0x0012, "return",  Fmt18::S,     ret,              NOOP,                                                       0,    2, 1},
  {0xFFFF, 0x00E0, "trap",    Fmt18::None,  trapInsn,         NOOP,                                                       0,    1, 1},
  {0xFFFF, 0x00FF, "reset",   Fmt18::None,  softReset,        NOOP,                                                       0,    1, 1},
  {0xFFF0, 0x0100, "movlb",   Fmt18::Movlb, movlb,            NOOP,                                                       0,    1, 1},
  {0xFE00, 0x0200, "mulwf",   Fmt18::FA,    mulwf,            NOOP,                                                       0,    1, 1},
  {0xFC00, 0x0400, "decf",    Fmt18::FDA,   fileOp,           OP { return c.sub(F, 1, 1); },                              ALL,  1, 1},
  {0xFF00, 0x0800, "sublw",   Fmt18::K,     literal,          OP { return c.sub(F, c.W, 1); },                            ALL,  1, 1},
  {0xFF00, 0x0900, "iorlw",   Fmt18::K,     literal,          OP { return c.W | F; },                                     NZ,   1, 1},
  {0xFF00, 0x0A00, "xorlw",   Fmt18::K,     literal,          OP { return c.W ^ F; },                                     NZ,   1, 1},
  {0xFF00, 0x0B00, "andlw",   Fmt18::K,     literal,          OP { return c.W & F; },                                     NZ,   1, 1},
  {0xFF00, 0x0C00, "retlw",   Fmt18::K,     retlw,            NOOP,                                                       0,    2, 1},
  {0xFF00, 0x0D00, "mullw",   Fmt18::K,     mullw,            NOOP,                                                       0,    1, 1},
  {0xFF00, 0x0E00, "movlw",   Fmt18::K,     movlw,            NOOP,                                                       0,    1, 1},
  {0xFF00, 0x0F00, "addlw",   Fmt18::K,     literal,          OP { return c.add(c.W, F, 0); },                            ALL,  1, 1},
  {0xFC00, 0x1000, "iorwf",   Fmt18::FDA,   fileOp,           OP { return c.W | F; },                                     NZ,   1, 1},
  {0xFC00, 0x1400, "andwf",   Fmt18::FDA,   fileOp,           OP { return c.W & F; },                                     NZ,   1, 1},
  {0xFC00, 0x1800, "xorwf",   Fmt18::FDA,   fileOp,           OP { return c.W ^ F; },                                     NZ,   1, 1},
  {0xFC00, 0x1C00, "comf",    Fmt18::FDA,   fileOp,           OP { (void)c; return static_cast<uint8_t>(~F); },           NZ,   1, 1},
  {0xFC00, 0x2000, "addwfc",  Fmt18::FDA,   fileOp,           OP { return c.add(c.W, F, c.carry()); },                    ALL,  1, 1},
  {0xFC00, 0x2400, "addwf",   Fmt18::FDA,   fileOp,           OP { return c.add(c.W, F, 0); },                            ALL,  1, 1},
  {0xFC00, 0x2800, "incf",    Fmt18::FDA,   fileOp,           OP { return c.add(F, 1, 0); },                              ALL,  1, 1},
  {0xFC00, 0x2C00, "decfsz",  Fmt18::FDA,   fileSkip<true>,   OP { (void)c; return static_cast<uint8_t>(F - 1); },        0,    1, 1},
  {0xFC00, 0x3000, "rrcf",    Fmt18::FDA,   fileOp,           OP { uint8_t r = static_cast<uint8_t>(F >> 1 | c.carry() << 7); c.fc = F & 1; return r; }, NZC, 1, 1},
  {0xFC00, 0x3400, "rlcf",    Fmt18::FDA,   fileOp,           OP { uint8_t r = static_cast<uint8_t>(F << 1 | c.carry()); c.fc = F >> 7; return r; },     NZC, 1, 1},
  {0xFC00, 0x3800, "swapf",   Fmt18::FDA,   fileOp,           OP { (void)c; return static_cast<uint8_t>(F << 4 | F >> 4); }, 0,  1, 1},
  {0xFC00, 0x3C00, "incfsz",  Fmt18::FDA,   fileSkip<true>,   OP { (void)c; return static_cast<uint8_t>(F + 1); },        0,    1, 1},
  {0xFC00, 0x4000, "rrncf",   Fmt18::FDA,   fileOp,           OP { (void)c; return static_cast<uint8_t>(F >> 1 | F << 7); }, NZ, 1, 1},
  {0xFC00, 0x4400, "rlncf",   Fmt18::FDA,   fileOp,           OP { (void)c; return static_cast<uint8_t>(F << 1 | F >> 7); }, NZ, 1, 1},
  {0xFC00, 0x4800, "infsnz",  Fmt18::FDA,   fileSkip<false>,  OP { (void)c; return static_cast<uint8_t>(F + 1); },        0,    1, 1},
  {0xFC00, 0x4C00, "dcfsnz",  Fmt18::FDA,   fileSkip<false>,  OP { (void)c; return static_cast<uint8_t>(F - 1); },        0,    1, 1},
  {0xFC00, 0x5000, "movf",    Fmt18::FDA,   fileOp,           OP { (void)c; return F; },                                  NZ,   1, 1},
  {0xFC00, 0x5400, "subfwb",  Fmt18::FDA,   fileOp,           OP { return c.sub(c.W, F, c.carry()); },                    ALL,  1, 1},
  {0xFC00, 0x5800, "subwfb",  Fmt18::FDA,   fileOp,           OP { return c.sub(F, c.W, c.carry()); },                    ALL,  1, 1},
  {0xFC00, 0x5C00, "subwf",   Fmt18::FDA,   fileOp,           OP { return c.sub(F, c.W, 1); },                            ALL,  1, 1},
  {0xFE00, 0x6000, "cpfslt",  Fmt18::FA,    compareSkip,      OP { return F < c.W; },                                     0,    1, 1},
  {0xFE00, 0x6200, "cpfseq",  Fmt18::FA,    compareSkip,      OP { return F == c.W; },                                    0,    1, 1},
  {0xFE00, 0x6400, "cpfsgt",  Fmt18::FA,    compareSkip,      OP { return F > c.W; },                                     0,    1, 1},
  {0xFE00, 0x6600, "tstfsz",  Fmt18::FA,    compareSkip,      OP { (void)c; return F == 0; },                             0,    1, 1},
  {0xFE00, 0x6800, "setf",    Fmt18::FA,    store,            OP { (void)c; (void)F; return 0xFF; },                      0,    1, 1},
  {0xFE00, 0x6A00, "clrf",    Fmt18::FA,    store,            OP { (void)c; (void)F; return 0; },                         F18_Z, 1, 1},
  {0xFE00, 0x6C00, "negf",    Fmt18::FA,    negf,             OP { return c.sub(0, F, 1); },                              ALL,  1, 1},
  {0xFE00, 0x6E00, "movwf",   Fmt18::FA,    store,            OP { (void)F; return c.W; },                                0,    1, 1},
  {0xF000, 0x7000, "btg",     Fmt18::FBA,   btg,              NOOP,                                                       0,    1, 1},
  {0xF000, 0x8000, "bsf",     Fmt18::FBA,   bsf,              NOOP,                                                       0,    1, 1},
  {0xF000, 0x9000, "bcf",     Fmt18::FBA,   bcf,              NOOP,                                                       0,    1, 1},
  {0xF000, 0xA000, "btfss",   Fmt18::FBA,   btfss,            NOOP,                                                       0,    1, 1},
  {0xF000, 0xB000, "btfsc",   Fmt18::FBA,   btfsc,            NOOP,                                                       0,    1, 1},
  {0xF000, 0xC000, "movff",   Fmt18::Movff, movff,            NOOP,                                                       0,    2, 2},
  {0xF800, 0xD000, "bra",     Fmt18::N11,   bra,              NOOP,                                                       0,    2, 1},
  {0xF800, 0xD800, "rcall",   Fmt18::N11,   rcall,            NOOP,                                                       0,    2, 1},
  {0xFF00, 0xE000, "bz",      Fmt18::N8,    condBranch,       OP { (void)F; return ST(F18_Z); },                          0,    1, 1},
  {0xFF00, 0xE100, "bnz",     Fmt18::N8,    condBranch,       OP { (void)F; return !ST(F18_Z); },                         0,    1, 1},
  {0xFF00, 0xE200, "bc",      Fmt18::N8,    condBranch,       OP { (void)F; return ST(F18_C); },                          0,    1, 1},
  {0xFF00, 0xE300, "bnc",     Fmt18::N8,    condBranch,       OP { (void)F; return !ST(F18_C); },                         0,    1, 1},
  {0xFF00, 0xE400, "bov",     Fmt18::N8,    condBranch,       OP { (void)F; return ST(F18_OV); },                         0,    1, 1},
  {0xFF00, 0xE500, "bnov",    Fmt18::N8,    condBranch,       OP { (void)F; return !ST(F18_OV); },                        0,    1, 1},
  {0xFF00, 0xE600, "bn",      Fmt18::N8,    condBranch,       OP { (void)F; return ST(F18_N); },                          0,    1, 1},
  {0xFF00, 0xE700, "bnn",     Fmt18::N8,    condBranch,       OP { (void)F; return !ST(F18_N); },                         0,    1, 1},
  {0xFE00, 0xEC00, "call",    Fmt18::Call,  callK,            NOOP,                                                       0,    2, 2},
  {0xFFC0, 0xEE00, "lfsr",    Fmt18::Lfsr,  lfsr,             NOOP,                                                       0,    2, 2},
  {0xFF00, 0xEF00, "goto",    Fmt18::Goto,  gotoK,            NOOP,                                                       0,    2, 2},
  {0xF000, 0xF000, "nop",     Fmt18::None,  nop,              NOOP,                                                       0,    1, 1},
};
// clang-format on
#undef OP
#undef NOOP
#undef ST

}  // namespace

// The position of a row matters: decode() stores it in Dec18::row, and disassemble() looks the
// name and layout up by it.
const Row18 *Core18::table(size_t &count) {
  count = sizeof kTable18 / sizeof kTable18[0];
  return kTable18;
}

Core18::Core18(const Device &d, const Options &o) : Machine(d, o) {
  // Rounding up to a power of two lets a single AND wrap the PC. A device of 24576 words gets
  // 32768, and pcMask_ becomes 0xFFFF in bytes.
  uint32_t words = 1;
  while (words < dev.romWords) words <<= 1;
  pcMask_ = (words << 1) - 1;
  rom.assign(words, 0xFFFF);
  // Tracked apart from the contents, since a program may itself contain the word 0xFFFF.
  programmed.assign(words, 0);
}

// Turns the word at a word index into the handler, operands and costs that step() uses. It reads
// the following word too, so rom must be completely filled first.
Dec18 Core18::decode(uint32_t index) const {
  Dec18 d{};
  uint16_t w = rom[index];
  d.word = w;
  // 0xFFFF marks a word without a row; disassemble() tests for it. The length of 1 lets skipNext()
  // step over such a word.
  d.row = 0xFFFF;
  d.cycles = 1;
  d.words = 1;
  if (!programmed[index]) {
    d.exec = unprogrammed;
    return d;
  }
  // The last word has no successor, so an erased value stands in for it.
  uint16_t w2 = index + 1 < rom.size() ? rom[index + 1] : 0xFFFF;
  size_t n;
  const Row18 *t = table(n);
  for (size_t i = 0; i < n; ++i) {
    const Row18 &r = t[i];
    if ((w & r.mask) != r.match) continue;
    d.exec = r.exec;
    d.op = r.op;
    d.flags = r.flags;
    d.cycles = r.cycles;
    d.words = r.words;
    d.row = static_cast<uint16_t>(i);
    uint16_t f = w & 0xFF;
    // The common fields are extracted whatever the layout, and they overlap: bit 9 is both d and
    // the low bit of b. Handlers use the ones their layout gives meaning to; the switch replaces
    // those that sit elsewhere. For 0x8A05 (bsf), b is 5, a is 0 and the file field is 0x05.
    d.a = static_cast<uint8_t>(w >> 8 & 1);
    d.d = static_cast<uint8_t>(w >> 9 & 1);
    d.b = static_cast<uint8_t>(w >> 9 & 7);
    // With a = 0 the address is final: a field below accessSplit stays in low RAM, the rest goes
    // to the 0xF00 page. For a split of 0x60, 0x20 stays 0x020 and 0xD8 becomes 0xFD8. With a = 1
    // just the offset is kept, since BSR is known at run time and addr() adds it.
    d.f = d.a ? f : static_cast<uint16_t>(f < dev.accessSplit ? f : 0xF00 | f);
    switch (r.fmt) {
      case Fmt18::K: d.k = w & 0xFF; break;
      case Fmt18::Movlb: d.k = w & 0x0F; break;
      case Fmt18::N8: d.k = w & 0xFF; break;
      case Fmt18::N11: d.k = w & 0x7FF; break;
      case Fmt18::S: d.b = w & 1; break;
      case Fmt18::Tbl: d.b = w & 3; break;
      case Fmt18::Call:
        d.b = w >> 8 & 1;
        // The low 8 bits come from the first word and the upper 12 from the second: 0xEC34 0xF012
        // gives k = 0x01234, which callK doubles to byte address 0x02468.
        d.k = (w & 0xFFu) | (w2 & 0xFFFu) << 8;
        break;
      case Fmt18::Goto: d.k = (w & 0xFFu) | (w2 & 0xFFFu) << 8; break;
      case Fmt18::Lfsr:
        d.b = w >> 4 & 3;
        // The high four bits of the address come from the first word: 0xEE12 0xF034 loads FSR1
        // with 0x234.
        d.k = (w & 0xFu) << 8 | (w2 & 0xFF);
        break;
      case Fmt18::Movff:
        // Both movff addresses are full 12-bit ones, so the access-bank mapping made above is
        // replaced.
        d.f = w & 0xFFF;
        d.k = w2 & 0xFFF;
        break;
      default: break;
    }
    return d;
  }
  d.exec = undefined;
  return d;
}

// Addresses are word indexes; those beyond rom are ignored and the later of two duplicates wins.
// Words from an earlier load stay in place where the new list doesn't cover them.
void Core18::load(const std::vector<std::pair<uint32_t, uint16_t>> &words) {
  for (const auto &[addr, w] : words) {
    if (addr >= rom.size()) continue;
    rom[addr] = w;
    programmed[addr] = 1;
  }
  dec_.resize(rom.size());
  // Decoding waits until the whole list is stored, because a two-word instruction takes part of
  // its operand from the next word, which may come later in the list.
  for (uint32_t i = 0; i < rom.size(); ++i) dec_[i] = decode(i);
  reset();
}

void Core18::reset() {
  // The size covers the data addresses 0x000 to 0xFFF plus NULL_BYTE at 0x1000. The special kinds
  // are assigned after this call.
  initData(0x1001);
  res = Result{};
  stack.clear();
  W = kPoison;
  pc = 0;
  kind[STATUS] = K_STATUS;
  kind[BSR] = K_BSR;
  kind[WREG] = K_WREG;
  kind[FSR0H] = kind[FSR1H] = kind[FSR2H] = K_FSRH;
  kind[PCL] = K_PCL;
  kind[STKPTR] = K_STKPTR;
  kind[TOSL] = kind[TOSH] = kind[TOSU] = K_TOS;
  kind[NULL_BYTE] = K_NULL;
  static const uint32_t bases[3] = {0xFEF, 0xFE7, 0xFDF};  // INDFn; POSTINCn etc. below it
  // Modes run downward from INDFn: for FSR0, 0xFEF is INDF0, 0xFEE POSTINC0, 0xFED POSTDEC0, 0xFEC
  // PREINC0 and 0xFEB PLUSW0.
  for (uint32_t n = 0; n < 3; ++n)
    for (uint32_t m = 0; m < 5; ++m) kind[bases[n] - m] = static_cast<uint8_t>(K_VIRT + 5 * n + m);
  ram[STATUS] = 0;
  // bsrBase must follow the BSR byte that the data memory now holds, or the first banked access
  // would use the bank of the previous run.
  updateBank();
  armInterrupts();
}

// n must be 0 to 2. The high register sits one address above the low one, and just its lower four
// bits count.
uint32_t Core18::fsr(uint32_t n) const {
  static const uint32_t lo[3] = {FSR0L, FSR1L, FSR2L};
  return ram[lo[n]] | (ram[lo[n] + 1] & 0xFu) << 8;
}

void Core18::setFsr(uint32_t n, uint32_t v) {
  static const uint32_t lo[3] = {FSR0L, FSR1L, FSR2L};
  ram[lo[n]] = static_cast<uint8_t>(v);
  ram[lo[n] + 1] = static_cast<uint8_t>(v >> 8 & 0xF);
}

// Has a side effect, so call it exactly once per operand, even if the access is a read followed by
// a write. An ordinary address comes back unchanged.
uint32_t Core18::resolve(uint32_t a) {
  uint8_t k = kind[a];
  if (k < K_VIRT || k >= K_VIRT_END) return a;
  uint32_t n = (k - K_VIRT) / 5, mode = (k - K_VIRT) % 5;
  uint32_t p = fsr(n), target = p;
  switch (mode) {
    case 1: setFsr(n, (p + 1) & 0xFFF); break;  // POSTINC
    case 2: setFsr(n, (p - 1) & 0xFFF); break;  // POSTDEC
    case 3:                                     // PREINC
      target = (p + 1) & 0xFFF;
      setFsr(n, target);
      break;
    // W is a signed offset here and the FSR stays put: FSR = 0x100 with W = 0xFF reaches 0x0FF.
    case 4: target = (p + static_cast<uint32_t>(static_cast<int8_t>(W))) & 0xFFF; break;  // PLUSW
    default: break;
  }
  uint8_t tk = kind[target];
  // An FSR that points at another virtual register isn't followed a second time. The access goes
  // to NULL_BYTE, which reads as 0 and discards writes; any FSR move made above remains.
  return tk >= K_VIRT && tk < K_VIRT_END ? NULL_BYTE : target;
}

uint8_t Core18::pmByte(uint32_t address) {
  uint32_t w = address >> 1;
  // The limit is the device's real size, not rom.size(), which may have been rounded up.
  if (w >= dev.romWords) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "table read of 0x%06X outside program memory", address);
    fail18(*this, buf);
    return 0;
  }
  // The even address holds the low byte: for a word 0x1234 at index 8, address 0x10 gives 0x34 and
  // 0x11 gives 0x12.
  return static_cast<uint8_t>((address & 1) ? rom[w] >> 8 : rom[w]);
}

void Core18::fastSave() {
  ws = W;
  statuss = ram[STATUS];
  bsrs = ram[BSR];
}

void Core18::fastRestore() {
  W = ws;
  // Stored directly, not through writeAt(), so the saved flags return exactly. BSR is restored the
  // same way and therefore needs the updateBank() below.
  ram[STATUS] = statuss;
  ram[BSR] = bsrs;
  updateBank();
}

void Core18::skipNext() {
  // nextPc already points past the skipping instruction. The decoded length is needed so that a
  // two-word instruction is skipped whole: a skip at 0x100 over a call goes from 0x102 to 0x106
  // and costs two extra cycles.
  uint32_t words = dec_[(nextPc & pcMask_) >> 1].words;
  nextPc = (nextPc + 2 * words) & pcMask_;
  extra += words;
}

void Core18::branch(uint32_t n, uint32_t bits) {
  int32_t off = static_cast<int32_t>(n);
  // Sign extension by subtracting 2^bits: with 8 bits, 0xFF becomes -1, and PC + 2 - 2 is a branch
  // to itself.
  if (n & (1u << (bits - 1))) off -= static_cast<int32_t>(1u << bits);
  nextPc = static_cast<uint32_t>(static_cast<int32_t>(pc) + 2 + 2 * off) & pcMask_;
}

// Handles the registers whose value isn't simply the byte in ram. W and the stack top live outside
// ram, so peek() at WREG or TOSL doesn't show them.
uint8_t Core18::readSlow(uint32_t a, uint8_t k) {
  switch (k) {
    case KIND_UNWRITTEN: uninitRead(pc, a); return ram[a];
    case K_WREG: return W;
    case K_PCL:
      // Reading PCL also copies the upper bits of PC + 2 into the latches, so this read changes
      // state; fileOp checks the latches beforehand for that reason.
      ram[PCLATH] = static_cast<uint8_t>((pc + 2) >> 8);
      ram[PCLATU] = static_cast<uint8_t>((pc + 2) >> 16 & 0x1F);
      return static_cast<uint8_t>(pc + 2);
    case K_STKPTR: return static_cast<uint8_t>(stack.size() & 0x1F);
    case K_TOS: {
      if (stack.empty()) return 0;
      // TOSL, TOSH and TOSU are consecutive, giving shifts of 0, 8 and 16.
      uint32_t shift = 8 * (a - TOSL);
      return static_cast<uint8_t>(stack.back() >> shift);
    }
    case K_NULL: return 0;
    default: return ram[a];
  }
}

void Core18::writeSlow(uint32_t a, uint8_t k, uint8_t v, uint8_t flags) {
  switch (k) {
    case KIND_UNWRITTEN:
      ram[a] = v;
      // From the first write on, the byte takes the inline path in readAt and writeAt.
      kind[a] = KIND_PLAIN;
      return;
    case KIND_IO_OUT:
    case KIND_IO_EXIT:
      ram[a] = v;
      ioWrite(k, v);
      return;
    case K_STATUS: {
      // A nonzero flags mask protects all five STATUS bits from the data, even if the instruction
      // lists fewer. clrf on a STATUS of 0x11 leaves 0x11 here, and setFlags then makes it 0x15.
      // With flags 0, as for movwf, the data goes in whole, cut to five bits.
      uint8_t keep = flags ? ALL : 0;
      ram[a] = static_cast<uint8_t>(((ram[a] & keep) | (v & ~keep)) & 0x1F);
      return;
    }
    case K_BSR:
      ram[a] = v & 0x0F;
      updateBank();
      return;
    case K_WREG: W = v; return;
    case K_FSRH: ram[a] = v & 0x0F; return;
    case K_PCL:
      ram[a] = v;
      // A write to PCL is a jump: the latches supply the upper bits and bit 0 is dropped. PCLATH =
      // 0x12, PCLATU = 0 and a value of 0x35 go to 0x001234, at the cost of one more cycle.
      nextPc = ((ram[PCLATU] & 0x1Fu) << 16 | ram[PCLATH] << 8 | (v & 0xFEu)) & pcMask_;
      ++extra;
      return;
    case K_STKPTR: fail18(*this, "write to STKPTR (not simulated)"); return;
    case K_TOS: {
      if (stack.empty()) {
        fail18(*this, "write to the top of an empty stack");
        return;
      }
      uint32_t shift = 8 * (a - TOSL);
      // Replaces one byte of the return address: with 0x001234 on top, writing 0x56 to TOSH leaves
      // 0x005634.
      stack.back() = (stack.back() & ~(0xFFu << shift)) | static_cast<uint32_t>(v) << shift;
      return;
    }
    case K_NULL: return;
    default: ram[a] = v; return;
  }
}

void Core18::interrupt() {
  // Returning early leaves the request in place, so step() tries again before the next
  // instruction.
  if (!(ram[INTCON] & 0x80)) return;  // pending until GIE is set
  takeNextInterrupt();
  // Runs between instructions, so the address to return to is pc itself, the instruction not yet
  // executed. For the same reason pc is set directly below, not nextPc.
  push(pc, pc);
  fastSave();
  // Clearing the enable bit holds off further interrupts until retfie or the program sets it
  // again.
  ram[INTCON] &= 0x7F;
  pc = 8;
  res.cycles += 2;
}

// Reads the decoded entries, so load() must have run first.
std::string Core18::disassemble(uint32_t address) const {
  const Dec18 &d = dec_[(address & pcMask_) >> 1];
  char buf[64];
  if (d.row == 0xFFFF) {
    std::snprintf(buf, sizeof buf, "%s 0x%04X", programmed[(address & pcMask_) >> 1] ? "undefined" : "erased", d.word);
    return buf;
  }
  size_t n;
  const Row18 &r = table(n)[d.row];
  // The same arithmetic as branch(), but relative to the address asked for, which need not be the
  // current pc.
  auto rel = [&](uint32_t bits) {
    int32_t off = static_cast<int32_t>(d.k);
    if (d.k & (1u << (bits - 1))) off -= static_cast<int32_t>(1u << bits);
    return static_cast<uint32_t>(static_cast<int32_t>(address) + 2 + 2 * off) & pcMask_;
  };
  static const char *const tbl[] = {"*", "*+", "*-", "+*"};
  switch (r.fmt) {
    case Fmt18::None: std::snprintf(buf, sizeof buf, "%s", r.name); break;
    // Masking f to eight bits takes off the 0xF00 page that decode() may have added, so the
    // operand prints as encoded.
    case Fmt18::FDA: std::snprintf(buf, sizeof buf, "%s 0x%02X,%c,%u", r.name, d.f & 0xFF, d.d ? 'f' : 'w', d.a); break;
    case Fmt18::FA: std::snprintf(buf, sizeof buf, "%s 0x%02X,%u", r.name, d.f & 0xFF, d.a); break;
    case Fmt18::FBA: std::snprintf(buf, sizeof buf, "%s 0x%02X,%u,%u", r.name, d.f & 0xFF, d.b, d.a); break;
    case Fmt18::N8: std::snprintf(buf, sizeof buf, "%s 0x%06X", r.name, rel(8)); break;
    case Fmt18::N11: std::snprintf(buf, sizeof buf, "%s 0x%06X", r.name, rel(11)); break;
    case Fmt18::Call: std::snprintf(buf, sizeof buf, "%s 0x%06X,%u", r.name, d.k << 1, d.b); break;
    case Fmt18::Goto: std::snprintf(buf, sizeof buf, "%s 0x%06X", r.name, d.k << 1); break;
    case Fmt18::Lfsr: std::snprintf(buf, sizeof buf, "%s %u,0x%03X", r.name, d.b, d.k); break;
    case Fmt18::Movff: std::snprintf(buf, sizeof buf, "%s 0x%03X,0x%03X", r.name, d.f, d.k); break;
    case Fmt18::S: std::snprintf(buf, sizeof buf, "%s %u", r.name, d.b); break;
    case Fmt18::Tbl: std::snprintf(buf, sizeof buf, "%s%s", r.name, tbl[d.b]); break;
    default: std::snprintf(buf, sizeof buf, "%s 0x%02X", r.name, d.k); break;
  }
  return buf;
}

uint32_t Core18::step() {
  // Interrupts are taken before the fetch, so this same call goes on to execute the first
  // instruction at the vector.
  if (res.cycles >= nextInterrupt_) interrupt();
  if (stopped()) return 0;
  if (opt.trace)
    std::fprintf(opt.err, "%10" PRIu64 "  PC=%06X W=%02X STATUS=%02X  %04X  %s\n", res.cycles, pc, W, ram[STATUS],
                 rom[pc >> 1], disassemble(pc).c_str());
  const Dec18 &d = dec_[pc >> 1];
  // Set before the handler runs: jumps overwrite nextPc, skips advance it, and the rest leave it.
  // extra must start from 0, since handlers add to it.
  nextPc = (pc + 2 * d.words) & pcMask_;
  extra = 0;
  d.exec(*this, d);
  // A failed instruction adds no cycles and isn't counted; pc still points at it.
  if (res.stop == Stop::Fail) return 0;
  uint32_t cycles = d.cycles + extra;
  res.cycles += cycles;
  ++res.instructions;
  // A stop without failure, such as sleep, does count its cycles and the instruction, but pc stays
  // on it and is recorded in the result.
  if (stopped()) {
    res.pc = pc;
    return cycles;
  }
  pc = nextPc;
  return cycles;
}

const Result &Core18::run() { return runCore(*this, 6); }

}  // namespace vyksim
