# Code-selection patterns of the 12/14-bit line: the first set, for VYK14
# (mid-range) and VYK14E (enhanced mid-range) with the compiled stack.
# patgen turns this file into vyk14_patterns.{h,cpp}; the register,
# predicate and escape names come from vyk14.regs, vyk14.preds and
# vyk14.escapes beside it.
#
# Conventions of these templates:
# - A directly addressed operand selects its bank and strips the bank bits
#   itself (E40 before, E45 after the name), so instruction texts write a
#   bare L or R, or ~k/nL for byte k of n.
# - The instruction after a skip must not need a bank selection: guarded
#   instructions are literal ones, gotos or register-only.
# - Comparison escapes (E19, E29) read their operand through its access
#   kind, so it is always the goal cmpv, whose patterns are all chain rules
#   from the direct goal mem.
# - Labels of a pattern instance are "uNN0" (condition false) and "uNN1"
#   (condition true); code labels are "l" and the label number, after the
#   interrupt-level prefix of E18.
line vyk14

goal code @97 role code "a statement, value not needed"
goal w8 @98 "a byte in W"
goal cases @99 "a switch's case list, no code"
goal rewrite @370 role rewrite "a tree rewritten by pattern"
goal mem @114 role direct "an object addressed directly" domain ID
goal wtmp @113 "a value in a temporary"
goal imm "a literal: a constant or an address" domain CONST '&U'
goal kzero "the constant 0"
goal kone "the constant 1"
goal kc "a plain constant (the constant side of a comparison)"
goal lab "a code label number"
goal fn "a function called directly"
goal regw "the W register as a destination"
goal wv "a value read byte by byte: memory or a temporary"
goal cmpv "a compared operand, read by its access kind"
goal br "a comparison that jumps to uNN1 (true) or uNN0 (false)"
goal skip "a comparison whose operand template is a skip over the jump"

preset inW  need wreg  result x  flags xval

# ---- statements -------------------------------------------------------------------------

# A sequence covers its two statements.
pattern seq  is code  match ';'(code, code)  result none

# A switch on a byte in W; the operator piece of a switch writes the whole
# switch (its case list is read by the switch planner, not selected).
pattern switch_b  is code  match '[\'(w8, cases)  pred ISBYTE  result none
  clobber fsr0l fsr0h zflag cflag  code "ON"
pattern cases_pair  is cases  match ','(cases, cases)  result none
pattern cases_item  is cases  match '$'(_, _)  result none
pattern cases_dflt  is cases  match CONST  result none

# ---- leaves -----------------------------------------------------------------------------

pattern id_mem  is mem  match ID  pred DIRECT_ADDR  result none  opnd "E40N(SN)E45N"
pattern k_imm   is imm  match CONST  result none  opnd "VN"
pattern k_zero  is kzero  match CONST  range 0..0  result none  opnd "VN"
pattern k_one   is kone  match CONST  range 1..1  result none  opnd "VN"
pattern k_c     is kc  match CONST  result none  opnd "VN"
pattern k_lab   is lab  match CONST  result none  opnd "SN"
pattern a_imm   is imm  match '&U'(=id_mem)  result none  opnd ["low(SL)", "high(SL)"]
pattern fn_id   is fn  match ID  pred ISFTN  result none  opnd "SN"
pattern reg_w   is regw  match REG  pred HASWREG  result own  flags ownval

# ---- values into W ----------------------------------------------------------------------

pattern w_mem  is w8  match chain mem  pred ISBYTE  use inW  clobber zflag
  code "movf L,w"  opnd "XN"
pattern w_imm  is w8  match chain imm  pred ISBYTE  use inW  code "movlw L"  opnd "XN"

# Byte additions and subtractions; the result is in W.
pattern add_b_mm  is w8  match '+'(mem, mem)  pred ISBYTE  use inW  clobber zflag cflag
  code "movf L,w\n" "addwf R,w"  opnd "XN"
pattern add_b_wm  is w8  match '+'(w8, mem)  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag cflag  code "addwf R,w"
pattern add_b_mw  is w8  match '+'(mem, w8)  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  code "addwf L,w"
pattern add_b_wk  is w8  match '+'(w8, imm)  when VYK14  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag cflag  code "addlw R"
pattern sub_b_mw  is w8  match '-'(mem, w8)  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  code "subwf L,w"
pattern sub_b_mm  is w8  match '-'(mem, mem)  pred ISBYTE  use inW  clobber zflag cflag
  code "movf R,w\n" "subwf L,w"  opnd "XN"
pattern sub_b_mk  is w8  match '-'(mem, imm)  pred ISBYTE  use inW  clobber zflag cflag
  code "movlw R\n" "subwf L,w"  opnd "XN"
pattern sub_b_kw  is w8  match '-'(imm, w8)  when VYK14  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  code "sublw L"
# and, or, exclusive or: the operator piece names the instruction.
pattern log_b_wm  is w8  match '&'(w8, mem)  also '|' '^'  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag  code "ONwf R,w"
pattern log_b_mw  is w8  match '&'(mem, w8)  also '|' '^'  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag  code "ONwf L,w"
pattern log_b_wk  is w8  match '&'(w8, imm)  also '|' '^'  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag  code "ONlw R"
pattern neg_b_w  is w8  match '-U'(w8)  when VYK14  pred ISBYTE  lreg wreg  result left  flags lsets lres
  clobber zflag cflag  code "sublw 0"
# The low byte of a wider integer.
pattern conv_b  is w8  match '->'(mem, _)  pred ISBYTE !LISFLOAT  use inW  clobber zflag
  code "movf L,w"  opnd "XN"
pattern com_b_w  is w8  match '~'(w8)  pred ISBYTE  lreg wreg  result left  flags lsets lres
  clobber zflag  code "xorlw 0ffh"

# ---- byte assignments -------------------------------------------------------------------

pattern st_b_w  is code  match '='(mem, w8)  also ':='  pred ISBYTE  rreg wreg  result none
  code "movwf L"
pattern st_b_zero  is code  match '='(mem, kzero)  pred ISBYTE  result none  clobber zflag
  prio 1  code "clrf L"

# ---- multi-byte assignments -------------------------------------------------------------

pattern wv_mem  is wv  match chain mem  result none  opnd "L"
pattern wv_tmp  is wv  match chain wtmp  result left  flags lsets lres  opnd "L"
pattern wtmp_mem  is wtmp  match chain mem  when VYK14E  pred WORD !REENT  need tmp  result x
  flags xval  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N"  opnd "XN"

for N in 2 3 4
pattern st_k_${N}  is code  match '='(mem, imm)  pred OBJ_${N}_BYTES  result none  clobber wreg
  code $[k in 0..N-1: "movlw ~${k}/${N}R\n" "movwf ~${k}/${N}L\n"]
pattern st_zero_${N}  is code  match '='(mem, kzero)  pred OBJ_${N}_BYTES  result none  clobber zflag
  prio 1  code $[k in 0..N-1: "clrf ~${k}/${N}L\n"]
pattern st_copy_${N}  is code  match '='(mem, wv)  also ':='  pred OBJ_${N}_BYTES  result none  clobber wreg zflag
  code $[k in 0..N-1: "movf ~${k}/${N}R,w\n" "movwf ~${k}/${N}L\n"]
endfor

# ---- word additions and subtractions into a temporary -----------------------------------

pattern add_w_mm_e  is wtmp  match '+'(mem, mem)  when VYK14E  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "addwfc ~1/2R,w\n" "movwf X1N"
  opnd "XN"
pattern add_w_mm  is wtmp  match '+'(mem, mem)  when VYKMID  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n"
       "addwf ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern sub_w_mm_e  is wtmp  match '-'(mem, mem)  when VYK14E  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "subwfb ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern sub_w_mm  is wtmp  match '-'(mem, mem)  when VYKMID  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "skipc\n" "addlw 1\n"
       "subwf ~1/2L,w\n" "movwf X1N"
  opnd "XN"

# Longer sums go on in the temporary of the left operand.
pattern add_w_tm_e  is wtmp  match '+'(wtmp, mem)  when VYK14E  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movf ~1/2R,w\n" "addwfc ~1/2L,f"  opnd "L"
pattern add_w_tm  is wtmp  match '+'(wtmp, mem)  when VYKMID  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "addwf ~1/2L,f"  opnd "L"
pattern sub_w_tm_e  is wtmp  match '-'(wtmp, mem)  when VYK14E  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movf ~1/2R,w\n" "subwfb ~1/2L,f"  opnd "L"
pattern sub_w_tm  is wtmp  match '-'(wtmp, mem)  when VYKMID  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movf ~1/2R,w\n" "skipc\n" "addlw 1\n" "subwf ~1/2L,f"  opnd "L"
# Words plus a literal.
pattern add_w_mk_e  is wtmp  match '+'(mem, imm)  when VYK14E  pred WORD  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movlw ~1/2R\n" "addwfc ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern add_w_mk  is wtmp  match '+'(mem, imm)  when VYKMID  pred WORD  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movlw ~1/2R\n" "skipnc\n" "addlw 1\n"
       "addwf ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern add_w_tk_e  is wtmp  match '+'(wtmp, imm)  when VYK14E  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "movlw ~1/2R\n" "addwfc ~1/2L,f"  opnd "L"
pattern add_w_tk  is wtmp  match '+'(wtmp, imm)  when VYKMID  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "movlw ~1/2R\n" "skipnc\n" "addlw 1\n" "addwf ~1/2L,f"  opnd "L"

# ---- additions and subtractions in place ------------------------------------------------

pattern inc_b_one  is code  match '=+'(mem, kone)  pred ISBYTE  result none  clobber zflag  prio 1
  code "incf L,f"
pattern dec_b_one  is code  match '=-'(mem, kone)  pred ISBYTE  result none  clobber zflag  prio 1
  code "decf L,f"
pattern addto_b_w  is code  match '=+'(mem, w8)  pred ISBYTE  rreg wreg  result none
  clobber zflag cflag  code "addwf L,f"
pattern subfrom_b_w  is code  match '=-'(mem, w8)  pred ISBYTE  rreg wreg  result none
  clobber zflag cflag  code "subwf L,f"
pattern logto_b_w  is code  match '=&'(mem, w8)  also '=|' '=^'  pred ISBYTE  rreg wreg  result none
  clobber zflag  code "ONwf L,f"
pattern incdec_b  is code  match '++'(mem, kone)  also '--'  pred ISBYTE  result none  clobber zflag
  code "ON L,f"

# Words by one: the skip guards literal loads only.
pattern inc_w_one  is code  match '=+'(mem, kone)  pred WORD  result none  clobber wreg zflag cflag
  prio 1  code "incf ~0/2L,f\n" "movlw 0\n" "skipnz\n" "movlw 1\n" "addwf ~1/2L,f"
pattern dec_w_one  is code  match '=-'(mem, kone)  pred WORD  result none  clobber wreg zflag cflag
  prio 1  code "movlw 1\n" "subwf ~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/2L,f"

pattern addto_w_e  is code  match '=+'(mem, mem)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movf ~1/2R,w\n" "addwfc ~1/2L,f"
pattern addto_w  is code  match '=+'(mem, mem)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "addwf ~1/2L,f"
pattern addto_wk_e  is code  match '=+'(mem, imm)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "movlw ~1/2R\n" "addwfc ~1/2L,f"
pattern addto_wk  is code  match '=+'(mem, imm)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "movlw ~1/2R\n" "skipnc\n" "addlw 1\n" "addwf ~1/2L,f"
pattern subfrom_w_e  is code  match '=-'(mem, mem)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movf ~1/2R,w\n" "subwfb ~1/2L,f"
pattern subfrom_w  is code  match '=-'(mem, mem)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movf ~1/2R,w\n" "skipc\n" "addlw 1\n" "subwf ~1/2L,f"
pattern addto_b_k  is code  match '=+'(mem, imm)  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movlw R\n" "addwf L,f"
pattern subfrom_b_k  is code  match '=-'(mem, imm)  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movlw R\n" "subwf L,f"

# ---- byte compare and branch ------------------------------------------------------------

pattern cmpv_mem  is cmpv  match chain mem  result left  opnd "L"
# Tests of equality and order against a constant: the escape writes the
# byte tests and jumps to uNN1 (true) or uNN0 (false).
pattern cmp_eq    is br  match '!='(cmpv, kc)  also '=='  result none  clobber wreg zflag cflag
  code "E19N"
pattern cmp_eq_l  is br  match '!='(kc, cmpv)  also '=='  result none  clobber wreg zflag cflag
  code "E19N"
pattern cmp_ord   is br  match '<'(cmpv, kc)  also '>='  result none  clobber wreg zflag cflag
  code "E29N"
pattern cbr  is code  match '$'(br, lab)  result none
  code "\buNL1:E300J00N\n" "E9Rgoto E18NlR\n" "\buNL0:E300J00N"
# W against memory: the operand template is the skip over the jump (Q
# gives "" for != and "n" for ==).  The target label's bank is selected
# before the skip.
pattern ne_w_mem  is skip  match '!='(w8, mem)  also '=='  lreg wreg  result none
  clobber wreg zflag  code "xorwf R,w"  opnd "skipQNz"
pattern ne_w_k  is skip  match '!='(w8, imm)  also '=='  lreg wreg  result none
  clobber wreg zflag  code "xorlw R"  opnd "skipQNz"
pattern ne_m_zero  is skip  match '!='(mem, kzero)  also '=='  pred L.ISBYTE  result none  clobber zflag  prio 1
  code "movf L,f"  opnd "skipQNz"
# Byte tests through a skip are shorter, so they are tried first.
pattern cbr_skip  is code  match '$'(skip, lab)  result none  prio 1  code "E9RL\n" "goto E18NlR"

# ---- labels and jumps -------------------------------------------------------------------

# A function's own label (the function writer has declared it global when
# it is), and the labels and jumps between basic blocks that the block
# writer generates.
pattern lab_fn  is code  match ':U'(fn)  result none  code "\bSL:"
pattern lab_k   is code  match ':U'(lab)  result none  code "\bE18NlL:"
pattern jmp_k   is code  match '$U'(lab)  result none  code "goto E18NlL"
# Inline assembly outside a function: the emitter writes its text.
pattern asm_top is code  match '[;'  result none

# ---- calls and returns ------------------------------------------------------------------

# Arguments are the CALLARGS vector's assignments, selected towards the
# code goal: a byte argument goes into W last, the others into the
# callee's parameter area by the assignments above.
pattern arg_w   is code  match '='(regw, w8)  rreg wreg  result right  flags rsets rres
pattern args    is code  match CALLARGS(_)  result none
pattern call_v  is code  match CALL(fn, code)  flags call  result none  code "E13Nfcall LE14NE42N"
pattern call_w  is w8  match CALL(fn, code)  pred RETV_IN_WREG  flags call  use inW
  code "E13Nfcall LE14NE42N"  opnd "XN"
# A wider result is left in the callee's parameter area, read from there
# byte by byte like memory.
goal cres "a call's result in the callee's parameter area"
pattern call_res  is cres  match CALL(fn, code)  pred !RETV_IN_WREG  flags call  result none
  code "E13Nfcall LE14NE42N"  opnd "E40N(?SN)E45N"
pattern wv_call  is wv  match chain cres  result none  opnd "L"
# A byte return value travels in W.
pattern ret_w   is code  match ')'(w8)  pred RETV_IN_WREG  lreg wreg  result none

# ---- rewrites into calls of the arithmetic helpers --------------------------------------

# Multiplication, division and remainder of bytes and words: ___bmul,
# ___wmul, ___lbdiv, ___awmod and so on, by size, class and operator.
pattern rw_mul  is rewrite  match '*'(_, _)  pred OBJ_LESSTHAN_3_BYTES !ISFLOAT
  opnd "-> ( ___WNON (2 , R L `W9N ]"
pattern rw_div  is rewrite  match '/'(_, _)  also '%'  pred OBJ_LESSTHAN_3_BYTES !ISFLOAT
  opnd "-> ( ___ANWNON (2 , R L `W9N ]"

# ---- objects reached through their address ----------------------------------------------

# The tree passes leave a member or element at offset 0 of a directly
# addressed object as an indirection of its address: it is that object.
goal dsym "the name of a directly addressed object"
goal dadr "the address of a directly addressed object, by its name"
pattern dsym_id  is dsym  match ID  pred DIRECT_ADDR  result none  opnd "SN"
pattern dadr_id  is dadr  match '&U'(dsym)  result none  opnd "L"
pattern ind_mem  is mem  match '*U'(dadr)  result none  opnd "E40N(L)E45N"
# An object at a constant address, such as a register reached through a
# cast of its address.
pattern abs_mem  is mem  match '*U'(kc)  result none  opnd "E40N(L)E45N"

# ---- widening ---------------------------------------------------------------------------

# A byte widened to a word: unsigned clears the high byte, signed copies
# bit 7 of the low byte into every bit of the high byte.
goal wub "an unsigned byte widened to a word"
goal wsb "a signed byte widened to a word"
pattern wub_mem  is wub  match '->'(mem, _)  pred WORD LUNSBYTE  result none  opnd "L"
pattern wsb_mem  is wsb  match '->'(mem, _)  pred WORD LSIGNBYTE  result none  opnd "L"
pattern st_w_ub  is code  match '='(mem, wub)  pred WORD  result none  prio 1  clobber wreg zflag
  code "movf R,w\n" "movwf ~0/2L\n" "clrf ~1/2L"
pattern st_w_sb  is code  match '='(mem, wsb)  pred WORD  result none  prio 1  clobber wreg zflag
  code "movf R,w\n" "movwf ~0/2L\n" "movlw 0\n" "btfsc ~0/2L,7\n" "movlw 0ffh\n" "movwf ~1/2L"
# A word widened to a long, the same way from its high byte.
goal wuw "an unsigned word widened to a long"
goal wsw "a signed word widened to a long"
pattern wuw_mem  is wuw  match '->'(mem, _)  pred OBJ_4_BYTES LUNSWORD  result none  opnd "L"
pattern wsw_mem  is wsw  match '->'(mem, _)  pred OBJ_4_BYTES LSIGNWORD  result none  opnd "L"
pattern st_l_uw  is code  match '='(mem, wuw)  pred OBJ_4_BYTES  result none  prio 1  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf ~0/4L\n" "movf ~1/2R,w\n" "movwf ~1/4L\n" "clrf ~2/4L\n" "clrf ~3/4L"
pattern st_l_sw  is code  match '='(mem, wsw)  pred OBJ_4_BYTES  result none  prio 1  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf ~0/4L\n" "movf ~1/2R,w\n" "movwf ~1/4L\n" "movlw 0\n" "btfsc ~1/4L,7\n"
       "movlw 0ffh\n" "movwf ~2/4L\n" "movwf ~3/4L"

# ---- word assignments as values ---------------------------------------------------------

# An assignment inside an assignment: its value is read back from the
# object it stored.
pattern wv_asg_k  is wv  match '='(mem, imm)  pred WORD  result none  clobber wreg
  code "movlw ~0/2R\n" "movwf ~0/2L\n" "movlw ~1/2R\n" "movwf ~1/2L"  opnd "L"
pattern wv_asg_v  is wv  match '='(mem, wv)  pred WORD  result none  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf ~0/2L\n" "movf ~1/2R,w\n" "movwf ~1/2L"  opnd "L"

# A word call result plus a word in memory, into a temporary.
pattern add_w_cm_e  is wtmp  match '+'(cres, mem)  when VYK14E  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "addwfc ~1/2R,w\n" "movwf X1N"
  opnd "XN"
pattern add_w_cm  is wtmp  match '+'(cres, mem)  when VYKMID  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "skipnc\n" "addlw 1\n"
       "addwf ~1/2R,w\n" "movwf X1N"
  opnd "XN"
include "vyk14-shifts.pat"

include "vyk14-arith.pat"

include "vyk14-pointers.pat"
include "vyk14-compare.pat"
include "vyk14-calls.pat"
include "vyk14-divfloat.pat"
include "vyk14-cond.pat"
include "vyk14-index.pat"
include "vyk14-callval.pat"

# ---- variable arguments and formatted print ----------------------------------------------

include "vyk14-stack.pat"

# ---- the baseline cores ----------------------------------------------------------------

include "vyk14-baseline.pat"
include "vyk14-basetab.pat"
include "vyk14-twoval.pat"
include "vyk14-reent.pat"
include "vyk14-libs.pat"
include "vyk14-place.pat"
include "vyk14-float.pat"
include "vyk14-base2.pat"
include "vyk14-prog.pat"

include "vyk14-wrong.pat"
include "vyk14-fmisc.pat"

include "vyk14-wreg.pat"
include "vyk14-eeprom.pat"
include "vyk14-speed.pat"
include "vyk14-sarg.pat"
