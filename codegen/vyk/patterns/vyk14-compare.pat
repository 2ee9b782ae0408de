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
goal cm_v "a compared value read byte by byte: memory, a temporary or a widened value"
goal cm_wx "a byte or word widened in a temporary"

pattern cm_br  is br  match chain cm_t  result none  code "L"

# ---- against constants, by access kind -----------------------------------------------

# On the enhanced core an object whose address FSR0 holds is compared
# through moviw; its temporary gathers the bytes' differences.
pattern cm_cmpv_at  is cmpv  match chain ind_at  when VYK14E  need tmp  result left  flags lsets lres
  opnd "L"
pattern cm_kf  is kc  match FCONST  result none  opnd "VN"
pattern cm_eq_k  is cm_t  match '!='(cmpv, kc)  also '=='  result none  clobber wreg zflag cflag
  prio 1  opnd "E19N"
pattern cm_eq_kl  is cm_t  match '!='(kc, cmpv)  also '=='  result none  clobber wreg zflag cflag
  prio 1  opnd "E19N"
pattern cm_ord_k  is cm_t  match '<'(cmpv, kc)  also '>='  pred !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1  opnd "E29N"

# ---- byte by byte: memory or a temporary against memory, a temporary or a literal -----

# 1 byte
pattern cm_eq_vv_1  is cm_t  match '!='(cm_v, cm_v)  also '=='  pred L.ISBYTE  result none  clobber wreg zflag
  opnd "movf R,w\n" "xorwf L,w\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_1  is cm_t  match '!='(cm_v, imm)  also '=='  pred L.ISBYTE  result none  clobber wreg zflag
  opnd "movlw R\n" "xorwf L,w\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_1  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.ISBYTE !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf R,w\n" "subwf L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_1  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.ISBYTE !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw R\n" "subwf L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_1  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.ISBYTE L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf R,w\n" "xorwf L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf R,w\n" "subwf L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_1  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.ISBYTE L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw R\n" "xorwf L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw R\n" "subwf L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# 2 bytes
pattern cm_eq_vv_2  is cm_t  match '!='(cm_v, cm_v)  also '=='  pred L.OBJ_2_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/2R,w\n" "xorwf ~0/2L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/2R,w\n" "xorwf ~1/2L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_2  is cm_t  match '!='(cm_v, imm)  also '=='  pred L.OBJ_2_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/2R\n" "xorwf ~0/2L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/2R\n" "xorwf ~1/2L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_2  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~1/2R,w\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_2  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~1/2R\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_2  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~1/2R,w\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~1/2R,w\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_2  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~1/2R\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~1/2R\n" "subwf ~1/2L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"

# 3 bytes
pattern cm_eq_vv_3  is cm_t  match '!='(cm_v, cm_v)  also '=='  pred L.OBJ_3_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/3R,w\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/3R,w\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~2/3R,w\n" "xorwf ~2/3L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_3  is cm_t  match '!='(cm_v, imm)  also '=='  pred L.OBJ_3_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/3R\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/3R\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~2/3R\n" "xorwf ~2/3L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_3  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movf ~2/3R,w\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~1/3R,w\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movf ~0/3R,w\n" "subwf ~0/3L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_3  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag
  opnd "movlw ~2/3R\n" "subwf ~2/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~1/3R\n" "subwf ~1/3L,w\n"
       "skipz\n" "goto uNN3\n"
       "movlw ~0/3R\n" "subwf ~0/3L,w\n"
       "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_3  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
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
pattern cm_sord_vk_3  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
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
pattern cm_eq_vv_4  is cm_t  match '!='(cm_v, cm_v)  also '=='  pred L.OBJ_4_BYTES  result none  clobber wreg zflag
  opnd "movf ~0/4R,w\n" "xorwf ~0/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/4R,w\n" "xorwf ~1/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~2/4R,w\n" "xorwf ~2/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~3/4R,w\n" "xorwf ~3/4L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_vk_4  is cm_t  match '!='(cm_v, imm)  also '=='  pred L.OBJ_4_BYTES  result none  clobber wreg zflag
  opnd "movlw ~0/4R\n" "xorwf ~0/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/4R\n" "xorwf ~1/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~2/4R\n" "xorwf ~2/4L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~3/4R\n" "xorwf ~3/4L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_4  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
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
pattern cm_ord_vk_4  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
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
pattern cm_sord_vv_4  is cm_t  match '<'(cm_v, cm_v)  also '>='  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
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
pattern cm_sord_vk_4  is cm_t  match '<'(cm_v, imm)  also '>='  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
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

# ---- the enhanced core: one subtraction with borrow from the low byte up ----------

pattern cm_ord_vv_e2  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "movf ~1/2R,w\n" "subwfb ~1/2L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_e2  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_2_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "movlw ~1/2R\n" "subwfb ~1/2L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_e2  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~1/2R,w\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~0/2R,w\n" "subwf ~0/2L,w\n"
       "movf ~1/2R,w\n" "subwfb ~1/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n" "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_e2  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_2_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~1/2R\n" "xorwf ~1/2L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~0/2R\n" "subwf ~0/2L,w\n"
       "movlw ~1/2R\n" "subwfb ~1/2L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~1/2L,7\n" "bcf status,0\n" "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_e3  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~0/3R,w\n" "subwf ~0/3L,w\n"
       "movf ~1/3R,w\n" "subwfb ~1/3L,w\n"
       "movf ~2/3R,w\n" "subwfb ~2/3L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_e3  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_3_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~0/3R\n" "subwf ~0/3L,w\n"
       "movlw ~1/3R\n" "subwfb ~1/3L,w\n"
       "movlw ~2/3R\n" "subwfb ~2/3L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_e3  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~2/3R,w\n" "xorwf ~2/3L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~0/3R,w\n" "subwf ~0/3L,w\n"
       "movf ~1/3R,w\n" "subwfb ~1/3L,w\n"
       "movf ~2/3R,w\n" "subwfb ~2/3L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~2/3L,7\n" "bcf status,0\n" "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_e3  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_3_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~2/3R\n" "xorwf ~2/3L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~0/3R\n" "subwf ~0/3L,w\n"
       "movlw ~1/3R\n" "subwfb ~1/3L,w\n"
       "movlw ~2/3R\n" "subwfb ~2/3L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~2/3L,7\n" "bcf status,0\n" "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vv_e4  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~0/4R,w\n" "subwf ~0/4L,w\n"
       "movf ~1/4R,w\n" "subwfb ~1/4L,w\n"
       "movf ~2/4R,w\n" "subwfb ~2/4L,w\n"
       "movf ~3/4R,w\n" "subwfb ~3/4L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ord_vk_e4  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_4_BYTES !L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~0/4R\n" "subwf ~0/4L,w\n"
       "movlw ~1/4R\n" "subwfb ~1/4L,w\n"
       "movlw ~2/4R\n" "subwfb ~2/4L,w\n"
       "movlw ~3/4R\n" "subwfb ~3/4L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vv_e4  is cm_t  match '<'(cm_v, cm_v)  also '>='  when VYK14E  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movf ~3/4R,w\n" "xorwf ~3/4L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movf ~0/4R,w\n" "subwf ~0/4L,w\n"
       "movf ~1/4R,w\n" "subwfb ~1/4L,w\n"
       "movf ~2/4R,w\n" "subwfb ~2/4L,w\n"
       "movf ~3/4R,w\n" "subwfb ~3/4L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~3/4L,7\n" "bcf status,0\n" "\buNN3:\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sord_vk_e4  is cm_t  match '<'(cm_v, imm)  also '>='  when VYK14E  pred L.OBJ_4_BYTES L.SIGNED !L.ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  opnd "movlw ~3/4R\n" "xorwf ~3/4L,w\n" "andlw 128\n" "skipz\n" "goto uNN7\n"
       "movlw ~0/4R\n" "subwf ~0/4L,w\n"
       "movlw ~1/4R\n" "subwfb ~1/4L,w\n"
       "movlw ~2/4R\n" "subwfb ~2/4L,w\n"
       "movlw ~3/4R\n" "subwfb ~3/4L,w\n"
       "goto uNN3\n" "\buNN7:\n" "bsf status,0\n" "btfsc ~3/4L,7\n" "bcf status,0\n" "\buNN3:\n"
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

# ---- widened operands ------------------------------------------------------------------

# The usual conversions widen a byte to a word, or a word to a long, before
# a comparison: the widened value is built in a temporary and compared
# there byte by byte.  Only comparisons read these (the goal cm_v):
# assignments keep their own widening forms.
pattern cm_v_wv  is cm_v  match chain wv  result none  opnd "L"
pattern cm_v_wx  is cm_v  match chain cm_wx  result left  flags lsets lres  opnd "L"
pattern cm_wt_ub  is cm_wx  match '->'(mem, _)  pred WORD LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag  code "movf L,w\n" "movwf X0N\n" "clrf X1N"  opnd "XN"
pattern cm_wt_sb  is cm_wx  match '->'(mem, _)  pred WORD LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag  code "movf L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc L,7\n" "movlw 0ffh\n" "movwf X1N"
  opnd "XN"
pattern cm_wt_uw  is cm_wx  match '->'(mem, _)  pred OBJ_4_BYTES LUNSWORD  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X00N\n" "movf ~1/2L,w\n" "movwf X01N\n" "clrf X10N\n" "clrf X11N"  opnd "XN"
pattern cm_wt_sw  is cm_wx  match '->'(mem, _)  pred OBJ_4_BYTES LSIGNWORD  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X00N\n" "movf ~1/2L,w\n" "movwf X01N\n" "movlw 0\n" "btfsc ~1/2L,7\n"
       "movlw 0ffh\n" "movwf X10N\n" "movwf X11N"
  opnd "XN"

# ---- a byte in W against a literal or memory: the skip over the jump -----------------

# W < c is c - 1 - W without a borrow; a signed byte is first moved to the
# unsigned order by flipping its sign bit, in W and in the literal.
pattern cm_lt_wk  is skip  match '<'(w8, imm)  when VYK14  pred L.ISBYTE !L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  prio 2  code "sublw R-1"  opnd "skipnc"
pattern cm_ge_wk  is skip  match '>='(w8, imm)  when VYK14  pred L.ISBYTE !L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  prio 2  code "sublw R-1"  opnd "skipc"
pattern cm_slt_wk  is skip  match '<'(w8, imm)  when VYK14  pred L.ISBYTE L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  prio 2  code "xorlw 80h\n" "sublw ((R)^80h)-1"  opnd "skipnc"
pattern cm_sge_wk  is skip  match '>='(w8, imm)  when VYK14  pred L.ISBYTE L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  prio 2  code "xorlw 80h\n" "sublw ((R)^80h)-1"  opnd "skipc"
pattern cm_lt_wk_t  is cm_t  match '<'(w8, imm)  when VYK14  pred L.ISBYTE !L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  opnd "sublw R-1\n" "skipnc\n" "goto uNN1\n" "goto uNN0"
pattern cm_ge_wk_t  is cm_t  match '>='(w8, imm)  when VYK14  pred L.ISBYTE !L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  opnd "sublw R-1\n" "skipc\n" "goto uNN1\n" "goto uNN0"
pattern cm_slt_wk_t  is cm_t  match '<'(w8, imm)  when VYK14  pred L.ISBYTE L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  opnd "xorlw 80h\n" "sublw ((R)^80h)-1\n" "skipnc\n" "goto uNN1\n" "goto uNN0"
pattern cm_sge_wk_t  is cm_t  match '>='(w8, imm)  when VYK14  pred L.ISBYTE L.SIGNED  lreg wreg  result none
  clobber wreg zflag cflag  opnd "xorlw 80h\n" "sublw ((R)^80h)-1\n" "skipc\n" "goto uNN1\n" "goto uNN0"
pattern cm_eq_mw  is skip  match '!='(mem, w8)  also '=='  pred L.ISBYTE  rreg wreg  result none
  clobber wreg zflag  code "xorwf L,w"  opnd "skipQNz"

# ---- one bit of a byte: a bit test over the jump -------------------------------------

pattern cm_bk_c  is cm_bk  match CONST  pred ONEBIT_IN_1ST  result none  opnd "TN"
pattern cm_and1_m  is cm_and1  match '&'(mem, cm_bk)  pred ISBYTE  result none  opnd "L,R"
pattern cm_bit_ne  is skip  match '!='(cm_and1, kzero)  result none  prio 2  opnd "btfsc L"
pattern cm_bit_eq  is skip  match '=='(cm_and1, kzero)  result none  prio 2  opnd "btfss L"

# ---- switches on wider values --------------------------------------------------------

# A switch on a word or a long in memory: the switch writer loads the byte
# each level of the plan decides on.
pattern cm_switch_m  is code  match '[\'(mem, cases)  pred !L.ISBYTE  result none
  clobber wreg fsr0l fsr0h zflag cflag  code "ON"

# ---- truth values --------------------------------------------------------------------

# The value of a comparison: 1 where it holds, 0 where not.
pattern cm_w_c  is cm_w  match '->'(cm_t, _)  use inW  clobber zflag cflag
  code "L\n" "\buNL1:\n" "movlw 1\n" "goto uNN5\n" "\buNL0:\n" "movlw 0\n" "\buNN5:"  opnd "XN"
# A truth value converted again is still 0 or 1.
pattern cm_w_conv  is cm_w  match '->'(cm_w, _)  lreg wreg  result left  flags lsets lres
pattern cm_w_b  is w8  match chain cm_w  pred ISBYTE  lreg wreg  result left  flags lsets lres
  opnd "L"

for N in 2 3 4
pattern cm_st_${N}  is code  match '='(mem, cm_w)  pred OBJ_${N}_BYTES  rreg wreg  result none
  clobber zflag  code "movwf ~0/${N}L\n" $[k in 1..N-1: "clrf ~${k}/${N}L\n"]
endfor
