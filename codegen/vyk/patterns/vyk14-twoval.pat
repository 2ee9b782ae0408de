# Byte operations on two computed values: a value that needs W while it
# is computed is kept in a temporary (`px_bt`) while the other is
# computed, then the operation reads the temporary (shifts of both
# operands, truth values in arithmetic, calls on both sides).
goal tv_fo "a byte operand read from a file register: memory or a temporary"
pattern tv_fo_m  is tv_fo  match chain mem  pred ISBYTE  result none  opnd "L"
pattern tv_fo_t  is tv_fo  match chain px_bt  pred ISBYTE  result none  opnd "L"
# The left operand in a temporary, the right one computed into W.
pattern tv_op_tw  is w8  match '+'(px_bt, w8)  also '-' '&' '|' '^'  pred ISBYTE  rreg wreg  result right
  flags rsets rres  clobber zflag cflag  code "ONwf L,w"
# Both operands in file registers, at least one of them a temporary.
pattern tv_op_tf  is w8  match '+'(px_bt, tv_fo)  also '-' '&' '|' '^'  pred ISBYTE  use inW  clobber zflag cflag
  code "movf R,w\n" "ONwf L,w"  opnd "XN"
pattern tv_op_ft  is w8  match '+'(mem, px_bt)  also '-' '&' '|' '^'  pred ISBYTE  use inW  clobber zflag cflag
  code "movf R,w\n" "ONwf L,w"  opnd "XN"
pattern tv_op_tk  is w8  match '+'(px_bt, imm)  also '-' '&' '|' '^'  pred ISBYTE  use inW  clobber zflag cflag
  code "movlw R\n" "ONwf L,w"  opnd "XN"
# A computed byte in a temporary combined into an object in place.
pattern tv_opto_t  is code  match '=+'(mem, px_bt)  also '=-' '=&' '=|' '=^'  pred ISBYTE  result none
  clobber wreg zflag cflag  code "movf R,w\n" "ONwf L,f"
# A byte shifted by a constant as a value: copied into a temporary and
# shifted there, counting in W (the counts 1 and 4, which W can take
# directly, have their own patterns).
pattern tv_shlk  is px_bt  match '<<'(sh_bm, kc)  when VYK14  pred ISBYTE  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf XN\n" "movlw R\n" "\buNN0:\n" "clrc\n" "rlf XN,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
  opnd "XN"
pattern tv_shk  is px_bt  match '>>'(sh_bm, kc)  when VYK14  pred ISBYTE !SIGNED  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf XN\n" "movlw R\n" "\buNN0:\n" "clrc\n" "rrf XN,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
  opnd "XN"
# A computed byte shifted by a constant, in its temporary.
pattern tv_shlk_t  is px_bt  match '<<'(px_bt, kc)  when VYK14  pred ISBYTE  result left
  flags lsets lres  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rlf L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"  opnd "L"
pattern tv_shk_t  is px_bt  match '>>'(px_bt, kc)  when VYK14  pred ISBYTE !SIGNED  result left
  flags lsets lres  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rrf L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"  opnd "L"
# A signed byte shifted right by a constant: the sign enters at the top.
pattern tv_shak  is px_bt  match '>>'(sh_bm, kc)  when VYK14  pred ISBYTE SIGNED  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf XN\n" "movlw R\n" "\buNN0:\n" "clrc\n" "btfsc XN,7\n" "setc\n" "rrf XN,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
  opnd "XN"
pattern tv_shak_t  is px_bt  match '>>'(px_bt, kc)  when VYK14  pred ISBYTE SIGNED  result left
  flags lsets lres  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
  opnd "L"
# A byte kept in a temporary stored.
pattern tv_st_t  is code  match '='(mem, px_bt)  pred ISBYTE  result none  clobber wreg zflag
  code "movf R,w\n" "movwf L"
# A byte in a temporary widened.
pattern tv_wub_2  is wtmp  match '->'(px_bt, _)  pred OBJ_2_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X0N\n" "clrf X1N"
  opnd "XN"
pattern tv_wsb_2  is wtmp  match '->'(px_bt, _)  pred OBJ_2_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N"
  opnd "XN"
pattern tv_wub_3  is wtmp  match '->'(px_bt, _)  pred OBJ_3_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X0N\n" "clrf X1N\n" "clrf X2N"
  opnd "XN"
pattern tv_wsb_3  is wtmp  match '->'(px_bt, _)  pred OBJ_3_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X0N\n" "movlw 0\n" "btfsc X0N,7\n" "movlw 0ffh\n" "movwf X1N\n" "movwf X2N"
  opnd "XN"
pattern tv_wub_4  is wtmp  match '->'(px_bt, _)  pred OBJ_4_BYTES !ISFLOAT LUNSBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X00N\n" "clrf X01N\n" "clrf X10N\n" "clrf X11N"
  opnd "XN"
pattern tv_wsb_4  is wtmp  match '->'(px_bt, _)  pred OBJ_4_BYTES !ISFLOAT LSIGNBYTE  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf X00N\n" "movlw 0\n" "btfsc X00N,7\n" "movlw 0ffh\n" "movwf X01N\n" "movwf X10N\n" "movwf X11N"
  opnd "XN"
# A computed byte kept in a temporary compared with a constant, as a
# condition (a shifted byte's truth value).
pattern tv_eq_tk  is cm_t  match '!='(px_bt, imm)  also '=='  pred L.ISBYTE  result none  clobber wreg zflag
  opnd "movlw R\n" "xorwf L,w\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern tv_ord_tk  is cm_t  match '<'(px_bt, imm)  also '>='  pred L.ISBYTE !L.SIGNED  result none
  clobber wreg zflag cflag
  opnd "movlw R\n" "subwf L,w\n"
       "skipQNc\n" "goto uNN1\n" "goto uNN0"
