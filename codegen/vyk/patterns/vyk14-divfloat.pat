# Divisions and remainders, truth values inside arithmetic and the values
# that the arithmetic helpers hand back (VYK14 and VYK14E).
#
# The runtime's signed helpers negate their operands as 0 - x, fold the
# signs of their operands into a byte as (n < 0) != (d < 0) and gather a
# bit of a value as (n & 0x8000) != 0 inside an expression, so these are
# the forms a division reaches selection with.

# ---- 0 - x of 2, 3 and 4 bytes: the complement plus one, into a temporary ---------------

pattern dv_neg0_2  is wtmp  match '-'(kzero, wv)  pred OBJ_2_BYTES !ISFLOAT  prio 1  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/2R,w\n" "movwf X0N\n" "comf ~1/2R,w\n" "movwf X1N\n" "incf X0N,f\n" "skipnz\n" "incf X1N,f"
  opnd "XN"
pattern dv_neg0_3  is wtmp  match '-'(kzero, wv)  pred OBJ_3_BYTES !ISFLOAT  prio 1  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/3R,w\n" "movwf X0N\n" "comf ~1/3R,w\n" "movwf X1N\n" "comf ~2/3R,w\n" "movwf X2N\n"
       "incf X0N,f\n" "skipnz\n" "incf X1N,f\n" "skipnz\n" "incf X2N,f"
  opnd "XN"
pattern dv_neg0_4  is wtmp  match '-'(kzero, wv)  pred OBJ_4_BYTES !ISFLOAT  prio 1  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/4R,w\n" "movwf X00N\n" "comf ~1/4R,w\n" "movwf X01N\n" "comf ~2/4R,w\n" "movwf X10N\n"
       "comf ~3/4R,w\n" "movwf X11N\n"
       "incf X00N,f\n" "skipnz\n" "incf X01N,f\n" "skipnz\n" "incf X10N,f\n" "skipnz\n" "incf X11N,f"
  opnd "XN"
# A byte: W = 0 - W.
pattern dv_neg0_b  is w8  match '-'(kzero, w8)  when VYK14  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  prio 1  code "sublw 0"

# d = 0 - x stored straight into d: the complement byte by byte (each
# byte of x read before that byte of d is written, so d may be x), then
# one added with the carry running up through the bytes.
goal dv_ng "0 - x, stored by its parent"
pattern dv_ng_p  is dv_ng  match '-'(kzero, wv)  pred !ISFLOAT  result none
pattern dv_stng_2  is code  match '='(mem, dv_ng)  when VYK14  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag  prio 2
  code "comf ~0/2J11N,w\n" "movwf ~0/2L\n" "comf ~1/2J11N,w\n" "movwf ~1/2L\n" "movlw 1\n" "addwf ~0/2L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/2L,f"
pattern dv_stng_3  is code  match '='(mem, dv_ng)  when VYK14  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag  prio 2
  code "comf ~0/3J11N,w\n" "movwf ~0/3L\n" "comf ~1/3J11N,w\n" "movwf ~1/3L\n" "comf ~2/3J11N,w\n" "movwf ~2/3L\n" "movlw 1\n" "addwf ~0/3L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/3L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~2/3L,f"
pattern dv_stng_4  is code  match '='(mem, dv_ng)  when VYK14  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag  prio 2
  code "comf ~0/4J11N,w\n" "movwf ~0/4L\n" "comf ~1/4J11N,w\n" "movwf ~1/4L\n" "comf ~2/4J11N,w\n" "movwf ~2/4L\n" "comf ~3/4J11N,w\n" "movwf ~3/4L\n" "movlw 1\n" "addwf ~0/4L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/4L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~2/4L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~3/4L,f"

# ---- truth values of 2, 3 and 4 bytes -------------------------------------------------

# The value of a comparison as an int or a long: 1 where it holds, 0 where
# not, in a temporary, so that it takes part in arithmetic and in other
# comparisons like any value.
pattern dv_tv_2  is wtmp  match '->'(cm_t, _)  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "L\n" "\buNL1:\n" "movlw 1\n" "goto uNN5\n" "\buNL0:\n" "movlw 0\n" "\buNN5:\n" "movwf X0N\n" "clrf X1N"
  opnd "XN"
pattern dv_tv_3  is wtmp  match '->'(cm_t, _)  pred OBJ_3_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "L\n" "\buNL1:\n" "movlw 1\n" "goto uNN5\n" "\buNL0:\n" "movlw 0\n" "\buNN5:\n" "movwf X0N\n" "clrf X1N\n" "clrf X2N"
  opnd "XN"
pattern dv_tv_4  is wtmp  match '->'(cm_t, _)  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "L\n" "\buNL1:\n" "movlw 1\n" "goto uNN5\n" "\buNL0:\n" "movlw 0\n" "\buNN5:\n" "movwf X00N\n" "clrf X01N\n" "clrf X10N\n" "clrf X11N"
  opnd "XN"

# A wider truth value narrowed to a byte stays the 0 or 1 in W (before
# the widening into a temporary above is tried).
pattern dv_tvb  is w8  match '->'(cm_w, _)  pred ISBYTE  prio 1  lreg wreg  result left  flags lsets lres

# ---- results of helpers, narrowed ---------------------------------------------------

# The low byte of a wider call result (a word division's quotient stored
# into a char): read from the callee's parameter area.
pattern dv_cvb_cres  is w8  match '->'(cres, _)  pred ISBYTE !LISFLOAT  use inW  clobber zflag
  code "movf L,w"  opnd "XN"

# ---- a literal minus a value of 2, 3 and 4 bytes ----------------------------------------

# k - x (3 - (int)c, 100 - n): the literal's bytes go into the temporary,
# then x is subtracted from it with the borrow carried as in a difference
# of two values.
pattern dv_ksub_2  is wtmp  match '-'(imm, wv)  when VYK14  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "movwf X0N\n" "movlw ~1/2L\n" "movwf X1N\n" "comf ~0/2R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "comf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern dv_ksub_3  is wtmp  match '-'(imm, wv)  when VYK14  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3L\n" "movwf X0N\n" "movlw ~1/3L\n" "movwf X1N\n" "movlw ~2/3L\n" "movwf X2N\n" "comf ~0/3R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "comf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n" "comf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"
pattern dv_ksub_4  is wtmp  match '-'(imm, wv)  when VYK14  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4L\n" "movwf X00N\n" "movlw ~1/4L\n" "movwf X01N\n" "movlw ~2/4L\n" "movwf X10N\n" "movlw ~3/4L\n" "movwf X11N\n" "comf ~0/4R,w\n" "addlw 1\n" "movf X00N,f\n" "skipc\n" "addwf X00N,f\n" "comf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n" "comf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n" "comf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"

# ---- floating point through the runtime's helpers ------------------------------------

# The tree passes write a - b as a + -b: with the negation beside it, the
# sum is the helper's difference (no call of ___ftneg in the arguments).
goal dv_fneg "a negated floating value, read by the rewrite that takes it"
pattern dv_fneg_u  is dv_fneg  match '-U'(_)  pred ISFLOAT  result none
pattern dv_rw_ftsubl  is rewrite  match '+'(dv_fneg, _)  pred TRIFLOAT  prio 1
  opnd "-> ( ___ftsub (2 , LL R `W9N ]"
pattern dv_rw_ftsubr  is rewrite  match '+'(_, dv_fneg)  pred TRIFLOAT  prio 1
  opnd "-> ( ___ftsub (2 , RL L `W9N ]"
pattern dv_rw_flsubl  is rewrite  match '+'(dv_fneg, _)  pred ISDOUBLE  prio 1
  opnd "-> ( ___flsub (2 , LL R `W9N ]"
pattern dv_rw_flsubr  is rewrite  match '+'(_, dv_fneg)  pred ISDOUBLE  prio 1
  opnd "-> ( ___flsub (2 , RL L `W9N ]"
pattern dv_rw_ftsubto  is rewrite  match '=+'(_, dv_fneg)  pred TRIFLOAT  prio 1
  opnd "= L -> ( ___ftsub (2 , RL L `W9N ]"
pattern dv_rw_flsubto  is rewrite  match '=+'(_, dv_fneg)  pred ISDOUBLE  prio 1
  opnd "= L -> ( ___flsub (2 , RL L `W9N ]"

# 0 against a byte in W (the helpers' truth values as the rewrites below
# compare them): the byte's zero flag decides.
pattern dv_eq0_w  is skip  match '!='(kzero, w8)  also '=='  rreg wreg  result none  clobber wreg zflag
  code "iorlw 0"  opnd "skipQNz"
pattern dv_eq0_wt  is cm_t  match '!='(kzero, w8)  also '=='  rreg wreg  result none  clobber wreg zflag
  opnd "iorlw 0\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"

# Floating comparisons by the helpers' a >= b (0 or 1 in W), operands in
# source order; the equality of 32-bit values by ___fleq.  24-bit values
# compare equal when their bits do (the comparisons of the base set).
pattern dv_rw_ftlt  is rewrite  match '<'(_, _)  pred L.TRIFLOAT  opnd "== 0 ( ___ftge (2 , L R ]"
pattern dv_rw_ftge  is rewrite  match '>='(_, _)  pred L.TRIFLOAT  opnd "!= 0 ( ___ftge (2 , L R ]"
pattern dv_rw_ftgt  is rewrite  match '>'(_, _)  pred L.TRIFLOAT  opnd "== 0 ( ___ftge (2 , R L ]"
pattern dv_rw_ftle  is rewrite  match '<='(_, _)  pred L.TRIFLOAT  opnd "!= 0 ( ___ftge (2 , R L ]"
pattern dv_rw_fllt  is rewrite  match '<'(_, _)  pred L.ISDOUBLE  opnd "== 0 ( ___flge (2 , L R ]"
pattern dv_rw_flge  is rewrite  match '>='(_, _)  pred L.ISDOUBLE  opnd "!= 0 ( ___flge (2 , L R ]"
pattern dv_rw_flgt  is rewrite  match '>'(_, _)  pred L.ISDOUBLE  opnd "== 0 ( ___flge (2 , R L ]"
pattern dv_rw_flle  is rewrite  match '<='(_, _)  pred L.ISDOUBLE  opnd "!= 0 ( ___flge (2 , R L ]"
pattern dv_rw_fleq  is rewrite  match '=='(_, _)  pred L.ISDOUBLE  opnd "!= 0 ( ___fleq (2 , L R ]"
pattern dv_rw_flne  is rewrite  match '!='(_, _)  pred L.ISDOUBLE  opnd "== 0 ( ___fleq (2 , L R ]"

# ---- a word minus a literal in place --------------------------------------------------

pattern dv_subfromk_2_e  is code  match '=-'(mem, imm)  when VYK14E  pred WORD !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "subwf ~0/2L,f\n" "movlw ~1/2R\n" "subwfb ~1/2L,f"
pattern dv_subfromk_2  is code  match '=-'(mem, imm)  when VYKMID  pred WORD !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "subwf ~0/2L,f\n" "movlw ~1/2R\n" "skipc\n" "addlw 1\n" "subwf ~1/2L,f"
