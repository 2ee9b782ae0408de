# Code-selection patterns of the baseline cores VYK12, VYK12E and VYK12IE.
#
# The 12-bit cores have no addlw, sublw or return (VYK12IE alone has
# return and retfie), so an operation on W and a literal goes through a
# byte temporary (the Y register, a btemp in common memory), and every
# carry or borrow into a higher byte is added to a temporary or as a
# literal 0/1 loaded under a skip.  Temporaries are the btemp registers
# of common memory (wtemps, ttemps, ltemps by size), which need no bank
# selection.  The conventions of vyk14.pat hold:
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
pattern b12_add_w_mm  is wtmp  match '+'(mem, mem)  when VYK12  pred WORD  need wtemps  result x
  flags xval  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n"
       "incf X1N,f\n" "movf ~1/2R,w\n" "addwf X1N,f"
  opnd "XN"
pattern b12_sub_w_mm  is wtmp  match '-'(mem, mem)  when VYK12  pred WORD  need wtemps  result x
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
pattern b12_add_w_mk  is wtmp  match '+'(mem, imm)  when VYK12  pred WORD  need wtemps  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "skipnc\n"
       "incf X1N,f\n" "movlw ~1/2R\n" "addwf X1N,f"
  opnd "XN"
pattern b12_add_w_tk  is wtmp  match '+'(wtmp, imm)  when VYK12  pred WORD  result left  flags lsets lres
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf ~0/2L,f\n" "skipnc\n" "incf ~1/2L,f\n" "movlw ~1/2R\n" "addwf ~1/2L,f"
  opnd "L"
pattern b12_add_w_cm  is wtmp  match '+'(cres, mem)  when VYK12  pred WORD  need wtemps  result x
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
pattern b12_add_w_mkb  is wtmp  match '+'(mem, b12_kb)  when VYK12  pred WORD  need wtemps  result x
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

# ---- 2, 3 and 4-byte arithmetic ----------------------------------------------------------

# A sum of several bytes carries from byte to byte without addlw: with the
# operand byte in W, "skipnc" then "incfsz" reads the byte plus the carry
# into W and skips the add when that wraps to 0 (the byte of the sum is
# then unchanged and the carry goes on).  The incremented operand is the
# goal b12_rv, whose bank the template selects (E40) before its first
# byte, so the guarded instructions need no bank; the sum is built in a
# temporary.  A difference takes the borrow the same way.
goal b12_rv "an operand read byte by byte whose bank the template selects"
pattern b12_rv_id  is b12_rv  match ID  pred DIRECT_ADDR  result none  opnd "(SN)E45N"
pattern b12_rv_tmp  is b12_rv  match chain wtmp  result left  flags lsets lres  opnd "L"

pattern b12_addv_2  is wtmp  match '+'(wv, b12_rv)  when VYK12  pred OBJ_2_BYTES !ISFLOAT  need wtemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movf E40R~0/2R,w\n" "addwf X0N,f\n" "movf ~1/2R,w\n" "skipnc\n" "incfsz ~1/2R,w\n" "addwf X1N,f"
  opnd "XN"
pattern b12_addvr_2  is wtmp  match '+'(b12_rv, wv)  when VYK12  pred OBJ_2_BYTES !ISFLOAT  need wtemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "movwf X1N\n" "movf E40L~0/2L,w\n" "addwf X0N,f\n" "movf ~1/2L,w\n" "skipnc\n" "incfsz ~1/2L,w\n" "addwf X1N,f"
  opnd "XN"
pattern b12_subv_2  is wtmp  match '-'(wv, b12_rv)  when VYK12  pred OBJ_2_BYTES !ISFLOAT  need wtemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movf E40R~0/2R,w\n" "subwf X0N,f\n" "movf ~1/2R,w\n" "skipc\n" "incfsz ~1/2R,w\n" "subwf X1N,f"
  opnd "XN"
pattern b12_addk_2  is wtmp  match '+'(b12_rv, imm)  when VYK12  pred OBJ_2_BYTES !ISFLOAT  need wtemps  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "movwf X0N\n" "movlw ~1/2R\n" "movwf X1N\n" "movf E40L~0/2L,w\n" "addwf X0N,f\n" "movf ~1/2L,w\n" "skipnc\n" "incfsz ~1/2L,w\n" "addwf X1N,f"
  opnd "XN"
pattern b12_addv_3  is wtmp  match '+'(wv, b12_rv)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movf E40R~0/3R,w\n" "addwf X0N,f\n" "movf ~1/3R,w\n" "skipnc\n" "incfsz ~1/3R,w\n" "addwf X1N,f\n" "movf ~2/3R,w\n" "skipnc\n" "incfsz ~2/3R,w\n" "addwf X2N,f"
  opnd "XN"
pattern b12_addvr_3  is wtmp  match '+'(b12_rv, wv)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3R,w\n" "movwf X0N\n" "movf ~1/3R,w\n" "movwf X1N\n" "movf ~2/3R,w\n" "movwf X2N\n" "movf E40L~0/3L,w\n" "addwf X0N,f\n" "movf ~1/3L,w\n" "skipnc\n" "incfsz ~1/3L,w\n" "addwf X1N,f\n" "movf ~2/3L,w\n" "skipnc\n" "incfsz ~2/3L,w\n" "addwf X2N,f"
  opnd "XN"
pattern b12_subv_3  is wtmp  match '-'(wv, b12_rv)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movf E40R~0/3R,w\n" "subwf X0N,f\n" "movf ~1/3R,w\n" "skipc\n" "incfsz ~1/3R,w\n" "subwf X1N,f\n" "movf ~2/3R,w\n" "skipc\n" "incfsz ~2/3R,w\n" "subwf X2N,f"
  opnd "XN"
pattern b12_addk_3  is wtmp  match '+'(b12_rv, imm)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "movwf X0N\n" "movlw ~1/3R\n" "movwf X1N\n" "movlw ~2/3R\n" "movwf X2N\n" "movf E40L~0/3L,w\n" "addwf X0N,f\n" "movf ~1/3L,w\n" "skipnc\n" "incfsz ~1/3L,w\n" "addwf X1N,f\n" "movf ~2/3L,w\n" "skipnc\n" "incfsz ~2/3L,w\n" "addwf X2N,f"
  opnd "XN"
pattern b12_addv_4  is wtmp  match '+'(wv, b12_rv)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N\n" "movf ~2/4L,w\n" "movwf X2N\n" "movf ~3/4L,w\n" "movwf X3N\n" "movf E40R~0/4R,w\n" "addwf X0N,f\n" "movf ~1/4R,w\n" "skipnc\n" "incfsz ~1/4R,w\n" "addwf X1N,f\n" "movf ~2/4R,w\n" "skipnc\n" "incfsz ~2/4R,w\n" "addwf X2N,f\n" "movf ~3/4R,w\n" "skipnc\n" "incfsz ~3/4R,w\n" "addwf X3N,f"
  opnd "XN"
pattern b12_addvr_4  is wtmp  match '+'(b12_rv, wv)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4R,w\n" "movwf X0N\n" "movf ~1/4R,w\n" "movwf X1N\n" "movf ~2/4R,w\n" "movwf X2N\n" "movf ~3/4R,w\n" "movwf X3N\n" "movf E40L~0/4L,w\n" "addwf X0N,f\n" "movf ~1/4L,w\n" "skipnc\n" "incfsz ~1/4L,w\n" "addwf X1N,f\n" "movf ~2/4L,w\n" "skipnc\n" "incfsz ~2/4L,w\n" "addwf X2N,f\n" "movf ~3/4L,w\n" "skipnc\n" "incfsz ~3/4L,w\n" "addwf X3N,f"
  opnd "XN"
pattern b12_subv_4  is wtmp  match '-'(wv, b12_rv)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N\n" "movf ~2/4L,w\n" "movwf X2N\n" "movf ~3/4L,w\n" "movwf X3N\n" "movf E40R~0/4R,w\n" "subwf X0N,f\n" "movf ~1/4R,w\n" "skipc\n" "incfsz ~1/4R,w\n" "subwf X1N,f\n" "movf ~2/4R,w\n" "skipc\n" "incfsz ~2/4R,w\n" "subwf X2N,f\n" "movf ~3/4R,w\n" "skipc\n" "incfsz ~3/4R,w\n" "subwf X3N,f"
  opnd "XN"
pattern b12_addk_4  is wtmp  match '+'(b12_rv, imm)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "movwf X0N\n" "movlw ~1/4R\n" "movwf X1N\n" "movlw ~2/4R\n" "movwf X2N\n" "movlw ~3/4R\n" "movwf X3N\n" "movf E40L~0/4L,w\n" "addwf X0N,f\n" "movf ~1/4L,w\n" "skipnc\n" "incfsz ~1/4L,w\n" "addwf X1N,f\n" "movf ~2/4L,w\n" "skipnc\n" "incfsz ~2/4L,w\n" "addwf X2N,f\n" "movf ~3/4L,w\n" "skipnc\n" "incfsz ~3/4L,w\n" "addwf X3N,f"
  opnd "XN"

# In place: the sum or difference is built in a temporary from the
# destination and copied back (the destination's bank is selected again
# first when the other operand was read from memory).
pattern b12_addtov_3  is code  match '=+'(b12_rv, b12_rv)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result none
  clobber wreg zflag cflag
  code "movf E40L~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movf E40R~0/3R,w\n" "addwf X0N,f\n" "movf ~1/3R,w\n" "skipnc\n" "incfsz ~1/3R,w\n" "addwf X1N,f\n" "movf ~2/3R,w\n" "skipnc\n" "incfsz ~2/3R,w\n" "addwf X2N,f\n" "movf X0N,w\n" "movwf E40L~0/3L\n" "movf X1N,w\n" "movwf ~1/3L\n" "movf X2N,w\n" "movwf ~2/3L"
pattern b12_subfromv_3  is code  match '=-'(b12_rv, b12_rv)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result none
  clobber wreg zflag cflag
  code "movf E40L~0/3L,w\n" "movwf X0N\n" "movf ~1/3L,w\n" "movwf X1N\n" "movf ~2/3L,w\n" "movwf X2N\n" "movf E40R~0/3R,w\n" "subwf X0N,f\n" "movf ~1/3R,w\n" "skipc\n" "incfsz ~1/3R,w\n" "subwf X1N,f\n" "movf ~2/3R,w\n" "skipc\n" "incfsz ~2/3R,w\n" "subwf X2N,f\n" "movf X0N,w\n" "movwf E40L~0/3L\n" "movf X1N,w\n" "movwf ~1/3L\n" "movf X2N,w\n" "movwf ~2/3L"
pattern b12_addtok_3  is code  match '=+'(b12_rv, imm)  when VYK12  pred OBJ_3_BYTES !ISFLOAT  need ttemps  result none
  clobber wreg zflag cflag
  code "movlw ~0/3R\n" "movwf X0N\n" "movlw ~1/3R\n" "movwf X1N\n" "movlw ~2/3R\n" "movwf X2N\n" "movf E40L~0/3L,w\n" "addwf X0N,f\n" "movf ~1/3L,w\n" "skipnc\n" "incfsz ~1/3L,w\n" "addwf X1N,f\n" "movf ~2/3L,w\n" "skipnc\n" "incfsz ~2/3L,w\n" "addwf X2N,f\n" "movf X0N,w\n" "movwf ~0/3L\n" "movf X1N,w\n" "movwf ~1/3L\n" "movf X2N,w\n" "movwf ~2/3L"
pattern b12_addtov_4  is code  match '=+'(b12_rv, b12_rv)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result none
  clobber wreg zflag cflag
  code "movf E40L~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N\n" "movf ~2/4L,w\n" "movwf X2N\n" "movf ~3/4L,w\n" "movwf X3N\n" "movf E40R~0/4R,w\n" "addwf X0N,f\n" "movf ~1/4R,w\n" "skipnc\n" "incfsz ~1/4R,w\n" "addwf X1N,f\n" "movf ~2/4R,w\n" "skipnc\n" "incfsz ~2/4R,w\n" "addwf X2N,f\n" "movf ~3/4R,w\n" "skipnc\n" "incfsz ~3/4R,w\n" "addwf X3N,f\n" "movf X0N,w\n" "movwf E40L~0/4L\n" "movf X1N,w\n" "movwf ~1/4L\n" "movf X2N,w\n" "movwf ~2/4L\n" "movf X3N,w\n" "movwf ~3/4L"
pattern b12_subfromv_4  is code  match '=-'(b12_rv, b12_rv)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result none
  clobber wreg zflag cflag
  code "movf E40L~0/4L,w\n" "movwf X0N\n" "movf ~1/4L,w\n" "movwf X1N\n" "movf ~2/4L,w\n" "movwf X2N\n" "movf ~3/4L,w\n" "movwf X3N\n" "movf E40R~0/4R,w\n" "subwf X0N,f\n" "movf ~1/4R,w\n" "skipc\n" "incfsz ~1/4R,w\n" "subwf X1N,f\n" "movf ~2/4R,w\n" "skipc\n" "incfsz ~2/4R,w\n" "subwf X2N,f\n" "movf ~3/4R,w\n" "skipc\n" "incfsz ~3/4R,w\n" "subwf X3N,f\n" "movf X0N,w\n" "movwf E40L~0/4L\n" "movf X1N,w\n" "movwf ~1/4L\n" "movf X2N,w\n" "movwf ~2/4L\n" "movf X3N,w\n" "movwf ~3/4L"
pattern b12_addtok_4  is code  match '=+'(b12_rv, imm)  when VYK12  pred OBJ_4_BYTES !ISFLOAT  need ltemps  result none
  clobber wreg zflag cflag
  code "movlw ~0/4R\n" "movwf X0N\n" "movlw ~1/4R\n" "movwf X1N\n" "movlw ~2/4R\n" "movwf X2N\n" "movlw ~3/4R\n" "movwf X3N\n" "movf E40L~0/4L,w\n" "addwf X0N,f\n" "movf ~1/4L,w\n" "skipnc\n" "incfsz ~1/4L,w\n" "addwf X1N,f\n" "movf ~2/4L,w\n" "skipnc\n" "incfsz ~2/4L,w\n" "addwf X2N,f\n" "movf ~3/4L,w\n" "skipnc\n" "incfsz ~3/4L,w\n" "addwf X3N,f\n" "movf X0N,w\n" "movwf ~0/4L\n" "movf X1N,w\n" "movwf ~1/4L\n" "movf X2N,w\n" "movwf ~2/4L\n" "movf X3N,w\n" "movwf ~3/4L"

# ---- addresses plus a byte index ---------------------------------------------------------

pattern b12_add_km  is w8  match '+'(imm, mem)  when VYK12  pred ISBYTE  use inW  clobber zflag cflag
  code "movlw L\n" "addwf R,w"  opnd "XN"
pattern b12_add_kw  is w8  match '+'(imm, w8)  when VYK12  pred ISBYTE  rreg wreg  result right
  flags rsets rres  need btemps  clobber zflag cflag
  code "movwf XN\n" "movlw L\n" "addwf XN,w"

# ---- objects through a pointer -------------------------------------------------------------

# A baseline RAM pointer is one byte holding the whole address, bank bits
# included: it goes into FSR as it is.  On VYK12 the FSR bits above the
# offset also select the bank of direct accesses, so a bank selection
# between loading FSR and using INDF would move the pointer: there the
# pointed byte is read in the pattern that loads FSR, and stored by the
# patterns at the end of this file (what was known of the bank is
# forgotten, E62).  The enhanced baseline cores
# select banks with movlb, so FSR holds a pointer as on the mid-range.
pattern b12_at_b  is ind_at  match '*U'(w8)  when VYK12E  pred L.ISBYTE L.ISBANKPTR  lreg wreg
  need fsr0  result x  flags xval
  code "movwf fsr"  opnd "indf"
pattern b12_ld_pb  is w8  match '*U'(w8)  when VYK12  pred ISBYTE L.ISBYTE L.ISBANKPTR  lreg wreg  result left
  flags lsets lres  clobber fsr0 zflag
  code "movwf fsr\n" "E62N\n" "movf indf,w"
# Words and longs through FSR on the enhanced baseline cores.
pattern b12_ind_st_2  is code  match '='(ind_at, wv)  when VYK12E  pred OBJ_2_BYTES  result none
  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf indf\n" "incf fsr,f\n" "movf ~1/2R,w\n" "movwf indf"
pattern b12_ind_st_4  is code  match '='(ind_at, wv)  when VYK12E  pred OBJ_4_BYTES  result none
  clobber wreg zflag
  code $[k in 0..2: "movf ~${k}/4R,w\n" "movwf indf\n" "incf fsr,f\n"] "movf ~3/4R,w\n" "movwf indf"
pattern b12_ind_zero_2  is code  match '='(ind_at, kzero)  when VYK12E  pred OBJ_2_BYTES  result none
  clobber zflag  prio 1  code "clrf indf\n" "incf fsr,f\n" "clrf indf"
pattern b12_ind_zero_4  is code  match '='(ind_at, kzero)  when VYK12E  pred OBJ_4_BYTES  result none
  clobber zflag  prio 1  code $[k in 0..2: "clrf indf\n" "incf fsr,f\n"] "clrf indf"
pattern b12_ind_stk_2  is code  match '='(ind_at, imm)  when VYK12E  pred OBJ_2_BYTES  result none
  clobber wreg zflag
  code "movlw ~0/2R\n" "movwf indf\n" "incf fsr,f\n" "movlw ~1/2R\n" "movwf indf"
pattern b12_ind_stk_4  is code  match '='(ind_at, imm)  when VYK12E  pred OBJ_4_BYTES  result none
  clobber wreg zflag
  code $[k in 0..2: "movlw ~${k}/4R\n" "movwf indf\n" "incf fsr,f\n"] "movlw ~3/4R\n" "movwf indf"


# ---- shifts ------------------------------------------------------------------------------

# The shift patterns of the 14-bit cores, for the baseline: rotates and
# nibble swaps as they are, and the loops counting in a btemp with decfsz
# where the 14-bit forms count in W with addlw.
pattern b12_sh_b_ipc  is code  match '=<<'(mem, sh_cnt)  also '=>>'  when VYK12  pred ISBYTE !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rONf L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_b_ipac  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred ISBYTE L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_b_ipw  is code  match '=<<'(mem, w8)  also '=>>'  when VYK12  pred ISBYTE !L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rONf L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_b_ipaw  is code  match '=>>'(mem, w8)  when VYK12  pred ISBYTE L.SIGNED  rreg wreg  need btemps  result none
  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_b_l1  is w8  match '<<'(sh_bm, sh_k1)  when VYK12  pred ISBYTE  use inW  clobber cflag  prio 2
  code "clrc\n" "rlf L,w"  opnd "XN"
pattern b12_sh_b_r1  is w8  match '>>'(sh_bm, sh_k1)  when VYK12  pred ISBYTE !SIGNED  use inW  clobber cflag  prio 2
  code "clrc\n" "rrf L,w"  opnd "XN"
pattern b12_sh_b_a1  is w8  match '>>'(sh_bm, sh_k1)  when VYK12  pred ISBYTE SIGNED  use inW  clobber cflag  prio 2
  code "rlf L,w\n" "rrf L,w"  opnd "XN"
pattern b12_sh_b_l4  is w8  match '<<'(sh_bm, sh_k4)  when VYK12  pred ISBYTE  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0f0h"  opnd "XN"
pattern b12_sh_b_r4  is w8  match '>>'(sh_bm, sh_k4)  when VYK12  pred ISBYTE !SIGNED  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0fh"  opnd "XN"
pattern b12_sh_st_bvk  is code  match '='(mem, sh_bvk)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rOJ1Nf L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_st_bvak  is code  match '='(mem, sh_bvak)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_st_bvc  is code  match '='(mem, sh_bvc)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rOJ1Nf L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_st_bvac  is code  match '='(mem, sh_bvac)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n"
       "rrf L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_lo_r4  is sh_lo  match '>>'(sh_wb, sh_k4)  when VYK12  pred L.LUNSBYTE  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0fh"  opnd "XN"
pattern b12_sh_lo_r1  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK12  pred L.LUNSBYTE  use inW  clobber cflag  prio 2
  code "clrc\n" "rrf L,w"  opnd "XN"
pattern b12_sh_lo_a1  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK12  pred L.LSIGNBYTE  use inW  clobber cflag  prio 2
  code "rlf L,w\n" "rrf L,w"  opnd "XN"
pattern b12_sh_st_wvk  is code  match '='(mem, sh_wvk)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "movlw ~J101N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rOJ10Nf L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_st_wvak  is code  match '='(mem, sh_wvak)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "movlw ~J101N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_st_wvc  is code  match '='(mem, sh_wvc)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "incf ~J101N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rOJ10Nf L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_st_wvac  is code  match '='(mem, sh_wvac)  when VYK12  pred ISBYTE  need btemps  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "incf ~J101N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n"
       "rrf L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l2_ip1  is code  match '=<<'(mem, sh_k1)  when VYK12  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f"
pattern b12_sh_l2_ipk  is code  match '=<<'(mem, kc)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l2_ipc  is code  match '=<<'(mem, sh_cnt)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l2_ipw  is code  match '=<<'(mem, w8)  when VYK12  pred OBJ_2_BYTES  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l2_vk  is code  match '='(mem, sh_l2_vkg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n"
       "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l2_vc  is code  match '='(mem, sh_l2_vcg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n"
       "E60N"
pattern b12_sh_r2_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern b12_sh_r2_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_2_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r2_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_2_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r2_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_2_BYTES !L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r2_vk  is code  match '='(mem, sh_r2_vkg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n"
       "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r2_vc  is code  match '='(mem, sh_r2_vcg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n"
       "E60N"
pattern b12_sh_a2_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~1/2L,w\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern b12_sh_a2_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_2_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a2_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_2_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n"
       "rrf ~0/2L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a2_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_2_BYTES L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n"
       "rrf ~0/2L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a2_vk  is code  match '='(mem, sh_a2_vkg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n"
       "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a2_vc  is code  match '='(mem, sh_a2_vcg)  when VYK12  pred OBJ_2_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l3_ip1  is code  match '=<<'(mem, sh_k1)  when VYK12  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f"
pattern b12_sh_l3_ipk  is code  match '=<<'(mem, kc)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l3_ipc  is code  match '=<<'(mem, sh_cnt)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l3_ipw  is code  match '=<<'(mem, w8)  when VYK12  pred OBJ_3_BYTES  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l3_vk  is code  match '='(mem, sh_l3_vkg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l3_vc  is code  match '='(mem, sh_l3_vcg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n"
       "rlf ~2/3L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r3_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern b12_sh_r3_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_3_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r3_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_3_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r3_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_3_BYTES !L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r3_vk  is code  match '='(mem, sh_r3_vkg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r3_vc  is code  match '='(mem, sh_r3_vcg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a3_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~2/3L,w\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern b12_sh_a3_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_3_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a3_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_3_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a3_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_3_BYTES L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a3_vk  is code  match '='(mem, sh_a3_vkg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a3_vc  is code  match '='(mem, sh_a3_vcg)  when VYK12  pred OBJ_3_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n"
       "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n"
       "E60N"
pattern b12_sh_l4_ip1  is code  match '=<<'(mem, sh_k1)  when VYK12  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f"
pattern b12_sh_l4_ipk  is code  match '=<<'(mem, kc)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l4_ipc  is code  match '=<<'(mem, sh_cnt)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n"
       "rlf ~3/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l4_ipw  is code  match '=<<'(mem, w8)  when VYK12  pred OBJ_4_BYTES  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n"
       "rlf ~3/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_l4_vk  is code  match '='(mem, sh_l4_vkg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n"
       "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_l4_vc  is code  match '='(mem, sh_l4_vcg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r4_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern b12_sh_r4_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_4_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r4_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_4_BYTES !L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r4_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_4_BYTES !L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_r4_vk  is code  match '='(mem, sh_r4_vkg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n"
       "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_r4_vc  is code  match '='(mem, sh_r4_vcg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"
pattern b12_sh_a4_ip1  is code  match '=>>'(mem, sh_k1)  when VYK12  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~3/4L,w\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern b12_sh_a4_ipk  is code  match '=>>'(mem, kc)  when VYK12  pred OBJ_4_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag
  code "movlw R\n" "movwf XN\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n"
       "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a4_ipc  is code  match '=>>'(mem, sh_cnt)  when VYK12  pred OBJ_4_BYTES L.SIGNED  need btemps  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n"
       "E60N"
pattern b12_sh_a4_ipw  is code  match '=>>'(mem, w8)  when VYK12  pred OBJ_4_BYTES L.SIGNED  rreg wreg
  need btemps  result none  clobber wreg zflag cflag
  code "movwf XN\n" "incf XN,f\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n"
       "E60N"
pattern b12_sh_a4_vk  is code  match '='(mem, sh_a4_vkg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "movwf XN\n" "\buNN0:\n" "clrc\n"
       "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "decfsz XN,f\n" "goto uNN0"
pattern b12_sh_a4_vc  is code  match '='(mem, sh_a4_vcg)  when VYK12  pred OBJ_4_BYTES  need btemps  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "movwf XN\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "decfsz XN,f\n" "goto uNN0\n" "E60N"

# ---- function pointers -------------------------------------------------------------------

# As on the mid-range core, a function pointer is a one-byte index into
# the function-pointer table (psect functab, class ENTRY: within the first
# half of a page, where a baseline call reaches), called through the
# table head.  A result cannot come back in W (the functions return with
# retlw 0), so only calls whose value is not used are made through a
# pointer here.
pattern b12_fadr  is cl_fidx  match '&U'(fn)  when VYK12  result none  opnd "(fp_SL-E95Lfpbase)"
pattern b12_st_fidx  is code  match '='(mem, cl_fidx)  when VYK12  pred ISBYTE  result none  clobber wreg
  code "movlw R\n" "movwf L"
pattern b12_callp  is code  match CALL(cl_fp, code)  when VYK12  flags call  result none
  code "E13NE17Nmovf L,w\n" "fcall E92NfptableE14NE42N"

# ---- stores through a pointer on VYK12 -----------------------------------------------------

# The value is computed first (its bank selections may write FSR) and
# kept in a btemp while the pointer goes into FSR.
goal b12_pm "a one-byte RAM pointer in memory under an indirection"
pattern b12_pm_mem  is b12_pm  match '*U'(mem)  pred L.ISBYTE L.ISBANKPTR  result none  opnd "L"
pattern b12_st_pb  is code  match '='(b12_pm, w8)  also ':='  when VYK12  pred ISBYTE  rreg wreg  need btemps
  result none  clobber wreg zflag fsr0  prio 1
  code "movwf XN\n" "movf L,w\n" "movwf fsr\n" "E62N\n" "movf XN,w\n" "movwf indf"
pattern b12_st_pk  is code  match '='(b12_pm, imm)  when VYK12  pred ISBYTE  result none  clobber wreg zflag fsr0
  prio 2  code "movf L,w\n" "movwf fsr\n" "E62N\n" "movlw R\n" "movwf indf"
pattern b12_st_pz  is code  match '='(b12_pm, kzero)  when VYK12  pred ISBYTE  result none  clobber wreg zflag fsr0
  prio 3  code "movf L,w\n" "movwf fsr\n" "E62N\n" "clrf indf"
pattern b12_inc_p  is code  match '=+'(b12_pm, kone)  when VYK12  pred ISBYTE  result none  clobber wreg zflag fsr0
  prio 2  code "movf L,w\n" "movwf fsr\n" "E62N\n" "incf indf,f"
