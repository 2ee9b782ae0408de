# Array elements and pointer arithmetic of the 12/14-bit set (VYK14 and
# VYK14E): element offsets scaled by the element size, pointers stepped
# as values, updates of wider objects through a pointer and expressions
# that read two objects through pointers.

goal px_k2 "the count 2"
goal px_k3 "the count 3"
goal px_bt "a byte kept in a temporary"
pattern px_k2  is px_k2  match CONST  range 2..2  result none  opnd "VN"
pattern px_k3  is px_k3  match CONST  range 3..3  result none  opnd "VN"

# ---- scaled element offsets ------------------------------------------------------------

# A byte index times 4 or 8 (the offset of a long or a double element):
# rotated twice or three times through a temporary, the bits the carry
# brought in masked off.
pattern px_shl2_b  is w8  match '<<'(sh_bm, px_k2)  when VYK14  pred ISBYTE  need wreg  extra tmp  result x
  flags xval  clobber cflag zflag  prio 2
  code "rlf L,w\n" "movwf YN\n" "rlf YN,w\n" "andlw 0fch"  opnd "XN"
pattern px_shl3_b  is w8  match '<<'(sh_bm, px_k3)  when VYK14  pred ISBYTE  need wreg  extra tmp  result x
  flags xval  clobber cflag zflag  prio 2
  code "rlf L,w\n" "movwf YN\n" "rlf YN,f\n" "rlf YN,w\n" "andlw 0f8h"  opnd "XN"

# ---- pointers stepped by an element size, as values -------------------------------------

# p++ and p-- by a constant: the object is stepped by the literal in W and
# W becomes the old value again (the new value minus the step).
pattern px_pincv_k  is w8  match '++'(mem, imm)  pred ISBYTE  use inW  clobber zflag cflag
  code "movlw R\n" "addwf L,f\n" "subwf L,w"  opnd "XN"
pattern px_pdecv_k  is w8  match '--'(mem, imm)  pred ISBYTE  use inW  clobber zflag cflag
  code "movlw R\n" "subwf L,f\n" "addwf L,w"  opnd "XN"

# ---- words and longs updated through a pointer -------------------------------------------

pattern px_dec_2  is code  match '=-'(ind_at, kone)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf indf,f\n" "incf fsr,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf indf,f"
pattern px_dec_2_e  is code  match '=-'(ind_at, kone)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "subwf indf0,f\n" "addfsr fsr0,1\n" "movlw 0\n" "subwfb indf0,f"
pattern px_subk_2  is code  match '=-'(ind_at, imm)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "subwf indf,f\n" "incf fsr,f\n" "movlw ~1/2R\n" "skipc\n" "addlw 1\n" "subwf indf,f"
pattern px_subk_2_e  is code  match '=-'(ind_at, imm)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "subwf indf0,f\n" "addfsr fsr0,1\n" "movlw ~1/2R\n" "subwfb indf0,f"

# ---- two objects through pointers --------------------------------------------------------

# The first operand is kept in a temporary while FSR is loaded for the
# second.
pattern px_bt_w  is px_bt  match chain w8  pred ISBYTE  lreg wreg  need tmp  result x  flags xval
  code "movwf XN"  opnd "XN"
pattern px_log_ta  is w8  match '|'(px_bt, ind_at)  also '^' '&' '+'  pred ISBYTE  use inW  clobber zflag cflag
  code "movf R,w\n" "ONwf L,w"  opnd "XN"
pattern px_log_at  is w8  match '|'(ind_at, px_bt)  also '^' '&' '+'  pred ISBYTE  use inW  clobber zflag cflag
  code "movf L,w\n" "ONwf R,w"  opnd "XN"
# A byte copied from one pointed object to another.
pattern px_st_at  is code  match '='(ind_at, px_bt)  pred ISBYTE  result none  clobber wreg zflag
  code "movf R,w\n" "movwf L"

# ---- longs by one in memory -------------------------------------------------------------

# A long reached through its address plus an offset (a member): the carry
# travels in W, so no operand follows a skip.
pattern px_inc_4  is code  match '=+'(mem, kone)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag  prio 1
  code "movlw 1\n" "addwf ~0/4L,f\n" $[k in 1..3: "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~${k}/4L,f\n"]

# ---- constant tables: element offsets plus a constant -------------------------------------

# An element's offset in W plus a constant (the index's own constant part,
# scaled): the byte sum wraps as the narrowed index does, then the table's
# address is added.
goal px_kw "a constant address plus a byte offset in W"
pattern px_kw  is px_kw  match '+'(imm, w8)  rreg wreg  result right  flags rsets rres  opnd "L"
pattern px_cix_kwk_e  is ind_cix  match '+'(px_kw, kc)  when VYK14E  lreg wreg  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "addlw low(R)\n" "addlw ~0/2L\n" "movwf fsr0l\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf fsr0h"
pattern px_cixm_kwk  is ind_cixm  match '+'(px_kw, kc)  when VYKMID  pred L.PTR_TO_CONST  lreg wreg  need fsr0
  result x  flags xval  clobber wreg zflag cflag btemp1
  code "addlw low(R)\n" "addlw ~0/2L\n" "movwf fsr\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf btemp+1"

# ---- longs and mixed pointers through the mid-range core's string table -------------------

# Each call of the table reads the next byte.
pattern px_ldc_4  is wtmp  match '*U'(ind_cixm)  when VYKMID  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg fsr0 btemp1 zflag
  code "E97NE86Nfcall E43N\n" "movwf X00N\n" "fcall E43N\n" "movwf X01N\n" "fcall E43N\n" "movwf X10N\n"
       "fcall E43N\n" "movwf X11N"  opnd "XN"
pattern px_cpc_4  is code  match '='(mem, ind_cpt)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg fsr0 btemp1 zflag  prio 1
  code "E97NE86Nfcall E43N\n" $[k in 0..2: "movwf ~${k}/4L\n" "fcall E43N\n"] "movwf ~3/4L"
# A word through a two-byte pointer that may reach program memory: the
# table serves RAM and program memory alike.
pattern px_ldm_2  is wtmp  match '*U'(wv)  when VYKMID  pred OBJ_2_BYTES L.WORD L.PTR_TO_CONST  need tmp  result x
  flags xval  clobber wreg fsr0 btemp1 zflag
  code "movf ~0/2L,w\n" "movwf fsr\n" "movf ~1/2L,w\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf X0N\n"
       "fcall E43N\n" "movwf X1N"  opnd "XN"

# ---- a computed byte doubled (a word table's index) ------------------------------------------

pattern px_shl1_w  is w8  match '<<'(w8, sh_k1)  pred ISBYTE  lreg wreg  extra tmp  result left  flags lsets lres
  clobber zflag cflag
  code "movwf YN\n" "addwf YN,w"

# ---- a byte in W against an object through a pointer --------------------------------------

pattern px_ne_ta  is skip  match '!='(px_bt, ind_at)  also '=='  result none  clobber wreg zflag
  code "movf R,w\n" "xorwf L,w"  opnd "skipQNz"
pattern px_ne_at  is skip  match '!='(ind_at, px_bt)  also '=='  result none  clobber wreg zflag
  code "movf L,w\n" "xorwf R,w"  opnd "skipQNz"

# ---- a shift count read through a pointer ---------------------------------------------------

pattern px_cnt_at  is sh_cnt  match chain ind_at  pred ISBYTE  result left  flags lsets lres  opnd "L"
# The same as a condition (a truth value, or a part of && and ||).
pattern px_eq_ta_t  is cm_t  match '!='(px_bt, ind_at)  also '=='  result none  clobber wreg zflag
  opnd "movf R,w\n" "xorwf L,w\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"
pattern px_eq_at_t  is cm_t  match '!='(ind_at, px_bt)  also '=='  result none  clobber wreg zflag
  opnd "movf L,w\n" "xorwf R,w\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"
# A byte kept in a temporary against a byte computed in W afterwards (two
# bytes read through pointers that may reach program memory).
pattern px_ne_tw  is skip  match '!='(px_bt, w8)  also '=='  rreg wreg  result none  clobber wreg zflag
  code "xorwf L,w"  opnd "skipQNz"
pattern px_ord_tw  is skip  match '<'(px_bt, w8)  also '>='  pred L.ISBYTE !L.SIGNED  rreg wreg  result none
  clobber wreg zflag cflag  code "subwf L,w"  opnd "skipQNc"

# ---- pointer conversions ---------------------------------------------------------------------

# A one-byte pointer converted to another pointer type and stored in a
# one-byte pointer: the byte is copied (the conversion's own type still has
# the size of a pointer not yet sized by its targets).
goal px_pc "a one-byte pointer converted to another pointer type"
pattern px_pc  is px_pc  match '->'(mem, _)  pred ISPTR L.ISPTR L.ISBYTE  result none  opnd "L"
pattern px_st_pc  is code  match '='(mem, px_pc)  pred ISBYTE ISPTR  result none  clobber wreg zflag  prio 1
  code "movf R,w\n" "movwf L"
# A two-byte pointer stored in a one-byte pointer that shares its targets
# (one bank pair): its low byte.
pattern px_st_pn  is code  match '='(mem, mem)  pred ISBYTE ISPTR R.ISPTR R.WORD  result none  clobber wreg zflag
  prio 1  code "movf ~0/2R,w\n" "movwf L"
