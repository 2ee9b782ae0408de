# Divisions and remainders, truth values inside arithmetic and the values
# that the arithmetic helpers hand back (VYK14 and VYK14E).
#
# The runtime's signed helpers negate their operands as 0 - x, fold the
# signs of their operands into a byte as (n < 0) != (d < 0) and gather a
# bit of a value as (n & 0x8000) != 0 inside an expression, so these are
# the forms a division reaches selection with.

# ---- 0 - x of 2, 3 and 4 bytes: the complement plus one, into a temporary ---------------

pattern dv_neg0_2  is wtmp  match '-'(kzero, wv)  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/2R,w\n" "movwf X0N\n" "comf ~1/2R,w\n" "movwf X1N\n" "incf X0N,f\n" "skipnz\n" "incf X1N,f"
  opnd "XN"
pattern dv_neg0_3  is wtmp  match '-'(kzero, wv)  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/3R,w\n" "movwf X0N\n" "comf ~1/3R,w\n" "movwf X1N\n" "comf ~2/3R,w\n" "movwf X2N\n"
       "incf X0N,f\n" "skipnz\n" "incf X1N,f\n" "skipnz\n" "incf X2N,f"
  opnd "XN"
pattern dv_neg0_4  is wtmp  match '-'(kzero, wv)  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/4R,w\n" "movwf X00N\n" "comf ~1/4R,w\n" "movwf X01N\n" "comf ~2/4R,w\n" "movwf X10N\n"
       "comf ~3/4R,w\n" "movwf X11N\n"
       "incf X00N,f\n" "skipnz\n" "incf X01N,f\n" "skipnz\n" "incf X10N,f\n" "skipnz\n" "incf X11N,f"
  opnd "XN"
# A byte: W = 0 - W.
pattern dv_neg0_b  is w8  match '-'(kzero, w8)  when VYK14  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  prio 1  code "sublw 0"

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

# ---- results of helpers, narrowed ---------------------------------------------------

# The low byte of a wider call result (a word division's quotient stored
# into a char): read from the callee's parameter area.
pattern dv_cvb_cres  is w8  match '->'(cres, _)  pred ISBYTE !LISFLOAT  use inW  clobber zflag
  code "movf L,w"  opnd "XN"
