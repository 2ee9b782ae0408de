# Objects in linear memory on the enhanced core: an object larger than a
# bank lies across the banks' general-purpose bytes, which FSR0 reaches as
# one run of linear addresses (2000h up).  The object's label is its
# linear address, so it is reached only through FSR0; every name starts
# with pl_.

goal pl_lsym "an object in linear memory"
pattern pl_lsym_id  is pl_lsym  match ID  when VYK14E  pred BIG_OBJ_LIN_ID !DIRECT_ADDR  result none  opnd "SN"

# Its address as a literal, and the address plus a constant offset as a
# value.
pattern pl_ladr  is imm  match '&U'(pl_lsym)  when VYK14E  result none  opnd ["low(L)", "high(L)"]
goal pl_la "the linear address of an object"
pattern pl_la_id  is pl_la  match '&U'(pl_lsym)  when VYK14E  result none  opnd "L"
pattern pl_ladr_k  is wtmp  match '+'(pl_la, kc)  when VYK14E  need tmp  result x  flags xval  clobber wreg
  code "movlw low(L+R)\n" "movwf X0N\n" "movlw high(L+R)\n" "movwf X1N"  opnd "XN"

# A constant address plus a word index, straight into FSR0 (the carry of
# the low byte goes on into the high byte).
pattern pl_cix_kw  is ind_cix  match '+'(imm, wv)  when VYK14E  pred R.WORD  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "addwf ~0/2R,w\n" "movwf fsr0l\n" "movlw ~1/2L\n" "addwfc ~1/2R,w\n" "movwf fsr0h"

# The object itself (its first element, as the tree passes leave it),
# reached through FSR0 like any pointed object.
pattern pl_at_id  is ind_at  match ID  when VYK14E  pred BIG_OBJ_LIN_ID !DIRECT_ADDR  need fsr0  result x  flags xval
  clobber wreg
  code "movlw low(SN)\n" "movwf fsr0l\n" "movlw high(SN)\n" "movwf fsr0h"  opnd "indf0"
