# Floating values of the 12/14-bit set (VYK14 and VYK14E, compiled stack):
# the 24-bit and 32-bit formats are integers of 3 and 4 bytes to the
# selector except for constants, which arrive as floating constants and
# are written as the bytes of their bit image.

goal fl_k "a floating constant, read as the bytes of its bit image"
pattern fl_k_f  is fl_k  match FCONST  result none  opnd "VN"

# A floating constant stored: each byte of its image through W, the same
# as an integer literal of that size.
for N in 3 4
pattern fl_st_k_${N}  is code  match '='(mem, fl_k)  pred OBJ_${N}_BYTES  result none  clobber wreg
  code $[k in 0..N-1: "movlw ~${k}/${N}R\n" "movwf ~${k}/${N}L\n"]
endfor

# An integer call result converted to the 24-bit format: the value of a
# call of 1, 2 or 4 bytes goes to the helper of its size and class like an
# integer in memory.  The helper's call replaces the conversion itself (its
# result is the 3-byte bit pattern of the value), so that the new tree holds
# no conversion of a call that this rewrite would take again, whatever
# type an undeclared helper's call is given.  A 3-byte integer result is
# left alone.
goal fl_call "a call, its result converted by its parent"
pattern fl_call_any  is fl_call  match CALL(_, _)  result none
pattern fl_rw_toft_c  is rewrite  match '->'(fl_call, _)  pred TRIFLOAT !LISFLOAT L.OBJ_LESSTHAN_3_BYTES
  opnd "( ___ALWLtoft (1 L ]"
pattern fl_rw_toft_cl  is rewrite  match '->'(fl_call, _)  pred TRIFLOAT !LISFLOAT L.OBJ_4_BYTES
  opnd "( ___ALWLtoft (1 L ]"

# Integers of 1 to 4 bytes in memory to the 32-bit format: ___xxtofl takes
# a signedness flag and the value widened to 32 bits.
pattern fl_rw_tofl_s  is rewrite  match '->'(mem, _)  pred ISDOUBLE !LISFLOAT L.OBJ_LESSTHAN_5_BYTES !L.UNSIGNED
  opnd "-> ( ___xxtofl (2 , 1 -> L `l `W9N ]"
pattern fl_rw_tofl_u  is rewrite  match '->'(mem, _)  pred ISDOUBLE !LISFLOAT L.OBJ_LESSTHAN_5_BYTES L.UNSIGNED
  opnd "-> ( ___xxtofl (2 , 0 -> L `ul `W9N ]"
