# Structure copies between an object reached through a pointer and a
# directly addressed one (an element of an array of structures copied to
# or from a temporary or a named structure), byte by byte.  On the
# enhanced core FSR0 holds the pointed object's address and the indexed
# forms of moviw and movwi reach each byte; the directly addressed side
# selects its own bank (ar_blk).
pattern sa_blk_toind_e  is code  match '='(ind_at, ar_blk)  when VYK14E  pred ANY_BIG_OBJ  result none
  clobber wreg zflag
  code "E101N"
pattern sa_blk_fromind_e  is code  match '='(ar_blk, ind_at)  when VYK14E  pred ANY_BIG_OBJ  result none
  clobber wreg zflag
  code "E104N"
