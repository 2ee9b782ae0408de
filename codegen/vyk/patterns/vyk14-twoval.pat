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
# A byte shifted logically by a constant as a value: copied into a
# temporary and shifted there, counting in W (the counts 1 and 4, which
# W can take directly, have their own patterns).
pattern tv_shk  is px_bt  match '<<'(sh_bm, kc)  also '>>'  when VYK14  pred ISBYTE !SIGNED  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf L,w\n" "movwf XN\n" "movlw R\n" "\buNN0:\n" "clrc\n" "rONf XN,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
  opnd "XN"
# A computed byte shifted logically by a constant, in its temporary.
pattern tv_shk_t  is px_bt  match '<<'(px_bt, kc)  also '>>'  when VYK14  pred ISBYTE !SIGNED  result left
  flags lsets lres  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rONf L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"  opnd "L"
# A byte kept in a temporary stored.
pattern tv_st_t  is code  match '='(mem, px_bt)  pred ISBYTE  result none  clobber wreg zflag
  code "movf R,w\n" "movwf L"
