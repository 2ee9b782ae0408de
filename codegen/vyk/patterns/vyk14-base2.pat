# Code-selection patterns of the baseline cores (VYK12, VYK12E, VYK12IE)
# for the values of conditions and the stores that small programs on the
# 512-word devices need.  Only baseline instructions: a counted loop counts
# in a btemp with decfsz (there is no addlw), literals go through W.
# Included at the end of vyk14.pat; every name starts with b2_.

# ---- words shifted by a count in memory, into a temporary ---------------------------------

# As in a comparison of (int)b << n: the value is copied into the word
# temporary and the loop runs on it, the count plus 1 in a btemp and the
# loop entered at its test, so that a count of 0 shifts nothing.  The
# promoted value keeps the bits shifted out of the byte.
pattern b2_wshl_u  is wtmp  match '<<'(sh_wb, sh_cnt)  when VYK12  pred WORD L.LUNSBYTE  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf X0N\n" "clrf X1N\n"
       "incf R,w\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_wshl_s  is wtmp  match '<<'(sh_wb, sh_cnt)  when VYK12  pred WORD L.LSIGNBYTE  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N\n"
       "incf R,w\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vshl_2  is wtmp  match '<<'(wv, sh_cnt)  when VYK12  pred OBJ_2_BYTES  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vshr_2  is wtmp  match '>>'(wv, sh_cnt)  when VYK12  pred OBJ_2_BYTES !SIGNED  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X1N,f\n" "rrf X0N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vsar_2  is wtmp  match '>>'(wv, sh_cnt)  when VYK12  pred OBJ_2_BYTES SIGNED  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "incf R,w\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc X1N,7\n" "setc\n" "rrf X1N,f\n"
       "rrf X0N,f\n" "\buNN1:\n" "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"

# ---- string literals --------------------------------------------------------------------

# The address of a string literal as a baseline pointer to constants: its
# offset in the string table (read through the table's computed jump, as
# the constant tables of vyk14-basetab.pat are).
pattern b2_str_s  is imm  match ':s'(_)  when VYK12  result none  prio 1
  opnd "low(E11N-__stringbase)"

# A byte read into W (a character of a string or table) widened to a word
# and compared with a constant from 0 to 127: a zero- or sign-extended
# byte equals such a constant exactly when its low byte does, so the low
# byte decides alone, whichever widening the conversion makes.
goal b2_xw "a byte in W widened to a word"
goal b2_k7 "a constant from 0 to 127"
pattern b2_k7  is b2_k7  match CONST  range 0..127  result none  opnd "VN"
pattern b2_xw_w  is b2_xw  match '->'(w8, _)  when VYK12  pred WORD  result left  flags lsets lres
pattern b2_ne_xk  is skip  match '!='(b2_xw, b2_k7)  also '=='  when VYK12  lreg wreg  result none
  clobber wreg zflag  prio 1  code "xorlw R"  opnd "skipQNz"

# A byte of a string literal: its offset in the string table, plus a
# constant index, in FSR, and one call of the table (the byte comes back
# in W).  The sum's type is not a pointer's, so the constant-table forms of
# vyk14-basetab.pat do not take it.
goal b2_sk "a string literal's offset in the string table plus a constant, in FSR"
pattern b2_sk_plus  is b2_sk  match '+'(=b2_str_s, kc)  when VYK12  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movlw L\n" "movwf fsr\n" "movlw R\n" "addwf fsr,f\n" "E62N"
pattern b2_sk_0  is b2_sk  match ':s'(_)  when VYK12  need fsr0  result x  flags xval  clobber wreg
  code "movlw low(E11N-__stringbase)\n" "movwf fsr\n" "E62N"
pattern b2_ld_s  is w8  match '*U'(b2_sk)  when VYK12  pred ISBYTE  use inW  clobber fsr0 btemp1 zflag  prio 1
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"  opnd "XN"

# ---- values of 2 and 4 bytes shifted by a constant, into a temporary -----------------------

# The loop counts (count + 1) down in a btemp and is entered at its test,
# as the count-in-memory forms above.
pattern b2_vkshl_2  is wtmp  match '<<'(wv, kc)  when VYK12  pred OBJ_2_BYTES  need wtemps  extra tmp1  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (R)+1\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vkshr_2  is wtmp  match '>>'(wv, kc)  when VYK12  pred OBJ_2_BYTES !SIGNED  need wtemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n"
       "movlw (R)+1\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X1N,f\n" "rrf X0N,f\n" "\buNN1:\n"
       "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vkshl_4  is wtmp  match '<<'(wv, kc)  when VYK12  pred OBJ_4_BYTES  need ltemps  extra tmp1  result x
  flags xval  clobber wreg zflag cflag
  code $[k in 0..3: "movf ~${k}/4L,w\n" "movwf X${k}N\n"]
       "movlw (R)+1\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf X0N,f\n" "rlf X1N,f\n" "rlf X2N,f\n"
       "rlf X3N,f\n" "\buNN1:\n" "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"
pattern b2_vkshr_4  is wtmp  match '>>'(wv, kc)  when VYK12  pred OBJ_4_BYTES !SIGNED  need ltemps  extra tmp1
  result x  flags xval  clobber wreg zflag cflag
  code $[k in 0..3: "movf ~${k}/4L,w\n" "movwf X${k}N\n"]
       "movlw (R)+1\n" "movwf YN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf X3N,f\n" "rrf X2N,f\n" "rrf X1N,f\n"
       "rrf X0N,f\n" "\buNN1:\n" "decfsz YN,f\n" "goto uNN0\n" "E60N"
  opnd "XN"

# ---- word constants stored ------------------------------------------------------------------

# Shorter forms of the literal stores, as for the arguments of a call:
# a high byte of zero is cleared, and -1 stores the one literal twice.
goal b2_km1 "the constant -1 (all bits set) of a word"
pattern b2_km1_s  is b2_km1  match CONST  range -1..-1  result none  opnd "VN"
pattern b2_km1_u  is b2_km1  match CONST  range 65535..65535  result none  opnd "VN"
pattern b2_st_wkb  is code  match '='(mem, b12_kb)  also ':='  when VYK12  pred WORD  result none  clobber wreg zflag  prio 1
  code "movlw ~0/2R\n" "movwf ~0/2L\n" "clrf ~1/2L"
pattern b2_st_wm1  is code  match '='(mem, b2_km1)  also ':='  when VYK12  pred WORD  result none  clobber wreg  prio 1
  code "movlw 0ffh\n" "movwf ~0/2L\n" "movwf ~1/2L"

# ---- a word of a constant table subtracted in place ---------------------------------------

# Each table call gives the next byte in W, which is subtracted from the
# object at once; the borrow of the low bytes is taken from the high byte
# before the table's computed jump (an addwf) loses the carry.  No word
# temporary is needed, where building the difference in one would take a
# frame temporary beside the table word's (the table call clears btemp+0
# and uses btemp+1).
pattern b2_subfrom_c2  is code  match '=-'(mem, bt_cpt)  when VYK12  pred OBJ_2_BYTES  result none
  clobber wreg fsr0 btemp0 btemp1 zflag cflag  prio 2
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "subwf E40L~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n"
       "subwf ~1/2L,f\n" "fcall E43N\n" "subwf E40L~1/2L,f"
