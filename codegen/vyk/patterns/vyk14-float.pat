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

# ---- moving a 24-bit pattern within 32 bits ---------------------------------------------

# The 24-bit helpers hand their operands to the 32-bit core as 3 bytes
# widened to 4 and shifted up by a byte, and take the result back down by a
# byte: these move the bytes in place, with no temporary.
goal fl_wu3 "an unsigned 3-byte value widened to 4 bytes"
pattern fl_wu3_mem  is fl_wu3  match '->'(mem, _)  pred OBJ_4_BYTES L.OBJ_3_BYTES L.UNSIGNED !LISFLOAT  result none
  opnd "L"
pattern fl_st_l_ut  is code  match '='(mem, fl_wu3)  pred OBJ_4_BYTES !ISFLOAT  result none  prio 2  clobber wreg zflag
  code "movf ~0/3R,w\n" "movwf ~0/4L\n" "movf ~1/3R,w\n" "movwf ~1/4L\n" "movf ~2/3R,w\n" "movwf ~2/4L\n" "clrf ~3/4L"
pattern fl_shr8_4  is code  match '=>>'(mem, sh_k8)  pred OBJ_4_BYTES UNSIGNED !ISFLOAT  result none  prio 2
  clobber wreg zflag
  code "movf ~1/4L,w\n" "movwf ~0/4L\n" "movf ~2/4L,w\n" "movwf ~1/4L\n" "movf ~3/4L,w\n" "movwf ~2/4L\n" "clrf ~3/4L"
pattern fl_shl8_4  is code  match '=<<'(mem, sh_k8)  pred OBJ_4_BYTES !ISFLOAT  result none  prio 2
  clobber wreg zflag
  code "movf ~2/4L,w\n" "movwf ~3/4L\n" "movf ~1/4L,w\n" "movwf ~2/4L\n" "movf ~0/4L,w\n" "movwf ~1/4L\n" "clrf ~0/4L"

# ---- equality of 24-bit values ------------------------------------------------------------

# Zeros of either sign are equal: values whose bits differ are still equal
# when neither has an exponent (bits 15 to 22).  Like the other byte-wise
# comparisons, every exit follows an access to the left operand.
pattern fl_eq_vv_3  is cm_t  match '!='(cm_v, cm_v)  also '=='  pred L.TRIFLOAT  result none  clobber wreg zflag
  prio 2
  opnd "movf ~0/3R,w\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~1/3R,w\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movf ~2/3R,w\n" "xorwf ~2/3L,w\n"
       "skipnz\n" "goto uNN6\n"
       "\buNN5:\n"
       "movf ~2/3R,w\n" "iorwf ~2/3L,w\n" "andlw 07fh\n"
       "skipz\n" "goto uNN6\n"
       "movf ~1/3R,w\n" "iorwf ~1/3L,w\n" "andlw 080h\n"
       "\buNN6:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
# Against a zero constant (0.0 or -0.0, or the integer 0 the tree passes
# leave for it): the exponent alone decides.
goal fl_z "a zero constant compared with a float"
pattern fl_z_f  is fl_z  match FCONST  pred ISZERO  result none  opnd "VN"
pattern fl_z_k  is fl_z  match CONST  range 0..0  result none  opnd "VN"
pattern fl_eq_vz_3  is cm_t  match '!='(cm_v, fl_z)  also '=='  pred L.TRIFLOAT  result none  clobber wreg zflag
  prio 2
  opnd "movf ~2/3L,w\n" "andlw 07fh\n"
       "skipz\n" "goto uNN6\n"
       "movf ~1/3L,w\n" "andlw 080h\n"
       "\buNN6:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"

# ---- 24-bit values through a pointer --------------------------------------------------

# A 3-byte value read through a pointer straight into memory (a double
# taken from a variable argument list, for instance), like the word and
# long copies of the pointer patterns.
pattern fl_ind_cp_3  is code  match '='(mem, ind_at)  when VYKMID  pred OBJ_3_BYTES  result none  clobber wreg zflag
  prio 1  code "movf indf,w\n" "movwf ~0/3L\n" "incf fsr,f\n" "movf indf,w\n" "movwf ~1/3L\n" "incf fsr,f\n"
               "movf indf,w\n" "movwf ~2/3L"
pattern fl_ind_cp_3_e  is code  match '='(mem, ind_at)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag  prio 1  code $[k in 0..2: "moviw [${k}]fsr0\n" "movwf ~${k}/3L\n"]

# ---- comparisons with a floating constant on the left -------------------------------------

# A double constant is typed by the format of 32-bit doubles, so the
# comparisons of the 24-bit format are known by their right operand here.
pattern fl_rw_ftlt_k  is rewrite  match '<'(fl_k, _)  pred R.TRIFLOAT  opnd "== 0 ( ___ftge (2 , L R ]"
pattern fl_rw_ftge_k  is rewrite  match '>='(fl_k, _)  pred R.TRIFLOAT  opnd "!= 0 ( ___ftge (2 , L R ]"
pattern fl_rw_ftgt_k  is rewrite  match '>'(fl_k, _)  pred R.TRIFLOAT  opnd "== 0 ( ___ftge (2 , R L ]"
pattern fl_rw_ftle_k  is rewrite  match '<='(fl_k, _)  pred R.TRIFLOAT  opnd "!= 0 ( ___ftge (2 , R L ]"

# The same as the branch of a statement (before the base set's byte-wise
# test of a constant, which would take -0.0 for nonzero).
pattern fl_eq_vz_br  is br  match '!='(mem, fl_z)  also '=='  pred L.TRIFLOAT  result none  clobber wreg zflag
  prio 3
  code "movf ~2/3L,w\n" "andlw 07fh\n"
       "skipz\n" "goto uNN6\n"
       "movf ~1/3L,w\n" "andlw 080h\n"
       "\buNN6:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"

# ---- between the two formats (--float=24 with --double=32) --------------------------------

# The 32-bit layout is the 24-bit one with 8 more fraction bits, so a float
# widens exactly by a byte moved up, and a double narrows by dropping its
# low fraction byte (toward zero: the value is one of the two nearest ones
# of the shorter format, as the language allows).
goal fl_f2d "a 24-bit float widened to the 32-bit format"
goal fl_d2f "a 32-bit double narrowed to the 24-bit format"
pattern fl_f2d_mem  is fl_f2d  match '->'(mem, _)  pred TRI_TO_DOUBLE  result none  opnd "L"
pattern fl_d2f_mem  is fl_d2f  match '->'(mem, _)  pred DOUBLE_TO_TRI  result none  opnd "L"
pattern fl_st_f2d  is code  match '='(mem, fl_f2d)  pred OBJ_4_BYTES  result none  prio 2  clobber wreg zflag
  code "movf ~2/3R,w\n" "movwf ~3/4L\n" "movf ~1/3R,w\n" "movwf ~2/4L\n" "movf ~0/3R,w\n" "movwf ~1/4L\n" "clrf ~0/4L"
pattern fl_st_d2f  is code  match '='(mem, fl_d2f)  pred OBJ_3_BYTES  result none  prio 2  clobber wreg zflag
  code "movf ~1/4R,w\n" "movwf ~0/3L\n" "movf ~2/4R,w\n" "movwf ~1/3L\n" "movf ~3/4R,w\n" "movwf ~2/3L"
