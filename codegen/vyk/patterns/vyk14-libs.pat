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
