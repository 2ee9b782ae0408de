# Three-byte objects (24-bit floats, short longs, three-byte structures)
# reached through their address: array elements by an index and members
# of structures through a pointer.  Like the word and long forms of the
# pointer patterns, the mid-range core steps FSR over the bytes (the
# address is used up) and the enhanced core reads and writes at offsets
# from FSR0.

pattern fm_st_3  is code  match '='(ind_at, wv)  when VYKMID  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code $[k in 0..1: "movf ~${k}/3R,w\n" "movwf indf\n" "incf fsr,f\n"] "movf ~2/3R,w\n" "movwf indf"
pattern fm_st_3_e  is code  match '='(ind_at, wv)  when VYK14E  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code $[k in 0..2: "movf ~${k}/3R,w\n" "movwi [${k}]fsr0\n"]

pattern fm_zero_3  is code  match '='(ind_at, kzero)  when VYKMID  pred OBJ_3_BYTES  result none  clobber zflag
  prio 1  code $[k in 0..1: "clrf indf\n" "incf fsr,f\n"] "clrf indf"
pattern fm_zero_3_e  is code  match '='(ind_at, kzero)  when VYK14E  pred OBJ_3_BYTES  result none  clobber wreg
  prio 1  code "movlw 0\n" $[k in 0..2: "movwi [${k}]fsr0\n"]

# Constants: an integer literal, or a floating constant as the bytes of
# its bit image.
goal fm_k "a constant stored through a pointer"
pattern fm_k_i  is fm_k  match CONST  result none  opnd "VN"
pattern fm_k_f  is fm_k  match FCONST  result none  opnd "VN"
pattern fm_stk_3  is code  match '='(ind_at, fm_k)  when VYKMID  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code $[k in 0..1: "movlw ~${k}/3R\n" "movwf indf\n" "incf fsr,f\n"] "movlw ~2/3R\n" "movwf indf"
pattern fm_stk_3_e  is code  match '='(ind_at, fm_k)  when VYK14E  pred OBJ_3_BYTES  result none  clobber wreg
  code $[k in 0..2: "movlw ~${k}/3R\n" "movwi [${k}]fsr0\n"]

# Read into a temporary.
pattern fm_ld_3  is wtmp  match chain ind_at  when VYKMID  pred OBJ_3_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf indf,w\n" "movwf X0N\n" "incf fsr,f\n" "movf indf,w\n" "movwf X1N\n" "incf fsr,f\n"
       "movf indf,w\n" "movwf X2N"  opnd "XN"
pattern fm_ld_3_e  is wtmp  match chain ind_at  when VYK14E  pred OBJ_3_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "moviw [0]fsr0\n" "movwf X0N\n" "moviw [1]fsr0\n" "movwf X1N\n" "moviw [2]fsr0\n" "movwf X2N"  opnd "XN"

# A three-byte constant in program memory on the mid-range core: each call
# of the string table reads the next byte.
pattern fm_cpc_3  is code  match '='(mem, ind_cpt)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg fsr0 btemp1 zflag  prio 1
  code "E97NE86Nfcall E43N\n" $[k in 0..1: "movwf ~${k}/3L\n" "fcall E43N\n"] "movwf ~2/3L"
pattern fm_ldc_3  is wtmp  match '*U'(ind_cixm)  when VYKMID  pred OBJ_3_BYTES  need tmp  result x  flags xval
  clobber wreg fsr0 btemp1 zflag
  code "E97NE86Nfcall E43N\n" "movwf X0N\n" "fcall E43N\n" "movwf X1N\n" "fcall E43N\n" "movwf X2N"  opnd "XN"

# ---- a byte index times 3 (the offset of a 3-byte element) ----------------------------------

# Twice the byte plus the byte, in W, rather than a call of the byte
# multiplication: the rewrite that would make that call is held back.
pattern fm_rw_mul3  is rewrite  match '*'(sh_bm, px_k3)  when VYK14  pred ISBYTE  prio 1
pattern fm_mul3_b  is w8  match '*'(sh_bm, px_k3)  when VYKMID  pred ISBYTE  use inW  clobber zflag cflag  prio 2
  code "rlf L,w\n" "andlw 0feh\n" "addwf L,w"  opnd "XN"
pattern fm_mul3_b_e  is w8  match '*'(sh_bm, px_k3)  when VYK14E  pred ISBYTE  use inW  clobber zflag cflag  prio 2
  code "lslf L,w\n" "addwf L,w"  opnd "XN"
