# Code-selection patterns of the baseline cores VYK12, VYK12E and VYK12IE.
#
# The 12-bit cores have no addlw, sublw or return (VYK12IE alone has
# return and retfie), so an operation on W and a literal goes through a
# byte temporary (the Y register, a btemp in common memory), and every
# carry or borrow into a higher byte is added to a temporary or as a
# literal 0/1 loaded under a skip.  The conventions of vyk14.pat hold:
# a directly addressed operand selects its own bank, and the instruction
# after a skip is a literal load or works on a temporary only.
#
# A function returns with retlw 0, which overwrites W: no value travels
# in W, so a call's byte result is read from the callee's return area.

# ---- bytes with a literal, through a temporary -------------------------------------------

pattern b12_add_b_wk  is w8  match '+'(w8, imm)  when VYK12  pred ISBYTE  lreg wreg  result left
  flags lsets lres  need btemps  clobber zflag cflag
  code "movwf XN\n" "movlw R\n" "addwf XN,w"
# k - W is k + (-W): the temporary is negated in place.
pattern b12_sub_b_kw  is w8  match '-'(imm, w8)  when VYK12  pred ISBYTE  rreg wreg  result right
  flags rsets rres  need btemps  clobber zflag cflag
  code "movwf XN\n" "comf XN,f\n" "incf XN,f\n" "movlw L\n" "addwf XN,w"
pattern b12_neg_b_w  is w8  match '-U'(w8)  when VYK12  pred ISBYTE  lreg wreg  result left
  flags lsets lres  need btemps  clobber zflag
  code "movwf XN\n" "comf XN,f\n" "incf XN,w"

# ---- a call's byte result ----------------------------------------------------------------

pattern b12_w_cres  is w8  match chain cres  when VYK12  pred ISBYTE  use inW  clobber zflag
  code "movf L,w"  opnd "XN"

# ---- word additions and subtractions into a temporary -------------------------------------

# The carry of the low bytes goes into the high byte of the temporary
# before the other high byte is added.
pattern b12_add_w_mm  is wtmp  match '+'(mem, mem)  when VYK12  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n"
       "incf X1N,f\n" "movf ~1/2R,w\n" "addwf X1N,f"
  opnd "XN"
pattern b12_sub_w_mm  is wtmp  match '-'(mem, mem)  when VYK12  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipc\n"
       "decf X1N,f\n" "movf ~1/2R,w\n" "subwf X1N,f"
  opnd "XN"
pattern b12_add_w_tm  is wtmp  match '+'(wtmp, mem)  when VYK12  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "skipnc\n" "incf ~1/2L,f\n" "movf ~1/2R,w\n" "addwf ~1/2L,f"
  opnd "L"
pattern b12_sub_w_tm  is wtmp  match '-'(wtmp, mem)  when VYK12  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "skipc\n" "decf ~1/2L,f\n" "movf ~1/2R,w\n" "subwf ~1/2L,f"
  opnd "L"
pattern b12_add_w_mk  is wtmp  match '+'(mem, imm)  when VYK12  pred WORD  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n"
       "incf X1N,f\n" "movlw ~1/2R\n" "addwf X1N,f"
  opnd "XN"
pattern b12_add_w_tk  is wtmp  match '+'(wtmp, imm)  when VYK12  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "skipnc\n" "incf ~1/2L,f\n" "movlw ~1/2R\n" "addwf ~1/2L,f"
  opnd "L"
pattern b12_add_w_cm  is wtmp  match '+'(cres, mem)  when VYK12  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n"
       "incf X1N,f\n" "movf ~1/2R,w\n" "addwf X1N,f"
  opnd "XN"

# ---- word additions and subtractions in place ----------------------------------------------

# The carry (or borrow) of the low bytes is loaded as a literal 0 or 1
# under the skip, so that the guarded instruction needs no bank.
pattern b12_addto_w  is code  match '=+'(mem, mem)  when VYK12  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/2L,f\n"
       "movf ~1/2R,w\n" "addwf ~1/2L,f"
pattern b12_addto_wk  is code  match '=+'(mem, imm)  when VYK12  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/2L,f\n"
       "movlw ~1/2R\n" "addwf ~1/2L,f"
pattern b12_subfrom_w  is code  match '=-'(mem, mem)  when VYK12  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf ~0/2L,f\n" "movlw 0\n" "skipc\n" "movlw 1\n" "subwf ~1/2L,f\n"
       "movf ~1/2R,w\n" "subwf ~1/2L,f"

# ---- literals below 256 ------------------------------------------------------------------

# A literal whose high byte is zero adds only its carry to the high byte.
goal b12_kb "a constant from 0 to 255 (high byte zero)"
pattern b12_k_byte  is b12_kb  match CONST  range 0..255  result none  opnd "VN"
pattern b12_addto_wkb  is code  match '=+'(mem, b12_kb)  when VYK12  pred WORD  result none
  clobber wreg zflag cflag  prio 1
  code "movlw R\n" "addwf ~0/2L,f\n" "movlw 0\n" "skipnc\n" "movlw 1\n" "addwf ~1/2L,f"
pattern b12_add_w_tkb  is wtmp  match '+'(wtmp, b12_kb)  when VYK12  pred WORD  result left
  flags lsets lres  clobber wreg zflag cflag  prio 1
  code "movlw R\n" "addwf ~0/2L,f\n" "skipnc\n" "incf ~1/2L,f"  opnd "L"
pattern b12_add_w_mkb  is wtmp  match '+'(mem, b12_kb)  when VYK12  pred WORD  need tmp  result x
  flags xval  clobber wreg zflag cflag  prio 1
  code "movlw R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n" "incf X1N,f"
  opnd "XN"

# ---- calls -------------------------------------------------------------------------------

# A baseline call reaches only the first half of a page, so a function is
# called at its entry stub (entry_ and its name, in the jmp_tab psect),
# which jumps on to its body.
pattern b12_call_v  is code  match CALL(fn, code)  when VYK12  flags call  result none  prio 1
  code "E13Nfcall entry_LE14NE42N"
pattern b12_call_res  is cres  match CALL(fn, code)  when VYK12  pred !RETV_IN_WREG  flags call  result none
  prio 1  code "E13Nfcall entry_LE14NE42N"  opnd "E40N(?SN)E45N"
