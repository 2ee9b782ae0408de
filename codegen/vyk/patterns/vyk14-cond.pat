# Values that conditions and switches compute before they test them, for
# VYK14 and VYK14E: a constant minus a value, and values shifted by a
# count in memory, built in a temporary of the node's size.  Comparisons
# read the temporary byte by byte (cm_v through wv), assignments copy it.
# Included at the end of vyk14.pat; every name starts with cb_.
#
# - A constant minus a value: on the enhanced core the low byte is one
#   sublw and the others subtract with borrow from the constant's bytes
#   placed in the temporary; on the mid-range core the constant is placed
#   in the temporary and the value's complement added with a carry in of 1,
#   the carry chain of vyk14-arith.pat.
# - A shift by a count in memory copies the value into the temporary and
#   runs the counted loop of vyk14-shifts.pat on it: the count goes into W
#   plus 1 and the loop is entered at its test, so a count of 0 shifts
#   nothing.  The rotates leave W alone.

# ---- a constant minus a value ------------------------------------------------------------

pattern cb_rsub_2_e  is wtmp  match '-'(imm, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "sublw ~0/2L\n" "movwf X0N\n" "movlw ~1/2L\n" "movwf X1N\n" "movf ~1/2R,w\n" "subwfb X1N,f"
  opnd "XN"
pattern cb_rsub_3_e  is wtmp  match '-'(imm, wv)  when VYK14E  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "sublw ~0/3L\n" "movwf X0N\n" "movlw ~1/3L\n" "movwf X1N\n" "movlw ~2/3L\n" "movwf X2N\n"
       "movf ~1/3R,w\n" "subwfb X1N,f\n" "movf ~2/3R,w\n" "subwfb X2N,f"
  opnd "XN"
pattern cb_rsub_4_e  is wtmp  match '-'(imm, wv)  when VYK14E  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "sublw ~0/4L\n" "movwf X00N\n" "movlw ~1/4L\n" "movwf X01N\n" "movlw ~2/4L\n" "movwf X10N\n"
       "movlw ~3/4L\n" "movwf X11N\n" "movf ~1/4R,w\n" "subwfb X01N,f\n" "movf ~2/4R,w\n" "subwfb X10N,f\n"
       "movf ~3/4R,w\n" "subwfb X11N,f"
  opnd "XN"
pattern cb_rsub_2  is wtmp  match '-'(imm, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "movwf X0N\n" "movlw ~1/2L\n" "movwf X1N\n"
       "comf ~0/2R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n"
       "comf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern cb_rsub_3  is wtmp  match '-'(imm, wv)  when VYKMID  pred OBJ_3_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3L\n" "movwf X0N\n" "movlw ~1/3L\n" "movwf X1N\n" "movlw ~2/3L\n" "movwf X2N\n"
       "comf ~0/3R,w\n" "addlw 1\n" "movf X0N,f\n" "skipc\n" "addwf X0N,f\n"
       "comf ~1/3R,w\n" "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f\n"
       "comf ~2/3R,w\n" "skipnc\n" "addlw 1\n" "movf X2N,f\n" "skipc\n" "addwf X2N,f"
  opnd "XN"
pattern cb_rsub_4  is wtmp  match '-'(imm, wv)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4L\n" "movwf X00N\n" "movlw ~1/4L\n" "movwf X01N\n" "movlw ~2/4L\n" "movwf X10N\n" "movlw ~3/4L\n"
       "movwf X11N\n"
       "comf ~0/4R,w\n" "addlw 1\n" "movf X00N,f\n" "skipc\n" "addwf X00N,f\n"
       "comf ~1/4R,w\n" "skipnc\n" "addlw 1\n" "movf X01N,f\n" "skipc\n" "addwf X01N,f\n"
       "comf ~2/4R,w\n" "skipnc\n" "addlw 1\n" "movf X10N,f\n" "skipc\n" "addwf X10N,f\n"
       "comf ~3/4R,w\n" "skipnc\n" "addlw 1\n" "movf X11N,f\n" "skipc\n" "addwf X11N,f"
  opnd "XN"

# ---- shifts by a count in memory, into a temporary -----------------------------------------

# A byte widened to a word and shifted left: the promoted value keeps the
# bits shifted out of the byte, so (int)b << n of 0x81 by 1 is 0x102.
pattern cb_wshl_u  is wtmp  match '<<'(sh_wb, sh_cnt)  when VYK14  pred WORD L.LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf L,w\n" "movwf X0N\n" "clrf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_wshl_s  is wtmp  match '<<'(sh_wb, sh_cnt)  when VYK14  pred WORD L.LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc L,7\n" "movlw 0ffh\n" "movwf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"

# A constant or a value of 2 to 4 bytes shifted by a count in memory, as
# (1UL << i) in a bit test or x >> n in a comparison.
pattern cb_kshl_2  is wtmp  match '<<'(imm, sh_cnt)  when VYK14  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "movwf X0N\n" "movlw ~1/2L\n" "movwf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_kshl_3  is wtmp  match '<<'(imm, sh_cnt)  when VYK14  pred OBJ_3_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3L\n" "movwf X0N\n" "movlw ~1/3L\n" "movwf X1N\n" "movlw ~2/3L\n" "movwf X2N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "rlf X2N,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_kshl_4  is wtmp  match '<<'(imm, sh_cnt)  when VYK14  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4L\n" "movwf X00N\n" "movlw ~1/4L\n" "movwf X01N\n" "movlw ~2/4L\n" "movwf X10N\n" "movlw ~3/4L\n"
       "movwf X11N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X00N,f\n" "rlf X01N,f\n" "rlf X10N,f\n" "rlf X11N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vshl_2  is wtmp  match '<<'(wv, sh_cnt)  when VYK14  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vshl_4  is wtmp  match '<<'(wv, sh_cnt)  when VYK14  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X00N,f\n" "rlf X01N,f\n" "rlf X10N,f\n" "rlf X11N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vshr_2  is wtmp  match '>>'(wv, sh_cnt)  when VYK14  pred OBJ_2_BYTES !SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X1N,f\n" "rrf X0N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vshr_4  is wtmp  match '>>'(wv, sh_cnt)  when VYK14  pred OBJ_4_BYTES !SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X11N,f\n" "rrf X10N,f\n" "rrf X01N,f\n" "rrf X00N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vsar_2  is wtmp  match '>>'(wv, sh_cnt)  when VYK14  pred OBJ_2_BYTES SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc X1N,7\n" "setc\n" "rrf X1N,f\n" "rrf X0N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vsar_4  is wtmp  match '>>'(wv, sh_cnt)  when VYK14  pred OBJ_4_BYTES SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc X11N,7\n" "setc\n" "rrf X11N,f\n" "rrf X10N,f\n"
       "rrf X01N,f\n" "rrf X00N,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"

# A value already in a temporary of its own is shifted there.
pattern cb_tshl_2  is wtmp  match '<<'(wtmp, sh_cnt)  when VYK14  pred OBJ_2_BYTES  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tshl_4  is wtmp  match '<<'(wtmp, sh_cnt)  when VYK14  pred OBJ_4_BYTES  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tshr_2  is wtmp  match '>>'(wtmp, sh_cnt)  when VYK14  pred OBJ_2_BYTES !SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tshr_4  is wtmp  match '>>'(wtmp, sh_cnt)  when VYK14  pred OBJ_4_BYTES !SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tsar_2  is wtmp  match '>>'(wtmp, sh_cnt)  when VYK14  pred OBJ_2_BYTES SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tsar_4  is wtmp  match '>>'(wtmp, sh_cnt)  when VYK14  pred OBJ_4_BYTES SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n"
       "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"

# ---- bit-fields widened ---------------------------------------------------------------------

# A bit-field widened to a word on the mid-range core, as in a sum of
# fields: its storage unit copied into the temporary, shifted right by
# the field's offset (a count of 0 runs no step) and masked to its width.
pattern cb_bfw_b  is wtmp  match '->'(sh_bf, _)  when VYKMID  pred WORD L.ISBYTE  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf L,w\n" "movwf X0N\n" "clrf X1N\n"
       "movlw (CL)+1\n" "goto uNN1\n" "\buNN0:\n" "rrf X0N,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N\n" "movlw low((1<<TL)-1)\n" "andwf X0N,f"
  opnd "XN"
pattern cb_bfw_w  is wtmp  match '->'(sh_bf, _)  when VYKMID  pred WORD L.WORD  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (CL)+1\n" "goto uNN1\n" "\buNN0:\n" "rrf X1N,f\n" "rrf X0N,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N\n" "movlw low((1<<TL)-1)\n" "andwf X0N,f\n" "movlw high((1<<TL)-1)\n" "andwf X1N,f"
  opnd "XN"

# The same by a constant count: the loop counts (count + 1) down in W.
pattern cb_vkshl_2  is wtmp  match '<<'(wv, kc)  when VYK14  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vkshl_4  is wtmp  match '<<'(wv, kc)  when VYK14  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X00N,f\n" "rlf X01N,f\n" "rlf X10N,f\n" "rlf X11N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vkshr_2  is wtmp  match '>>'(wv, kc)  when VYK14  pred OBJ_2_BYTES !SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X1N,f\n" "rrf X0N,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vkshr_4  is wtmp  match '>>'(wv, kc)  when VYK14  pred OBJ_4_BYTES !SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X11N,f\n" "rrf X10N,f\n" "rrf X01N,f\n" "rrf X00N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vksar_2  is wtmp  match '>>'(wv, kc)  when VYK14  pred OBJ_2_BYTES SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc X1N,7\n" "setc\n" "rrf X1N,f\n" "rrf X0N,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_vksar_4  is wtmp  match '>>'(wv, kc)  when VYK14  pred OBJ_4_BYTES SIGNED  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X00N\n" "movf ~1/4L,w\n" "movwf X01N\n" "movf ~2/4L,w\n" "movwf X10N\n"
       "movf ~3/4L,w\n" "movwf X11N\n"
       "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc X11N,7\n" "setc\n" "rrf X11N,f\n" "rrf X10N,f\n"
       "rrf X01N,f\n" "rrf X00N,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern cb_tkshl_2  is wtmp  match '<<'(wtmp, kc)  when VYK14  pred OBJ_2_BYTES  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tkshl_4  is wtmp  match '<<'(wtmp, kc)  when VYK14  pred OBJ_4_BYTES  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tkshr_2  is wtmp  match '>>'(wtmp, kc)  when VYK14  pred OBJ_2_BYTES !SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tkshr_4  is wtmp  match '>>'(wtmp, kc)  when VYK14  pred OBJ_4_BYTES !SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tksar_2  is wtmp  match '>>'(wtmp, kc)  when VYK14  pred OBJ_2_BYTES SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
pattern cb_tksar_4  is wtmp  match '>>'(wtmp, kc)  when VYK14  pred OBJ_4_BYTES SIGNED  result left  flags lsets lres
  clobber wreg zflag cflag  prio 1
  code "movlw (R)+1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n"
       "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
  opnd "L"
