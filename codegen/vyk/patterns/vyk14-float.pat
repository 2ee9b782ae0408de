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
