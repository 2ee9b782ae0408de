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
