# Pointer values of the 12/14-bit set (VYK14 and VYK14E) as the C
# library's string, memory and search functions use them: pointers
# converted between classes of one size, and pointer results of calls
# stored in narrower pointers.

# ---- pointer conversions of one size ------------------------------------------------------

# A two-byte pointer converted to another two-byte pointer type keeps its
# bytes: RAM addresses and program-memory addresses (80h in the high byte)
# mean the same in every two-byte class.
pattern lb_pcv_w  is wv  match '->'(mem, _)  pred ISPTR WORD L.ISPTR L.WORD  result none  opnd "L"

# ---- two-byte pointers stored in one-byte pointers ------------------------------------------

# A one-byte pointer's targets lie in one bank pair, so a two-byte value
# stored in it (a call's result, a temporary) gives its low byte.
pattern lb_st_pn  is code  match '='(mem, wv)  pred ISBYTE ISPTR R.ISPTR R.WORD  result none  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf L"

# A one-byte pointer converted to another pointer type and stored through
# a pointer to a pointer (a string function's end pointer): the byte is
# copied after FSR holds the destination's address.
pattern lb_ist_pc  is code  match '='(ind_at, px_pc)  pred ISBYTE ISPTR  result none  clobber wreg zflag  prio 1
  code "movf R,w\n" "movwf L"

# ---- constant addresses widened -----------------------------------------------------------

# A constant address (a named object plus an offset) converted to a wider
# pointer type: both bytes are the literal's, so a program-memory address
# keeps its 80h (the byte widening's cleared high byte would make it a RAM
# address).
pattern lb_pk_t  is wtmp  match '->'(imm, _)  pred ISPTR WORD L.ISPTR  need tmp  result x  flags xval  clobber wreg
  prio 2  code "movlw ~0/2L\n" "movwf X0N\n" "movlw ~1/2L\n" "movwf X1N"  opnd "XN"

# ---- one-byte pointers widened ------------------------------------------------------------

# A one-byte pointer computed in W (an element's address, a returned
# pointer) widened to two bytes: a RAM pointer takes the high byte of the
# bank pair it reaches, a pointer into the mid-range core's small string
# table 80h; null stays 0.
pattern lb_pw_ram  is wtmp  match '->'(w8, _)  pred ISPTR WORD L.ISBYTE L.ISBANKPTR  lreg wreg  need tmp  result x
  flags xval  clobber wreg zflag  prio 3
  code "movwf X0N\n" "movf X0N,f\n" "movlw 0\n" "btfss status,2\n" "movlw E52L\n" "movwf X1N"  opnd "XN"
pattern lb_pw_code  is wtmp  match '->'(w8, _)  when VYKMID  pred WORD L.ISBYTE L.PTR_TO_CONST SMALL_CONST_DATA  lreg wreg
  need tmp  result x
  flags xval  clobber wreg zflag  prio 3
  code "movwf X0N\n" "movf X0N,f\n" "movlw 0\n" "btfss status,2\n" "movlw 80h\n" "movwf X1N"  opnd "XN"

# On the enhanced core a program-memory address is two bytes even where
# the tree passes typed the sum of a constant's address and a byte index
# as one: the sum is made at two bytes, the carry into the high byte.
goal lb_kxw "a constant address plus a byte: the low byte of the sum in W, its carry in C"
pattern lb_kxw_m  is lb_kxw  match '+'(imm, mem)  when VYK14E  pred R.ISBYTE  result none  clobber wreg zflag cflag
  code "movf R,w\n" "addlw ~0/2L"  opnd "L"
pattern lb_kxw_w  is lb_kxw  match '+'(imm, w8)  when VYK14E  pred R.ISBYTE  rreg wreg  result none  clobber wreg zflag cflag
  code "addlw ~0/2L"  opnd "L"
pattern lb_pkx_e  is wtmp  match '->'(lb_kxw, _)  when VYK14E  pred ISPTR WORD L.PTR_TO_CONST  need tmp  result x  flags xval
  clobber wreg zflag cflag  prio 3
  code "movwf X0N\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf X1N"  opnd "XN"
