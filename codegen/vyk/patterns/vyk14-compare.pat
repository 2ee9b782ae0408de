# Comparisons, conditions and truth values of the 12/14-bit set (VYK14 and
# VYK14E).  A condition of the goal cm_t is written where its parent names
# it (its operand template): it jumps to uNN1 when it holds and to uNN0
# when it does not, so conditions compose, and the chain cm_br makes one a
# branch of the base set.  Every exit of a condition leaves the bank that
# the last access to the left operand selected: each jump follows an
# access to it, so the labels the parent places agree with the tracker.
# - Against a constant, an operand read by its access kind: escapes 19
#   (equality) and 29 (order) write the byte-wise tests.
# - Otherwise byte by byte from memory or a temporary: equality gathers
#   the first difference at uNN5; order subtracts from the top byte down
#   and the first byte that differs leaves the carry at uNN3 (set: left >=
#   right).  Signed operands whose signs differ jump to uNN7, where the
#   carry is set from the left operand's sign alone.
# Q on the comparison gives "" for != and <, "n" for == and >=.

goal cm_t "a condition: jumps to uNN1 when it holds, to uNN0 when not"
goal cm_w "a truth value, 0 or 1, in W"
goal cm_bk "a constant with one bit set in the low byte, as its bit number"
goal cm_and1 "a byte and a one-bit mask: the byte and the bit number"

pattern cm_br  is br  match chain cm_t  result none  code "L"

# ---- against constants, by access kind -----------------------------------------------

pattern cm_kf  is kc  match FCONST  result none  opnd "VN"
pattern cm_eq_k  is cm_t  match '!='(cmpv, kc)  also '=='  result none  clobber wreg zflag cflag
  prio 1  opnd "E19N"
pattern cm_eq_kl  is cm_t  match '!='(kc, cmpv)  also '=='  result none  clobber wreg zflag cflag
  prio 1  opnd "E19N"
pattern cm_ord_k  is cm_t  match '<'(cmpv, kc)  also '>='  pred !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1  opnd "E29N"

# ---- byte by byte: memory or a temporary against memory, a temporary or a literal -----

# 1 byte
pattern cm_eq_vv_1  is cm_t  match '!='(wv, wv)  also '=='  pred L.ISBYTE  result none  clobber wreg zflag
  opnd "movf R,w\n" "xorwf L,w\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_1  is cm_t  match '!='(wv, imm)  also '=='  pred L.ISBYTE  result none  clobber wreg zflag
  opnd "movlw R\n" "xorwf L,w\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_1  is cm_t  match '<'(wv, wv)  also '>='  pred L.ISBYTE !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf R,w\n" "subwf L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_1  is cm_t  match '<'(wv, imm)  also '>='  pred L.ISBYTE !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw R\n" "subwf L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_1  is cm_t  match '<'(wv, wv)  also '>='  pred L.ISBYTE L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf R,w\n" "xorwf L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf R,w\n" "subwf L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_1  is cm_t  match '<'(wv, imm)  also '>='  pred L.ISBYTE L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw R\n" "xorwf L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw R\n" "subwf L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# 2 bytes
pattern cm_eq_vv_2  is cm_t  match '!='(wv, wv)  also '=='  pred L.OBJ_2_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/2R,w\n" "xorwf ~0/2L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/2R,w\n" "xorwf ~1/2L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_2  is cm_t  match '!='(wv, imm)  also '=='  pred L.OBJ_2_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/2R\n" "xorwf ~0/2L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/2R\n" "xorwf ~1/2L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_2  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~1/2R,w\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_2  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~1/2R\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_2  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~1/2R,w\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~1/2R,w\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_2  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~1/2R\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~1/2R\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# 3 bytes
pattern cm_eq_vv_3  is cm_t  match '!='(wv, wv)  also '=='  pred L.OBJ_3_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/3R,w\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/3R,w\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~2/3R,w\n" "xorwf ~2/3L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_3  is cm_t  match '!='(wv, imm)  also '=='  pred L.OBJ_3_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/3R\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/3R\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~2/3R\n" "xorwf ~2/3L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_3  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~2/3R,w\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~1/3R,w\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/3R,w\n" "subwf ~0/3L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_3  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~2/3R\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~1/3R\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/3R\n" "subwf ~0/3L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_3  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~2/3R,w\n" "xorwf ~2/3L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~2/3R,w\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~1/3R,w\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/3R,w\n" "subwf ~0/3L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~2/3L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_3  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~2/3R\n" "xorwf ~2/3L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~2/3R\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~1/3R\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/3R\n" "subwf ~0/3L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~2/3L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# 4 bytes
pattern cm_eq_vv_4  is cm_t  match '!='(wv, wv)  also '=='  pred L.OBJ_4_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/4R,w\n" "xorwf ~0/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/4R,w\n" "xorwf ~1/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~2/4R,w\n" "xorwf ~2/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~3/4R,w\n" "xorwf ~3/4L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_4  is cm_t  match '!='(wv, imm)  also '=='  pred L.OBJ_4_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/4R\n" "xorwf ~0/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/4R\n" "xorwf ~1/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~2/4R\n" "xorwf ~2/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~3/4R\n" "xorwf ~3/4L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_4  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~3/4R,w\n" "subwf ~3/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~2/4R,w\n" "subwf ~2/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~1/4R,w\n" "subwf ~1/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/4R,w\n" "subwf ~0/4L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_4  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~3/4R\n" "subwf ~3/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~2/4R\n" "subwf ~2/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~1/4R\n" "subwf ~1/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/4R\n" "subwf ~0/4L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_4  is cm_t  match '<'(wv, wv)  also '>='  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~3/4R,w\n" "xorwf ~3/4L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~3/4R,w\n" "subwf ~3/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~2/4R,w\n" "subwf ~2/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~1/4R,w\n" "subwf ~1/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/4R,w\n" "subwf ~0/4L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~3/4L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_4  is cm_t  match '<'(wv, imm)  also '>='  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~3/4R\n" "xorwf ~3/4L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~3/4R\n" "subwf ~3/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~2/4R\n" "subwf ~2/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~1/4R\n" "subwf ~1/4L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/4R\n" "subwf ~0/4L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~3/4L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# ---- a byte in W ---------------------------------------------------------------------

pattern cm_eq_wm  is cm_t  match '!='(w8, mem)  also '=='  lreg wreg  result none  clobber wreg zflag
  opnd "xorwf R,w\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_wk  is cm_t  match '!='(w8, imm)  also '=='  lreg wreg  result none  clobber wreg zflag
  opnd "xorlw R\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"

# ---- unsigned bytes in memory: a subtraction and the carry skip over the jump ----------

pattern cm_ord_b_mk  is skip  match '<'(mem, imm)  also '>='  pred L.ISBYTE !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2  code "movlw R\n" "subwf L,w"  opnd "skipQNc"
pattern cm_ord_b_mm  is skip  match '<'(mem, mem)  also '>='  pred L.ISBYTE !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2  code "movf R,w\n" "subwf L,w"  opnd "skipQNc"

# ---- one bit of a byte: a bit test over the jump -------------------------------------

pattern cm_bk_c  is cm_bk  match CONST  pred ONEBIT_IN_1ST  result none  opnd "TN"
pattern cm_and1_m  is cm_and1  match '&'(mem, cm_bk)  pred ISBYTE  result none  opnd "L,R"
pattern cm_bit_ne  is skip  match '!='(cm_and1, kzero)  result none  prio 2  opnd "btfsc L"
pattern cm_bit_eq  is skip  match '=='(cm_and1, kzero)  result none  prio 2  opnd "btfss L"

# ---- truth values --------------------------------------------------------------------

# The value of a comparison: 1 where it holds, 0 where not.
pattern cm_w_c  is cm_w  match '->'(cm_t, _)  use inW  clobber zflag cflag
  code "L\n" "\buNL1:\n" "movlw 1\n" "goto uNN5\n" "\buNL0:\n" "movlw 0\n" "\buNN5:"  opnd "XN"
pattern cm_w_b  is w8  match chain cm_w  pred ISBYTE  lreg wreg  result left  flags lsets lres
  opnd "L"
for N in 2 3 4
pattern cm_st_${N}  is code  match '='(mem, cm_w)  pred OBJ_${N}_BYTES  rreg wreg  result none
  clobber zflag  code "movwf ~0/${N}L\n" $[k in 1..N-1: "clrf ~${k}/${N}L\n"]
endfor
