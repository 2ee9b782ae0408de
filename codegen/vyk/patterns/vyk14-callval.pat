# Call values of the 12/14-bit set (VYK14 and VYK14E, compiled stack):
# structure results, function addresses as values and compared.
#
# A call's value of two bytes or more is left in the callee's parameter
# area (the goal cres); a value that must live through another call is
# read from a temporary of the caller instead, which the code generator
# assigns in a statement of its own before the one that needs it.

# ---- structure results ---------------------------------------------------------------------

# A structure or union of 5 bytes or more returned in the callee's
# parameter area, copied byte by byte like a block between named objects.
goal cv_bres "a call's structure result in the callee's parameter area, its address parenthesised"
pattern cv_bres_d  is cv_bres  match CALL(fn, code)  pred ANY_BIG_OBJ !RETV_IN_WREG  flags call  result none
  code "E13Nfcall LE14NE42N"  opnd "E40N((?SN)E45N)"
pattern cv_bres_p  is cv_bres  match CALL(cl_fp, code)  when VYKMID  pred ANY_BIG_OBJ  flags call  result none
  code "E13NE17Nmovf L,w\n" "fcall E92NfptableE14NE42N"  opnd "E40N((?SN)E45N)"
pattern cv_bres_pe  is cv_bres  match CALL(cl_fp, code)  when VYK14E  pred ANY_BIG_OBJ  flags call  result none
  code "E13Nmovf ~1/2L,w\n" "movwf pclath\n" "movf ~0/2L,w\n" "callw\n" "pagesel $E14NE42N"
  opnd "E40N((?SN)E45N)"
pattern cv_bcpy  is code  match '='(ar_blk, cv_bres)  pred ANY_BIG_OBJ  result none  clobber wreg zflag
  code "E105N"

# ---- function addresses -----------------------------------------------------------------------

# On the mid-range core a function's address is its one-byte index in the
# function-pointer table: into W for a return value or a comparison.
pattern cv_w_fidx  is w8  match chain cl_fidx  when VYKMID  use inW  prio 2  code "movlw L"  opnd "XN"
pattern cv_eq_fidx  is cm_t  match '!='(cm_v, cl_fidx)  also '=='  when VYKMID  pred L.ISBYTE  result none  prio 2
  clobber wreg zflag
  opnd "movlw R\n" "xorwf L,w\n" "skipQNz\n" "goto uNN1\n" "goto uNN0"
# The same as the skip over a branch, tried before the literal forms (a
# function's name is no literal address on this core).
pattern cv_ne_fidx  is skip  match '!='(w8, cl_fidx)  also '=='  when VYKMID  lreg wreg  result none
  clobber wreg zflag  prio 2  code "xorlw R"  opnd "skipQNz"
