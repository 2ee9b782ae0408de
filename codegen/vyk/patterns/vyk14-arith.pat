# Arithmetic of every size, compound assignments in place, assignments as
# values, conversions between sizes, block copies and the rewrites of the
# operations that run in the runtime's helpers.  Included at the end of
# vyk14.pat; every name starts with ar_.
#
# Conventions beyond those of vyk14.pat:
# - A multi-byte value is built in a temporary (X, byte k written by the
#   component digits of its size) from operands read byte by byte (wv) or
#   literals (imm).
# - The mid-range cores have no add or subtract with carry.  The carry of
#   byte k is added to the operand byte in W first ("skipnc", "addlw 1");
#   when that wraps to 0 the byte of the sum is the other operand's byte
#   and the carry goes on, so the add itself is skipped ("skipc").  The
#   register added to is touched by a "movf ...,f" before that skip, which
#   keeps the carry and selects its bank, so the skipped instruction never
#   needs a bank selection of its own.
# - Subtraction on the mid-range cores adds the complement with a carry in
#   of 1 the same way.
# - The destination of an in-place operation that skips is the goal
#   ar_mb: the object without its bank selection, selected by an explicit
#   E40L where the template reaches it first.

goal ar_mb "an object addressed directly, its bank selected by the template"
pattern ar_mb_id  is ar_mb  match ID  pred DIRECT_ADDR  result none  opnd "(SN)E45N"
goal ar_blk "a block addressed directly, its address parenthesised for byte offsets"
pattern ar_blk_id  is ar_blk  match ID  pred DIRECT_ADDR  result none  opnd "E40N((SN)E45N)"

# ---- additions and subtractions into a temporary ------------------------------------

pattern ar_addv_2_e  is wtmp  match '+'(wv, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "addwfc ~1/2R,w\n" "movwf X1N"
  opnd "XN"
pattern ar_addv_2  is wtmp  match '+'(wv, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movf ~0/2R,w\n" "addwf X0N,f\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern ar_subv_2_e  is wtmp  match '-'(wv, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "subwfb ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_subv_2  is wtmp  match '-'(wv, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "comf ~0/2R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "comf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern ar_addk_2_e  is wtmp  match '+'(wv, imm)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movlw ~1/2R\n" "addwfc ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_addk_2  is wtmp  match '+'(wv, imm)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movlw ~0/2R\n" "addwf X0N,f\n" "movlw ~1/2R\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern ar_subk_2_e  is wtmp  match '-'(wv, imm)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "subwf ~0/2L,w\n" "movwf X0N\n" "movlw ~1/2R\n" "subwfb ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_subk_2  is wtmp  match '-'(wv, imm)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movlw ~0/2R\n" "xorlw 0ffh\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "movlw ~1/2R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"

pattern ar_addv_3_e  is wtmp  match '+'(wv, wv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "addwf ~0/3R,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "addwfc ~1/3R,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "addwfc ~2/3R,w\n" "movwf X2N"
  opnd "XN"
pattern ar_addv_3  is wtmp  match '+'(wv, wv)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movf ~0/3R,w\n" "addwf X0N,f\n" "movf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n" "movf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"
pattern ar_subv_3_e  is wtmp  match '-'(wv, wv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "subwf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3R,w\n" "subwfb ~1/3L,w\n" "movwf X1N\n" "movf ~2/3R,w\n" "subwfb ~2/3L,w\n" "movwf X2N"
  opnd "XN"
pattern ar_subv_3  is wtmp  match '-'(wv, wv)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "comf ~0/3R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "comf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n" "comf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"
pattern ar_addk_3_e  is wtmp  match '+'(wv, imm)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "addwf ~0/3L,w\n" "movwf X0N\n" "movlw ~1/3R\n" "addwfc ~1/3L,w\n" "movwf X1N\n" "movlw ~2/3R\n" "addwfc ~2/3L,w\n" "movwf X2N"
  opnd "XN"
pattern ar_addk_3  is wtmp  match '+'(wv, imm)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movlw ~0/3R\n" "addwf X0N,f\n" "movlw ~1/3R\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n" "movlw ~2/3R\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"
pattern ar_subk_3_e  is wtmp  match '-'(wv, imm)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "subwf ~0/3L,w\n" "movwf X0N\n" "movlw ~1/3R\n" "subwfb ~1/3L,w\n" "movwf X1N\n" "movlw ~2/3R\n" "subwfb ~2/3L,w\n" "movwf X2N"
  opnd "XN"
pattern ar_subk_3  is wtmp  match '-'(wv, imm)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movlw ~0/3R\n" "xorlw 0ffh\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n" "movlw ~1/3R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n" "movlw ~2/3R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"

pattern ar_addv_4_e  is wtmp  match '+'(wv, wv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "addwf ~0/4R,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "addwfc ~1/4R,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "addwfc ~2/4R,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "addwfc ~3/4R,w\n" "movwf X11N"
  opnd "XN"
pattern ar_addv_4  is wtmp  match '+'(wv, wv)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "movwf X11N\n" "movf ~0/4R,w\n" "addwf X00N,f\n" "movf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n" "movf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n" "movf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"
pattern ar_subv_4_e  is wtmp  match '-'(wv, wv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "subwf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4R,w\n" "subwfb ~1/4L,w\n" "movwf X01N\n" "movf ~2/4R,w\n" "subwfb ~2/4L,w\n" "movwf X10N\n" "movf ~3/4R,w\n" "subwfb ~3/4L,w\n" "movwf X11N"
  opnd "XN"
pattern ar_subv_4  is wtmp  match '-'(wv, wv)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "movwf X11N\n" "comf ~0/4R,w\n" "addlw 1\n" "movf X00N,f\n" "skipc\n" "addwf X00N,f\n" "comf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n" "comf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n" "comf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"
pattern ar_addk_4_e  is wtmp  match '+'(wv, imm)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "addwf ~0/4L,w\n" "movwf X00N\n" "movlw ~1/4R\n" "addwfc ~1/4L,w\n" "movwf X01N\n" "movlw ~2/4R\n" "addwfc ~2/4L,w\n" "movwf X10N\n" "movlw ~3/4R\n" "addwfc ~3/4L,w\n" "movwf X11N"
  opnd "XN"
pattern ar_addk_4  is wtmp  match '+'(wv, imm)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "movwf X11N\n" "movlw ~0/4R\n" "addwf X00N,f\n" "movlw ~1/4R\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n" "movlw ~2/4R\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n" "movlw ~3/4R\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"
pattern ar_subk_4_e  is wtmp  match '-'(wv, imm)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "subwf ~0/4L,w\n" "movwf X00N\n" "movlw ~1/4R\n" "subwfb ~1/4L,w\n" "movwf X01N\n" "movlw ~2/4R\n" "subwfb ~2/4L,w\n" "movwf X10N\n" "movlw ~3/4R\n" "subwfb ~3/4L,w\n" "movwf X11N"
  opnd "XN"
pattern ar_subk_4  is wtmp  match '-'(wv, imm)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "movwf X11N\n" "movlw ~0/4R\n" "xorlw 0ffh\n" "addlw 1\n" "movf X00N,f\n" "skipc\n" "addwf X00N,f\n" "movlw ~1/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n" "movlw ~2/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n" "movlw ~3/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"

# ---- and, or, exclusive or, complement and negation into a temporary ---------------

pattern ar_logv_2  is wtmp  match '&'(wv, wv)  also '|' '^'  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "ONwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "ONwf ~1/2R,w\n" "movwf X1N"
  opnd "XN"
pattern ar_logk_2  is wtmp  match '&'(wv, imm)  also '|' '^'  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movlw ~0/2R\n" "ONwf ~0/2L,w\n" "movwf X0N\n" "movlw ~1/2R\n" "ONwf ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_com_2  is wtmp  match '~'(wv)  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/2L,w\n" "movwf X0N\n" "comf ~1/2L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_neg_2  is wtmp  match '-U'(wv)  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/2L,w\n" "movwf X0N\n" "comf ~1/2L,w\n" "movwf X1N\n" "incf X0N,f\n" "skipnz\n" "incf X1N,f"
  opnd "XN"

pattern ar_logv_3  is wtmp  match '&'(wv, wv)  also '|' '^'  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/3L,w\n" "ONwf ~0/3R,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "ONwf ~1/3R,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "ONwf ~2/3R,w\n" "movwf X2N"
  opnd "XN"
pattern ar_logk_3  is wtmp  match '&'(wv, imm)  also '|' '^'  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movlw ~0/3R\n" "ONwf ~0/3L,w\n" "movwf X0N\n" "movlw ~1/3R\n" "ONwf ~1/3L,w\n" "movwf X1N\n" "movlw ~2/3R\n" "ONwf ~2/3L,w\n" "movwf X2N"
  opnd "XN"
pattern ar_com_3  is wtmp  match '~'(wv)  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/3L,w\n" "movwf X0N\n" "comf ~1/3L,w\n" "movwf X1N\n" "comf ~2/3L,w\n" "movwf X2N"
  opnd "XN"
pattern ar_neg_3  is wtmp  match '-U'(wv)  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/3L,w\n" "movwf X0N\n" "comf ~1/3L,w\n" "movwf X1N\n" "comf ~2/3L,w\n" "movwf X2N\n" "incf X0N,f\n" "skipnz\n" "incf X1N,f\n" "skipnz\n" "incf X2N,f"
  opnd "XN"

pattern ar_logv_4  is wtmp  match '&'(wv, wv)  also '|' '^'  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/4L,w\n" "ONwf ~0/4R,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "ONwf ~1/4R,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "ONwf ~2/4R,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "ONwf ~3/4R,w\n" "movwf X11N"
  opnd "XN"
pattern ar_logk_4  is wtmp  match '&'(wv, imm)  also '|' '^'  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movlw ~0/4R\n" "ONwf ~0/4L,w\n" "movwf X00N\n" "movlw ~1/4R\n" "ONwf ~1/4L,w\n" "movwf X01N\n" "movlw ~2/4R\n" "ONwf ~2/4L,w\n" "movwf X10N\n" "movlw ~3/4R\n" "ONwf ~3/4L,w\n" "movwf X11N"
  opnd "XN"
pattern ar_com_4  is wtmp  match '~'(wv)  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/4L,w\n" "movwf X00N\n" "comf ~1/4L,w\n" "movwf X01N\n" "comf ~2/4L,w\n" "movwf X10N\n" "comf ~3/4L,w\n" "movwf X11N"
  opnd "XN"
pattern ar_neg_4  is wtmp  match '-U'(wv)  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "comf ~0/4L,w\n" "movwf X00N\n" "comf ~1/4L,w\n" "movwf X01N\n" "comf ~2/4L,w\n" "movwf X10N\n" "comf ~3/4L,w\n" "movwf X11N\n" "incf X00N,f\n" "skipnz\n" "incf X01N,f\n" "skipnz\n" "incf X10N,f\n" "skipnz\n" "incf X11N,f"
  opnd "XN"

# ---- operations in place --------------------------------------------------------------

pattern ar_logto_b_k  is code  match '=&'(mem, imm)  also '=|' '=^'  pred ISBYTE  result none
  clobber wreg zflag  code "movlw R\n" "ONwf L,f"

pattern ar_addtov_2_e  is code  match '=+'(mem, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movf ~1/2R,w\n" "addwfc ~1/2L,f"
pattern ar_addtov_2  is code  match '=+'(ar_mb, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf E40L~0/2L,f\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/2L,f\n" "skipc\n" "addwf ~1/2L,f"
pattern ar_subfromv_2_e  is code  match '=-'(mem, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movf ~1/2R,w\n" "subwfb ~1/2L,f"
pattern ar_subfromv_2  is code  match '=-'(ar_mb, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "comf ~0/2R,w\n" "addlw 1\n" "movf E40L~0/2L,f\n" "skipc\n" "addwf ~0/2L,f\n" "comf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/2L,f\n" "skipc\n" "addwf ~1/2L,f"
pattern ar_logtov_2  is code  match '=&'(mem, wv)  also '=|' '=^'  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movf ~0/2R,w\n" "ONwf ~0/2L,f\n" "movf ~1/2R,w\n" "ONwf ~1/2L,f"
pattern ar_logtok_2  is code  match '=&'(mem, imm)  also '=|' '=^'  pred OBJ_2_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movlw ~0/2R\n" "ONwf ~0/2L,f\n" "movlw ~1/2R\n" "ONwf ~1/2L,f"
pattern ar_inc_2  is code  match '=+'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber zflag  prio 2
  code "incf E40L~0/2L,f\n" "skipnz\n" "incf ~1/2L,f"

pattern ar_addtov_3_e  is code  match '=+'(mem, wv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "addwf ~0/3L,f\n" "movf ~1/3R,w\n" "addwfc ~1/3L,f\n" "movf ~2/3R,w\n" "addwfc ~2/3L,f"
pattern ar_addtov_3  is code  match '=+'(ar_mb, wv)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "addwf E40L~0/3L,f\n" "movf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/3L,f\n" "skipc\n" "addwf ~1/3L,f\n" "movf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~2/3L,f\n" "skipc\n" "addwf ~2/3L,f"
pattern ar_subfromv_3_e  is code  match '=-'(mem, wv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "subwf ~0/3L,f\n" "movf ~1/3R,w\n" "subwfb ~1/3L,f\n" "movf ~2/3R,w\n" "subwfb ~2/3L,f"
pattern ar_subfromv_3  is code  match '=-'(ar_mb, wv)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "comf ~0/3R,w\n" "addlw 1\n" "movf E40L~0/3L,f\n" "skipc\n" "addwf ~0/3L,f\n" "comf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/3L,f\n" "skipc\n" "addwf ~1/3L,f\n" "comf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~2/3L,f\n" "skipc\n" "addwf ~2/3L,f"
pattern ar_logtov_3  is code  match '=&'(mem, wv)  also '=|' '=^'  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movf ~0/3R,w\n" "ONwf ~0/3L,f\n" "movf ~1/3R,w\n" "ONwf ~1/3L,f\n" "movf ~2/3R,w\n" "ONwf ~2/3L,f"
pattern ar_addtok_3_e  is code  match '=+'(mem, imm)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "addwf ~0/3L,f\n" "movlw ~1/3R\n" "addwfc ~1/3L,f\n" "movlw ~2/3R\n" "addwfc ~2/3L,f"
pattern ar_addtok_3  is code  match '=+'(ar_mb, imm)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "addwf E40L~0/3L,f\n" "movlw ~1/3R\n" "skipnc\n" "addlw 1\n" "movf E40L~1/3L,f\n" "skipc\n" "addwf ~1/3L,f\n" "movlw ~2/3R\n" "skipnc\n" "addlw 1\n" "movf E40L~2/3L,f\n" "skipc\n" "addwf ~2/3L,f"
pattern ar_subfromk_3_e  is code  match '=-'(mem, imm)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "subwf ~0/3L,f\n" "movlw ~1/3R\n" "subwfb ~1/3L,f\n" "movlw ~2/3R\n" "subwfb ~2/3L,f"
pattern ar_subfromk_3  is code  match '=-'(ar_mb, imm)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "xorlw 0ffh\n" "addlw 1\n" "movf E40L~0/3L,f\n" "skipc\n" "addwf ~0/3L,f\n" "movlw ~1/3R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf E40L~1/3L,f\n" "skipc\n" "addwf ~1/3L,f\n" "movlw ~2/3R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf E40L~2/3L,f\n" "skipc\n" "addwf ~2/3L,f"
pattern ar_logtok_3  is code  match '=&'(mem, imm)  also '=|' '=^'  pred OBJ_3_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movlw ~0/3R\n" "ONwf ~0/3L,f\n" "movlw ~1/3R\n" "ONwf ~1/3L,f\n" "movlw ~2/3R\n" "ONwf ~2/3L,f"
pattern ar_inc_3  is code  match '=+'(ar_mb, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber zflag  prio 2
  code "incf E40L~0/3L,f\n" "skipnz\n" "incf ~1/3L,f\n" "skipnz\n" "incf ~2/3L,f"
pattern ar_dec_3  is code  match '=-'(mem, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/3L,f"

pattern ar_addtov_4_e  is code  match '=+'(mem, wv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "addwf ~0/4L,f\n" "movf ~1/4R,w\n" "addwfc ~1/4L,f\n" "movf ~2/4R,w\n" "addwfc ~2/4L,f\n" "movf ~3/4R,w\n" "addwfc ~3/4L,f"
pattern ar_addtov_4  is code  match '=+'(ar_mb, wv)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "addwf E40L~0/4L,f\n" "movf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/4L,f\n" "skipc\n" "addwf ~1/4L,f\n" "movf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~2/4L,f\n" "skipc\n" "addwf ~2/4L,f\n" "movf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~3/4L,f\n" "skipc\n" "addwf ~3/4L,f"
pattern ar_subfromv_4_e  is code  match '=-'(mem, wv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "subwf ~0/4L,f\n" "movf ~1/4R,w\n" "subwfb ~1/4L,f\n" "movf ~2/4R,w\n" "subwfb ~2/4L,f\n" "movf ~3/4R,w\n" "subwfb ~3/4L,f"
pattern ar_subfromv_4  is code  match '=-'(ar_mb, wv)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "comf ~0/4R,w\n" "addlw 1\n" "movf E40L~0/4L,f\n" "skipc\n" "addwf ~0/4L,f\n" "comf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~1/4L,f\n" "skipc\n" "addwf ~1/4L,f\n" "comf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~2/4L,f\n" "skipc\n" "addwf ~2/4L,f\n" "comf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf E40L~3/4L,f\n" "skipc\n" "addwf ~3/4L,f"
pattern ar_logtov_4  is code  match '=&'(mem, wv)  also '=|' '=^'  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movf ~0/4R,w\n" "ONwf ~0/4L,f\n" "movf ~1/4R,w\n" "ONwf ~1/4L,f\n" "movf ~2/4R,w\n" "ONwf ~2/4L,f\n" "movf ~3/4R,w\n" "ONwf ~3/4L,f"
pattern ar_addtok_4_e  is code  match '=+'(mem, imm)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "addwf ~0/4L,f\n" "movlw ~1/4R\n" "addwfc ~1/4L,f\n" "movlw ~2/4R\n" "addwfc ~2/4L,f\n" "movlw ~3/4R\n" "addwfc ~3/4L,f"
pattern ar_addtok_4  is code  match '=+'(ar_mb, imm)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "addwf E40L~0/4L,f\n" "movlw ~1/4R\n" "skipnc\n" "addlw 1\n" "movf E40L~1/4L,f\n" "skipc\n" "addwf ~1/4L,f\n" "movlw ~2/4R\n" "skipnc\n" "addlw 1\n" "movf E40L~2/4L,f\n" "skipc\n" "addwf ~2/4L,f\n" "movlw ~3/4R\n" "skipnc\n" "addlw 1\n" "movf E40L~3/4L,f\n" "skipc\n" "addwf ~3/4L,f"
pattern ar_subfromk_4_e  is code  match '=-'(mem, imm)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "subwf ~0/4L,f\n" "movlw ~1/4R\n" "subwfb ~1/4L,f\n" "movlw ~2/4R\n" "subwfb ~2/4L,f\n" "movlw ~3/4R\n" "subwfb ~3/4L,f"
pattern ar_subfromk_4  is code  match '=-'(ar_mb, imm)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "xorlw 0ffh\n" "addlw 1\n" "movf E40L~0/4L,f\n" "skipc\n" "addwf ~0/4L,f\n" "movlw ~1/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf E40L~1/4L,f\n" "skipc\n" "addwf ~1/4L,f\n" "movlw ~2/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf E40L~2/4L,f\n" "skipc\n" "addwf ~2/4L,f\n" "movlw ~3/4R\n" "xorlw 0ffh\n" "skipnc\n" "addlw 1\n" "movf E40L~3/4L,f\n" "skipc\n" "addwf ~3/4L,f"
pattern ar_logtok_4  is code  match '=&'(mem, imm)  also '=|' '=^'  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag
  code "movlw ~0/4R\n" "ONwf ~0/4L,f\n" "movlw ~1/4R\n" "ONwf ~1/4L,f\n" "movlw ~2/4R\n" "ONwf ~2/4L,f\n" "movlw ~3/4R\n" "ONwf ~3/4L,f"
pattern ar_inc_4  is code  match '=+'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber zflag  prio 2
  code "incf E40L~0/4L,f\n" "skipnz\n" "incf ~1/4L,f\n" "skipnz\n" "incf ~2/4L,f\n" "skipnz\n" "incf ~3/4L,f"
pattern ar_dec_4  is code  match '=-'(mem, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~3/4L,f"

# ---- increments and decrements of every size ----------------------------------------

# x++ and x-- as statements are the same as adding or taking 1 in place.
pattern ar_pinc_b  is code  match '++'(mem, kone)  also '--'  pred ISBYTE  result none  clobber zflag
  prio 1  code "ON L,f"

pattern ar_pinc_2  is code  match '++'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/2L,f\n" "skipnz\n" "incf ~1/2L,f"
pattern ar_pdec_2  is code  match '--'(mem, kone)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/2L,f"
pattern ar_pinc_3  is code  match '++'(ar_mb, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/3L,f\n" "skipnz\n" "incf ~1/3L,f\n" "skipnz\n" "incf ~2/3L,f"
pattern ar_pdec_3  is code  match '--'(mem, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/3L,f"
pattern ar_pinc_4  is code  match '++'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/4L,f\n" "skipnz\n" "incf ~1/4L,f\n" "skipnz\n" "incf ~2/4L,f\n" "skipnz\n" "incf ~3/4L,f"
pattern ar_pdec_4  is code  match '--'(mem, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~3/4L,f"

# As values: the old value is kept in W (a byte) or a temporary first.
pattern ar_pincv_b  is w8  match '++'(mem, kone)  also '--'  pred ISBYTE  use inW  clobber zflag
  code "movf L,w\n" "ON L,f"  opnd "XN"
pattern ar_preincv_b  is w8  match '=+'(mem, kone)  pred ISBYTE  use inW  clobber zflag  prio 1
  code "incf L,f\n" "movf L,w"  opnd "XN"
pattern ar_predecv_b  is w8  match '=-'(mem, kone)  pred ISBYTE  use inW  clobber zflag  prio 1
  code "decf L,f\n" "movf L,w"  opnd "XN"

pattern ar_pincv_2  is wtmp  match '++'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf E40L~0/2L,w\n" "movwf X0N\n" "movf E40L~1/2L,w\n" "movwf X1N\n" "incf E40L~0/2L,f\n" "skipnz\n" "incf ~1/2L,f"
  opnd "XN"
pattern ar_pdecv_2  is wtmp  match '--'(mem, kone)  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movlw 1\n" "subwf ~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/2L,f"
  opnd "XN"
pattern ar_preincv_2  is wv  match '=+'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/2L,f\n" "skipnz\n" "incf ~1/2L,f"
  opnd "E40LL"
pattern ar_pincv_3  is wtmp  match '++'(ar_mb, kone)  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf E40L~0/3L,w\n" "movwf X0N\n" "movf E40L~1/3L,w\n" "movwf X1N\n" "movf E40L~2/3L,w\n" "movwf X2N\n" "incf E40L~0/3L,f\n" "skipnz\n" "incf ~1/3L,f\n" "skipnz\n" "incf ~2/3L,f"
  opnd "XN"
pattern ar_pdecv_3  is wtmp  match '--'(mem, kone)  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movlw 1\n" "subwf ~0/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/3L,f"
  opnd "XN"
pattern ar_preincv_3  is wv  match '=+'(ar_mb, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/3L,f\n" "skipnz\n" "incf ~1/3L,f\n" "skipnz\n" "incf ~2/3L,f"
  opnd "E40LL"
pattern ar_pincv_4  is wtmp  match '++'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf E40L~0/4L,w\n" "movwf X00N\n" "movf E40L~1/4L,w\n" "movwf X01N\n" "movf E40L~2/4L,w\n" "movwf X10N\n" "movf E40L~3/4L,w\n" "movwf X11N\n" "incf E40L~0/4L,f\n" "skipnz\n" "incf ~1/4L,f\n" "skipnz\n" "incf ~2/4L,f\n" "skipnz\n" "incf ~3/4L,f"
  opnd "XN"
pattern ar_pdecv_4  is wtmp  match '--'(mem, kone)  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n" "movf ~3/4L,w\n" "movwf X11N\n" "movlw 1\n" "subwf ~0/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~3/4L,f"
  opnd "XN"
pattern ar_preincv_4  is wv  match '=+'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber zflag  prio 1
  code "incf E40L~0/4L,f\n" "skipnz\n" "incf ~1/4L,f\n" "skipnz\n" "incf ~2/4L,f\n" "skipnz\n" "incf ~3/4L,f"
  opnd "E40LL"

# ---- assignments as values -----------------------------------------------------------

# A byte assignment leaves the value in W.
pattern ar_asgv_b  is w8  match '='(mem, w8)  pred ISBYTE  rreg wreg  result right  flags rsets rres
  code "movwf L"
pattern ar_asgv_b0  is w8  match '='(mem, kzero)  pred ISBYTE  use inW  clobber zflag
  code "clrf L\n" "movlw 0"  opnd "XN"

pattern ar_asgk_3  is wv  match '='(mem, imm)  pred OBJ_3_BYTES  result none  clobber wreg
  code "movlw ~0/3R\n" "movwf ~0/3L\n" "movlw ~1/3R\n" "movwf ~1/3L\n" "movlw ~2/3R\n" "movwf ~2/3L"
  opnd "L"
pattern ar_asgv_3  is wv  match '='(mem, wv)  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code "movf ~0/3R,w\n" "movwf ~0/3L\n" "movf ~1/3R,w\n" "movwf ~1/3L\n" "movf ~2/3R,w\n" "movwf ~2/3L"
  opnd "L"
pattern ar_asgk_4  is wv  match '='(mem, imm)  pred OBJ_4_BYTES  result none  clobber wreg
  code "movlw ~0/4R\n" "movwf ~0/4L\n" "movlw ~1/4R\n" "movwf ~1/4L\n" "movlw ~2/4R\n" "movwf ~2/4L\n" "movlw ~3/4R\n" "movwf ~3/4L"
  opnd "L"
pattern ar_asgv_4  is wv  match '='(mem, wv)  pred OBJ_4_BYTES  result none  clobber wreg zflag
  code "movf ~0/4R,w\n" "movwf ~0/4L\n" "movf ~1/4R,w\n" "movwf ~1/4L\n" "movf ~2/4R,w\n" "movwf ~2/4L\n" "movf ~3/4R,w\n" "movwf ~3/4L"
  opnd "L"

# ---- conversions ----------------------------------------------------------------------

# Between integers of one size only the type changes.
pattern ar_cvs_mem  is wv  match '->'(mem, _)  pred SAMESIZE !ISFLOAT !LISFLOAT  result none  opnd "L"
pattern ar_cvs_tmp  is wtmp  match '->'(wtmp, _)  pred SAMESIZE !ISFLOAT !LISFLOAT  result left
  flags lsets lres  opnd "L"
pattern ar_cvs_b  is w8  match '->'(w8, _)  pred ISBYTE LISBYTE !ISFLOAT !LISFLOAT  lreg wreg  result left
  flags lsets lres
# The low byte of a wider value in a temporary.
pattern ar_cvb_tmp  is w8  match '->'(wtmp, _)  pred ISBYTE !LISFLOAT  use inW  clobber zflag
  code "movf L,w"  opnd "XN"

pattern ar_wub_2  is wtmp  match '->'(wv, _)  pred OBJ_2_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X0N\n" "clrf X1N"
  opnd "XN"
pattern ar_wsb_2  is wtmp  match '->'(wv, _)  pred OBJ_2_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N"
  opnd "XN"
pattern ar_wub_3  is wtmp  match '->'(wv, _)  pred OBJ_3_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X0N\n" "clrf X1N\n" "clrf X2N"
  opnd "XN"
pattern ar_wsb_3  is wtmp  match '->'(wv, _)  pred OBJ_3_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N\n" "movwf X2N"
  opnd "XN"
pattern ar_wub_4  is wtmp  match '->'(wv, _)  pred OBJ_4_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X00N\n" "clrf X01N\n" "clrf X10N\n" "clrf X11N"
  opnd "XN"
pattern ar_wsb_4  is wtmp  match '->'(wv, _)  pred OBJ_4_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/1L,w\n" "movwf X00N\n" "movlw 0\n" "btfsc X00N,7\n" "movlw 0ffh\n" "movwf X01N\n" "movwf X10N\n" "movwf X11N"
  opnd "XN"
pattern ar_wuw_3  is wtmp  match '->'(wv, _)  pred UNSWORD_TO_SHLONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "clrf X2N"
  opnd "XN"
pattern ar_wsw_3  is wtmp  match '->'(wv, _)  pred SIGNWORD_TO_SHLONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movlw 0\n" "btfsc X1N,7\n" "movlw 0ffh\n" "movwf X2N"
  opnd "XN"
pattern ar_wuw_4  is wtmp  match '->'(wv, _)  pred UNSWORD_TO_LONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X00N\n" "movf ~1/2L,w\n" "movwf X01N\n" "clrf X10N\n" "clrf X11N"
  opnd "XN"
pattern ar_wsw_4  is wtmp  match '->'(wv, _)  pred SIGNWORD_TO_LONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf X00N\n" "movf ~1/2L,w\n" "movwf X01N\n" "movlw 0\n" "btfsc X01N,7\n" "movlw 0ffh\n" "movwf X10N\n" "movwf X11N"
  opnd "XN"
pattern ar_wut_4  is wtmp  match '->'(wv, _)  pred UNSSHLONG_TO_LONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/3L,w\n" "movwf X00N\n" "movf ~1/3L,w\n" "movwf X01N\n" "movf ~2/3L,w\n" "movwf X10N\n" "clrf X11N"
  opnd "XN"
pattern ar_wst_4  is wtmp  match '->'(wv, _)  pred SIGNSHLONG_TO_LONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/3L,w\n" "movwf X00N\n" "movf ~1/3L,w\n" "movwf X01N\n" "movf ~2/3L,w\n" "movwf X10N\n" "movlw 0\n" "btfsc X10N,7\n" "movlw 0ffh\n" "movwf X11N"
  opnd "XN"
pattern ar_nw_3  is wtmp  match '->'(wv, _)  pred SHLONG_TO_WORD  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_nw_4  is wtmp  match '->'(wv, _)  pred LONG_TO_WORD  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N"
  opnd "XN"
pattern ar_nt_4  is wtmp  match '->'(wv, _)  pred LONG_TO_SHLONG  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf ~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N\n" "movf ~2/4L,w\n" "movwf X2N"
  opnd "XN"

# ---- block copies ---------------------------------------------------------------------

# Structures and unions of 5 bytes or more between directly addressed
# objects, byte by byte.
pattern ar_blkcpy  is code  match '='(ar_blk, ar_blk)  pred ANY_BIG_OBJ  result none  clobber wreg zflag
  code "E105N"

# ---- rewrites into calls of the runtime's helpers ----------------------------------------

# Multiplication, division and remainder of 3 and 4-byte integers: ___tmul,
# ___lmul, ___ltdiv, ___almod and so on.
pattern ar_rw_mul  is rewrite  match '*'(_, _)  pred !OBJ_LESSTHAN_3_BYTES OBJ_LESSTHAN_5_BYTES !ISFLOAT
  opnd "-> ( ___WNON (2 , R L `W9N ]"
pattern ar_rw_div  is rewrite  match '/'(_, _)  also '%'  pred !OBJ_LESSTHAN_3_BYTES OBJ_LESSTHAN_5_BYTES !ISFLOAT
  opnd "-> ( ___ANWNON (2 , R L `W9N ]"
# The same in place: the object takes the helper's result.
pattern ar_rw_multo  is rewrite  match '=*'(_, _)  pred OBJ_LESSTHAN_5_BYTES !ISFLOAT
  opnd "= L -> ( ___WNON (2 , R L `W9N ]"
pattern ar_rw_divto  is rewrite  match '=/'(_, _)  also '=%'  pred OBJ_LESSTHAN_5_BYTES !ISFLOAT
  opnd "= L -> ( ___ANWNON (2 , R L `W9N ]"
# Floating arithmetic: ___ftadd ... for the 24-bit format, ___fladd ... for
# the 32-bit one.
pattern ar_rw_ft  is rewrite  match '+'(_, _)  also '-' '*' '/'  pred TRIFLOAT
  opnd "-> ( ___ftON (2 , R L `W9N ]"
pattern ar_rw_fl  is rewrite  match '+'(_, _)  also '-' '*' '/'  pred ISDOUBLE
  opnd "-> ( ___flON (2 , R L `W9N ]"
pattern ar_rw_ftto  is rewrite  match '=+'(_, _)  also '=-' '=*' '=/'  pred TRIFLOAT
  opnd "= L -> ( ___ftON (2 , R L `W9N ]"
pattern ar_rw_flto  is rewrite  match '=+'(_, _)  also '=-' '=*' '=/'  pred ISDOUBLE
  opnd "= L -> ( ___flON (2 , R L `W9N ]"
pattern ar_rw_ftneg  is rewrite  match '-U'(_)  pred TRIFLOAT  opnd "-> ( ___ftneg (1 L `W9N ]"
pattern ar_rw_flneg  is rewrite  match '-U'(_)  pred ISDOUBLE  opnd "-> ( ___flneg (1 L `W9N ]"
# Integers of 1 to 4 bytes in memory to the 24-bit format (___lbtoft,
# ___awtoft ...; a call, the helpers' own results included, is left alone),
# and both formats to a long, narrowed or widened from there.
pattern ar_rw_toft  is rewrite  match '->'(mem, _)  pred TRIFLOAT !LISFLOAT L.OBJ_LESSTHAN_5_BYTES
  opnd "-> ( ___ALWLtoft (1 L `W9N ]"
pattern ar_rw_fttol  is rewrite  match '->'(_, _)  pred !ISFLOAT LISFLOAT LTRIWORD
  opnd "-> ( ___fttol (1 L `W9N ]"
pattern ar_rw_fltol  is rewrite  match '->'(_, _)  pred !ISFLOAT LISDOUBLE  opnd "-> ( ___fltol (1 L `W9N ]"

# ---- results stored straight into the destination -----------------------------------

# d = a op b byte by byte: each byte of both operands is read before that
# byte of d is written, so d may be either operand.  The operation node is
# not written itself; the store reaches its operands by path (J1 the
# operation, J10 and J11 its operands).  Sums need the carry instruction of
# the enhanced core.
goal ar_lgv "and, or or exclusive or of two values, stored by its parent"
goal ar_lgk "and, or or exclusive or with a literal, stored by its parent"
goal ar_adv "a sum of two values, stored by its parent"
goal ar_adk "a sum with a literal, stored by its parent"
goal ar_sbv "a difference of two values, stored by its parent"
goal ar_sbk "a difference with a literal, stored by its parent"
goal ar_cmv "a complement, stored by its parent"
pattern ar_lgv_p  is ar_lgv  match '&'(wv, wv)  also '|' '^'  pred !ISFLOAT  result none
pattern ar_lgk_p  is ar_lgk  match '&'(wv, imm)  also '|' '^'  pred !ISFLOAT  result none
pattern ar_adv_p  is ar_adv  match '+'(wv, wv)  when VYK14E  pred !ISFLOAT  result none
pattern ar_adk_p  is ar_adk  match '+'(wv, imm)  when VYK14E  pred !ISFLOAT  result none
pattern ar_sbv_p  is ar_sbv  match '-'(wv, wv)  when VYK14E  pred !ISFLOAT  result none
pattern ar_sbk_p  is ar_sbk  match '-'(wv, imm)  when VYK14E  pred !ISFLOAT  result none
pattern ar_cmv_p  is ar_cmv  match '~'(wv)  pred !ISFLOAT  result none

pattern ar_stlgv_2  is code  match '='(mem, ar_lgv)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movf ~0/2J10N,w\n" "OJ1Nwf ~0/2J11N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "OJ1Nwf ~1/2J11N,w\n" "movwf ~1/2L"
pattern ar_stlgk_2  is code  match '='(mem, ar_lgk)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movlw ~0/2J11N\n" "OJ1Nwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movlw ~1/2J11N\n" "OJ1Nwf ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stcmv_2  is code  match '='(mem, ar_cmv)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "comf ~0/2J10N,w\n" "movwf ~0/2L\n" "comf ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stadv_2  is code  match '='(mem, ar_adv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/2J10N,w\n" "addwf ~0/2J11N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "addwfc ~1/2J11N,w\n" "movwf ~1/2L"
pattern ar_stadk_2  is code  match '='(mem, ar_adk)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/2J11N\n" "addwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movlw ~1/2J11N\n" "addwfc ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stsbv_2  is code  match '='(mem, ar_sbv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/2J11N,w\n" "subwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J11N,w\n" "subwfb ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stsbk_2  is code  match '='(mem, ar_sbk)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/2J11N\n" "subwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movlw ~1/2J11N\n" "subwfb ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stlgv_3  is code  match '='(mem, ar_lgv)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movf ~0/3J10N,w\n" "OJ1Nwf ~0/3J11N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "OJ1Nwf ~1/3J11N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n" "OJ1Nwf ~2/3J11N,w\n" "movwf ~2/3L"
pattern ar_stlgk_3  is code  match '='(mem, ar_lgk)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movlw ~0/3J11N\n" "OJ1Nwf ~0/3J10N,w\n" "movwf ~0/3L\n" "movlw ~1/3J11N\n" "OJ1Nwf ~1/3J10N,w\n" "movwf ~1/3L\n" "movlw ~2/3J11N\n" "OJ1Nwf ~2/3J10N,w\n" "movwf ~2/3L"
pattern ar_stcmv_3  is code  match '='(mem, ar_cmv)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "comf ~0/3J10N,w\n" "movwf ~0/3L\n" "comf ~1/3J10N,w\n" "movwf ~1/3L\n" "comf ~2/3J10N,w\n" "movwf ~2/3L"
pattern ar_stadv_3  is code  match '='(mem, ar_adv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/3J10N,w\n" "addwf ~0/3J11N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "addwfc ~1/3J11N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n" "addwfc ~2/3J11N,w\n" "movwf ~2/3L"
pattern ar_stadk_3  is code  match '='(mem, ar_adk)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/3J11N\n" "addwf ~0/3J10N,w\n" "movwf ~0/3L\n" "movlw ~1/3J11N\n" "addwfc ~1/3J10N,w\n" "movwf ~1/3L\n" "movlw ~2/3J11N\n" "addwfc ~2/3J10N,w\n" "movwf ~2/3L"
pattern ar_stsbv_3  is code  match '='(mem, ar_sbv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/3J11N,w\n" "subwf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J11N,w\n" "subwfb ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J11N,w\n" "subwfb ~2/3J10N,w\n" "movwf ~2/3L"
pattern ar_stsbk_3  is code  match '='(mem, ar_sbk)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/3J11N\n" "subwf ~0/3J10N,w\n" "movwf ~0/3L\n" "movlw ~1/3J11N\n" "subwfb ~1/3J10N,w\n" "movwf ~1/3L\n" "movlw ~2/3J11N\n" "subwfb ~2/3J10N,w\n" "movwf ~2/3L"
pattern ar_stlgv_4  is code  match '='(mem, ar_lgv)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movf ~0/4J10N,w\n" "OJ1Nwf ~0/4J11N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "OJ1Nwf ~1/4J11N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n" "OJ1Nwf ~2/4J11N,w\n" "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "OJ1Nwf ~3/4J11N,w\n" "movwf ~3/4L"
pattern ar_stlgk_4  is code  match '='(mem, ar_lgk)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "movlw ~0/4J11N\n" "OJ1Nwf ~0/4J10N,w\n" "movwf ~0/4L\n" "movlw ~1/4J11N\n" "OJ1Nwf ~1/4J10N,w\n" "movwf ~1/4L\n" "movlw ~2/4J11N\n" "OJ1Nwf ~2/4J10N,w\n" "movwf ~2/4L\n" "movlw ~3/4J11N\n" "OJ1Nwf ~3/4J10N,w\n" "movwf ~3/4L"
pattern ar_stcmv_4  is code  match '='(mem, ar_cmv)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag  prio 2
  code "comf ~0/4J10N,w\n" "movwf ~0/4L\n" "comf ~1/4J10N,w\n" "movwf ~1/4L\n" "comf ~2/4J10N,w\n" "movwf ~2/4L\n" "comf ~3/4J10N,w\n" "movwf ~3/4L"
pattern ar_stadv_4  is code  match '='(mem, ar_adv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/4J10N,w\n" "addwf ~0/4J11N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "addwfc ~1/4J11N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n" "addwfc ~2/4J11N,w\n" "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "addwfc ~3/4J11N,w\n" "movwf ~3/4L"
pattern ar_stadk_4  is code  match '='(mem, ar_adk)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/4J11N\n" "addwf ~0/4J10N,w\n" "movwf ~0/4L\n" "movlw ~1/4J11N\n" "addwfc ~1/4J10N,w\n" "movwf ~1/4L\n" "movlw ~2/4J11N\n" "addwfc ~2/4J10N,w\n" "movwf ~2/4L\n" "movlw ~3/4J11N\n" "addwfc ~3/4J10N,w\n" "movwf ~3/4L"
pattern ar_stsbv_4  is code  match '='(mem, ar_sbv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movf ~0/4J11N,w\n" "subwf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J11N,w\n" "subwfb ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J11N,w\n" "subwfb ~2/4J10N,w\n" "movwf ~2/4L\n" "movf ~3/4J11N,w\n" "subwfb ~3/4J10N,w\n" "movwf ~3/4L"
pattern ar_stsbk_4  is code  match '='(mem, ar_sbk)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 2
  code "movlw ~0/4J11N\n" "subwf ~0/4J10N,w\n" "movwf ~0/4L\n" "movlw ~1/4J11N\n" "subwfb ~1/4J10N,w\n" "movwf ~1/4L\n" "movlw ~2/4J11N\n" "subwfb ~2/4J10N,w\n" "movwf ~2/4L\n" "movlw ~3/4J11N\n" "subwfb ~3/4J10N,w\n" "movwf ~3/4L"
# Words on the mid-range core: the carry out of the high byte is not
# needed, so the carry step through W ("skipnc", "addlw 1") is enough.
goal ar_adv2 "a word sum of two values on the mid-range core, stored by its parent"
goal ar_adk2 "a word sum with a literal on the mid-range core, stored by its parent"
goal ar_sbv2 "a word difference of two values on the mid-range core, stored by its parent"
goal ar_sbk2 "a word difference with a literal on the mid-range core, stored by its parent"
pattern ar_adv2_p  is ar_adv2  match '+'(wv, wv)  pred WORD !ISFLOAT  result none
pattern ar_adk2_p  is ar_adk2  match '+'(wv, imm)  pred WORD !ISFLOAT  result none
pattern ar_sbv2_p  is ar_sbv2  match '-'(wv, wv)  pred WORD !ISFLOAT  result none
pattern ar_sbk2_p  is ar_sbk2  match '-'(wv, imm)  pred WORD !ISFLOAT  result none
pattern ar_stadv2  is code  match '='(mem, ar_adv2)  when VYKMID  pred WORD  result none  clobber wreg zflag cflag  prio 1
  code "movf ~0/2J11N,w\n" "addwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J11N,w\n" "skipnc\n" "addlw 1\n"
       "addwf ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stadk2  is code  match '='(mem, ar_adk2)  when VYKMID  pred WORD  result none  clobber wreg zflag cflag  prio 1
  code "movlw ~0/2J11N\n" "addwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movlw ~1/2J11N\n" "skipnc\n" "addlw 1\n"
       "addwf ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stsbv2  is code  match '='(mem, ar_sbv2)  when VYKMID  pred WORD  result none  clobber wreg zflag cflag  prio 1
  code "movf ~0/2J11N,w\n" "subwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J11N,w\n" "skipc\n" "addlw 1\n"
       "subwf ~1/2J10N,w\n" "movwf ~1/2L"
pattern ar_stsbk2  is code  match '='(mem, ar_sbk2)  when VYKMID  pred WORD  result none  clobber wreg zflag cflag  prio 1
  code "movlw ~0/2J11N\n" "subwf ~0/2J10N,w\n" "movwf ~0/2L\n" "movlw ~1/2J11N\n" "skipc\n" "addlw 1\n"
       "subwf ~1/2J10N,w\n" "movwf ~1/2L"

# ---- more byte forms ----------------------------------------------------------------

# W minus memory or a literal: the reversed subtraction, then negated.
pattern ar_sub_b_wm  is w8  match '-'(w8, mem)  when VYK14  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag cflag  code "subwf R,w\n" "sublw 0"
pattern ar_sub_b_wk  is w8  match '-'(w8, imm)  pred ISBYTE  lreg wreg  result left
  flags lsets lres  clobber zflag cflag  code "addlw low(0-(R))"
# Compound assignments of bytes used as values: the object, left in W.
pattern ar_opv_b  is w8  match '=+'(mem, w8)  also '=-' '=&' '=|' '=^'  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  code "ONwf L,f\n" "movf L,w"

pattern ar_predecv_2  is wv  match '=-'(mem, kone)  pred OBJ_2_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/2L,f"
  opnd "L"
pattern ar_wubw_2  is wtmp  match '->'(w8, _)  pred OBJ_2_BYTES !ISFLOAT LUNSBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X0N\n" "clrf X1N"
  opnd "XN"
pattern ar_wsbw_2  is wtmp  match '->'(w8, _)  pred OBJ_2_BYTES !ISFLOAT LSIGNBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N"
  opnd "XN"
pattern ar_predecv_3  is wv  match '=-'(mem, kone)  pred OBJ_3_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/3L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/3L,f"
  opnd "L"
pattern ar_wubw_3  is wtmp  match '->'(w8, _)  pred OBJ_3_BYTES !ISFLOAT LUNSBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X0N\n" "clrf X1N\n" "clrf X2N"
  opnd "XN"
pattern ar_wsbw_3  is wtmp  match '->'(w8, _)  pred OBJ_3_BYTES !ISFLOAT LSIGNBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N\n" "movwf X2N"
  opnd "XN"
pattern ar_predecv_4  is wv  match '=-'(mem, kone)  pred OBJ_4_BYTES !ISFLOAT  result none  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf ~0/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~2/4L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~3/4L,f"
  opnd "L"
pattern ar_wubw_4  is wtmp  match '->'(w8, _)  pred OBJ_4_BYTES !ISFLOAT LUNSBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X00N\n" "clrf X01N\n" "clrf X10N\n" "clrf X11N"
  opnd "XN"
pattern ar_wsbw_4  is wtmp  match '->'(w8, _)  pred OBJ_4_BYTES !ISFLOAT LSIGNBYTE  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag
  code "movwf X00N\n" "movlw 0\n" "btfsc X00N,7\n" "movlw 0ffh\n" "movwf X01N\n" "movwf X10N\n" "movwf X11N"
  opnd "XN"
# Blocks of 16 bytes or more on the enhanced core: a counted loop through
# both indirection registers (FSR0 at 4 and 5, FSR1 at 6 and 7 in every
# bank; their full addresses reach every bank).
goal ar_bsym "a block addressed directly, by its name"
pattern ar_bsym_id  is ar_bsym  match ID  pred DIRECT_ADDR  result none  opnd "SN"
pattern ar_blkloop  is code  match '='(ar_bsym, ar_bsym)  when VYK14E  pred ANY_BIG_OBJ !OBJ_LESSTHAN_16_BYTES COMPILED_STACK
  need tmp1  result none  clobber wreg zflag fsr0l fsr0h fsr1l fsr1h  prio 1
  code "movlw low(R)\n" "movwf 4\n" "movlw high(R)\n" "movwf 5\n" "movlw low(L)\n" "movwf 6\n"
       "movlw high(L)\n" "movwf 7\n" "movlw ZN\n" "movwf XN\n" "\buNN0:\n" "moviw fsr0++\n" "movwi fsr1++\n"
       "decfsz XN,f\n" "goto uNN0"

