# Objects reached through pointers, for VYK14 (mid-range: FSR/INDF, the
# bank pair chosen by IRP) and VYK14E (enhanced: FSR0/INDF0, the pair or
# the program-memory window chosen by FSR0H).
#
# A pointed object is the goal ind_at: its patterns load the address into
# FSR0 and leave INDF as the operand text, so the byte patterns of the
# direct goal have their twins here.  A one-byte RAM pointer holds the low
# byte of the address; its bank pair comes from the pointer's targets
# (E48 sets IRP, E52 gives the high byte of the pair).  A two-byte RAM
# pointer holds the whole address.

goal ind_at @162 role pointed "an object whose address FSR0 holds"

# ---- the address into FSR0 -------------------------------------------------------------

pattern ind_at_b  is ind_at  match '*U'(w8)  when VYKMID  pred L.ISBYTE L.ISBANKPTR  lreg wreg
  need fsr0  result x  flags xval
  code "E48Nmovwf fsr"  opnd "indf"
pattern ind_at_b_e  is ind_at  match '*U'(w8)  when VYK14E  pred L.ISBYTE L.ISBANKPTR  lreg wreg
  need fsr0  result x  flags xval  clobber wreg
  code "movwf fsr0l\n" "E50LE53N"  opnd "indf0"
# Two-byte RAM pointers: the high byte is the bank pair.
pattern ind_at_w  is ind_at  match '*U'(wv)  when VYKMID  pred L.WORD L.ISBANKPTR  need fsr0  result x
  flags xval  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf fsr\n" "bcf status,7\n" "btfsc ~1/2L,0\n" "E51Nbsf status,7"
  opnd "indf"
pattern ind_at_w_e  is ind_at  match '*U'(wv)  when VYK14E  pred L.WORD L.ISBANKPTR  need fsr0  result x
  flags xval  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf fsr0l\n" "movf ~1/2L,w\n" "movwf fsr0h"  opnd "indf0"

# A two-byte RAM pointer plus a byte index: a carry out of the low byte
# moves to the other bank pair.
goal ind_wixg "a two-byte RAM pointer plus a byte index, in FSR with IRP"
pattern ind_at_wix  is ind_at  match '*U'(ind_wixg)  when VYKMID  result left  flags lsets lres  opnd "indf"
pattern ind_wix  is ind_wixg  match '+'(mem, wub)  when VYKMID  pred WORD L.ISBANKPTR  need fsr0  result x
  flags xval  clobber wreg zflag cflag
  code "movf R,w\n" "addwf ~0/2L,w\n" "movwf fsr\n" "bcf status,7\n" "btfsc ~1/2L,0\n" "bsf status,7\n" "movlw 80h\n"
       "skipnc\n" "E51Nxorwf status,f"

# ---- bytes through a pointer -----------------------------------------------------------

pattern ind_ld_b  is w8  match chain ind_at  pred ISBYTE  use inW  clobber zflag
  code "movf L,w"  opnd "XN"
pattern ind_st_w  is code  match '='(ind_at, w8)  also ':='  pred ISBYTE  rreg wreg  result none
  code "movwf L"
pattern ind_st_zero  is code  match '='(ind_at, kzero)  pred ISBYTE  result none  clobber zflag  prio 1
  code "clrf L"
pattern ind_inc  is code  match '=+'(ind_at, kone)  pred ISBYTE  result none  clobber zflag  prio 1
  code "incf L,f"
pattern ind_dec  is code  match '=-'(ind_at, kone)  pred ISBYTE  result none  clobber zflag  prio 1
  code "decf L,f"
pattern ind_incdec  is code  match '++'(ind_at, kone)  also '--'  pred ISBYTE  result none  clobber zflag
  code "ON L,f"
pattern ind_addto  is code  match '=+'(ind_at, w8)  pred ISBYTE  rreg wreg  result none
  clobber zflag cflag  code "addwf L,f"
pattern ind_subfrom  is code  match '=-'(ind_at, w8)  pred ISBYTE  rreg wreg  result none
  clobber zflag cflag  code "subwf L,f"
pattern ind_logto  is code  match '=&'(ind_at, w8)  also '=|' '=^'  pred ISBYTE  rreg wreg  result none
  clobber zflag  code "ONwf L,f"

# ---- wider objects through a pointer ---------------------------------------------------

# The mid-range core steps FSR over the bytes (the address is used up);
# the enhanced core reads and writes at offsets from FSR0.
pattern ind_st_2  is code  match '='(ind_at, wv)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag
  code "movf ~0/2R,w\n" "movwf indf\n" "incf fsr,f\n" "movf ~1/2R,w\n" "movwf indf"
pattern ind_st_4  is code  match '='(ind_at, wv)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag
  code $[k in 0..2: "movf ~${k}/4R,w\n" "movwf indf\n" "incf fsr,f\n"] "movf ~3/4R,w\n" "movwf indf"
for N in 2 4
pattern ind_st_${N}_e  is code  match '='(ind_at, wv)  when VYK14E  pred OBJ_${N}_BYTES  result none
  clobber wreg zflag
  code $[k in 0..N-1: "movf ~${k}/${N}R,w\n" "movwi [${k}]fsr0\n"]
pattern ind_zero_${N}_e  is code  match '='(ind_at, kzero)  when VYK14E  pred OBJ_${N}_BYTES  result none
  clobber wreg  prio 1
  code "movlw 0\n" $[k in 0..N-1: "movwi [${k}]fsr0\n"]
endfor
pattern ind_zero_2  is code  match '='(ind_at, kzero)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber zflag  prio 1  code "clrf indf\n" "incf fsr,f\n" "clrf indf"
pattern ind_zero_4  is code  match '='(ind_at, kzero)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber zflag  prio 1  code $[k in 0..2: "clrf indf\n" "incf fsr,f\n"] "clrf indf"

# Constants stored through a pointer (a byte: also the low byte of an
# address stored through a pointer to a one-byte pointer).
pattern ind_stk_1  is code  match '='(ind_at, imm)  pred ISBYTE  result none  clobber wreg
  code "movlw R\n" "movwf L"
pattern ind_stk_2  is code  match '='(ind_at, imm)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag
  code "movlw ~0/2R\n" "movwf indf\n" "incf fsr,f\n" "movlw ~1/2R\n" "movwf indf"
pattern ind_stk_4  is code  match '='(ind_at, imm)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag
  code $[k in 0..2: "movlw ~${k}/4R\n" "movwf indf\n" "incf fsr,f\n"] "movlw ~3/4R\n" "movwf indf"
for N in 2 4
pattern ind_stk_${N}_e  is code  match '='(ind_at, imm)  when VYK14E  pred OBJ_${N}_BYTES  result none
  clobber wreg  code $[k in 0..N-1: "movlw ~${k}/${N}R\n" "movwi [${k}]fsr0\n"]
endfor

# Reading a word or a long through a pointer into a temporary.
pattern ind_ld_2  is wtmp  match chain ind_at  when VYKMID  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf indf,w\n" "movwf X0N\n" "incf fsr,f\n" "movf indf,w\n" "movwf X1N"  opnd "XN"
pattern ind_ld_2_e  is wtmp  match chain ind_at  when VYK14E  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "moviw [0]fsr0\n" "movwf X0N\n" "moviw [1]fsr0\n" "movwf X1N"  opnd "XN"
pattern ind_ld_4  is wtmp  match chain ind_at  when VYKMID  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "movf indf,w\n" "movwf X00N\n" "incf fsr,f\n" "movf indf,w\n" "movwf X01N\n" "incf fsr,f\n"
       "movf indf,w\n" "movwf X10N\n" "incf fsr,f\n" "movf indf,w\n" "movwf X11N"  opnd "XN"
pattern ind_ld_4_e  is wtmp  match chain ind_at  when VYK14E  pred OBJ_4_BYTES  need tmp  result x  flags xval
  clobber wreg zflag
  code "moviw [0]fsr0\n" "movwf X00N\n" "moviw [1]fsr0\n" "movwf X01N\n" "moviw [2]fsr0\n" "movwf X10N\n"
       "moviw [3]fsr0\n" "movwf X11N"  opnd "XN"

# ---- addresses -------------------------------------------------------------------------

# The address of what a pointer points to is the pointer: a member at an
# offset from a pointer reads the pointer itself.
goal ind_pm "a pointer in memory under an indirection"
pattern ind_pm_mem  is ind_pm  match '*U'(mem)  result none  opnd "L"
pattern ind_amp_m  is mem  match '&U'(ind_pm)  result none  opnd "L"
# An element of an array by a variable index: the array's address plus
# the index, in W.
pattern ind_add_km  is w8  match '+'(imm, mem)  when VYK14  pred ISBYTE  use inW  clobber zflag cflag
  code "movf R,w\n" "addlw L"  opnd "XN"
pattern ind_add_kw  is w8  match '+'(imm, w8)  when VYK14  pred ISBYTE  rreg wreg  result right  flags rsets rres
  clobber zflag cflag  code "addlw L"

# An element or member at a constant offset of a directly addressed
# object is that object's byte: direct access, also through casts of the
# address.
goal ind_doff "a directly addressed object's address, cast or plus a constant"
pattern ind_doff_a  is ind_doff  match '&U'(dsym)  result none  opnd "L"
pattern ind_doff_c  is ind_doff  match '->'(ind_doff, _)  pred ISPTR  result none  opnd "L"
pattern ind_doff_k  is ind_doff  match '+'(ind_doff, kc)  result none  opnd "L+R"
pattern ind_mem_k  is mem  match '*U'(ind_doff)  result none  opnd "E40N(L)E45N"

# A word or a long read through a pointer straight into memory.
pattern ind_cp_2  is code  match '='(mem, ind_at)  when VYKMID  pred OBJ_2_BYTES  result none  clobber wreg zflag
  prio 1  code "movf indf,w\n" "movwf ~0/2L\n" "incf fsr,f\n" "movf indf,w\n" "movwf ~1/2L"
pattern ind_cp_4  is code  match '='(mem, ind_at)  when VYKMID  pred OBJ_4_BYTES  result none  clobber wreg zflag
  prio 1  code $[k in 0..2: "movf indf,w\n" "movwf ~${k}/4L\n" "incf fsr,f\n"] "movf indf,w\n" "movwf ~3/4L"
for N in 2 4
pattern ind_cp_${N}_e  is code  match '='(mem, ind_at)  when VYK14E  pred OBJ_${N}_BYTES  result none
  clobber wreg zflag  prio 1  code $[k in 0..N-1: "moviw [${k}]fsr0\n" "movwf ~${k}/${N}L\n"]
endfor

# ---- program memory ----------------------------------------------------------------------

# The address of a constant in program memory: program-memory pointers
# carry 80h in the high byte (the enhanced core's FSR window onto program
# memory, the string table's code half on the mid-range core).
goal ind_csym "a named constant in program memory"
pattern ind_csym_id  is ind_csym  match ID  pred ISCODE  result none  opnd "SN"
pattern ind_cadr  is imm  match '&U'(ind_csym)  result none  opnd ["low(L)", "high(L)|80h"]
# With the small string table of the mid-range core a pointer to program
# memory holds the offset from the table's base, where the table's jump
# lands, and 80h alone in its high byte (when it has one).
pattern ind_cadr_s  is imm  match '&U'(ind_csym)  when VYKMID  pred SMALL_CONST_DATA  result none  prio 1
  opnd ["low(L-__stringbase)", "80h"]

# The enhanced core reads program memory through FSR0 like RAM: every
# two-byte pointer is a whole FSR0 value.
pattern ind_at_cw_e  is ind_at  match '*U'(wv)  when VYK14E  pred L.WORD L.PTR_TO_CONST  need fsr0  result x
  flags xval  clobber wreg zflag
  code "movf ~0/2L,w\n" "movwf fsr0l\n" "movf ~1/2L,w\n" "movwf fsr0h"  opnd "indf0"
# A constant address plus a byte index, straight into FSR0.
goal ind_cix "a constant address plus a byte index, in FSR0"
pattern ind_cix_km_e  is ind_cix  match '+'(imm, mem)  when VYK14E  pred R.ISBYTE  need fsr0  result x
  flags xval  clobber wreg zflag cflag
  code "movf R,w\n" "addlw ~0/2L\n" "movwf fsr0l\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf fsr0h"
# A constant address plus a byte index computed in W (an element's
# offset, such as a word table's index times two).
pattern ind_cix_kw_e  is ind_cix  match '+'(imm, w8)  when VYK14E  pred R.ISBYTE  rreg wreg  need fsr0  result x
  flags xval  clobber wreg zflag cflag
  code "addlw ~0/2L\n" "movwf fsr0l\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf fsr0h"
# A two-byte pointer plus a byte index widened to a word.
pattern ind_cix_mb_e  is ind_cix  match '+'(mem, wub)  when VYK14E  pred WORD  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf R,w\n" "addwf ~0/2L,w\n" "movwf fsr0l\n" "movf ~1/2L,w\n" "skipnc\n" "addlw 1\n" "movwf fsr0h"
# A constant address plus a constant offset.
pattern ind_cix_kk_e  is ind_cix  match '+'(imm, kc)  when VYK14E  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "addlw low(R)\n" "movwf fsr0l\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "addlw high(R)\n"
       "movwf fsr0h"
pattern ind_at_cix_e  is ind_at  match '*U'(ind_cix)  when VYK14E  result left  flags lsets lres  opnd "indf0"

# The mid-range core reads a constant through the string table: the
# pointer's low byte in FSR, its high byte (80h and the page for program
# memory) in btemp+1; the byte comes back in W.
pattern ind_ld_c1  is w8  match '*U'(w8)  when VYKMID  pred ISBYTE L.ISBYTE L.PTR_TO_CONST SMALL_CONST_DATA
  lreg wreg  result left  flags lsets lres  clobber fsr0 btemp1 zflag
  code "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"
pattern ind_ld_c2  is w8  match '*U'(wv)  when VYKMID  pred ISBYTE L.WORD  need wreg  result x  flags xval
  clobber fsr0 btemp1 zflag
  code "movf ~0/2L,w\n" "movwf fsr\n" "movf ~1/2L,w\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"  opnd "XN"
goal ind_cixm "a constant address plus a byte index, in FSR and btemp+1"
pattern ind_cixm_km  is ind_cixm  match '+'(imm, mem)  when VYKMID  pred WORD R.ISBYTE  need fsr0  result x
  flags xval  clobber wreg zflag cflag btemp1
  code "movf R,w\n" "addlw ~0/2L\n" "movwf fsr\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf btemp+1"
pattern ind_cixm_mb  is ind_cixm  match '+'(mem, wub)  when VYKMID  pred WORD L.PTR_TO_CONST  need fsr0  result x
  flags xval  clobber wreg zflag cflag btemp1
  code "movf R,w\n" "addwf ~0/2L,w\n" "movwf fsr\n" "movf ~1/2L,w\n" "skipnc\n" "addlw 1\n" "movwf btemp+1"
pattern ind_cixm_kk  is ind_cixm  match '+'(imm, kc)  when VYKMID  pred L.PTR_TO_CONST  need fsr0  result x
  flags xval  clobber wreg zflag cflag btemp1
  code "movlw ~0/2L\n" "addlw low(R)\n" "movwf fsr\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "addlw high(R)\n"
       "movwf btemp+1"
pattern ind_cixm_kw  is ind_cixm  match '+'(imm, w8)  when VYKMID  pred L.PTR_TO_CONST  rreg wreg  need fsr0
  result x  flags xval  clobber wreg zflag cflag btemp1
  code "addlw ~0/2L\n" "movwf fsr\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf btemp+1"
# Wider constants: each call of the table reads the next byte.
pattern ind_ldc_2  is wtmp  match '*U'(ind_cixm)  when VYKMID  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg fsr0 btemp1 zflag
  code "E97NE86Nfcall E43N\n" "movwf X0N\n" "fcall E43N\n" "movwf X1N"  opnd "XN"
goal ind_cpt "a constant in program memory whose address FSR and btemp+1 hold"
pattern ind_cpt_p  is ind_cpt  match '*U'(ind_cixm)  when VYKMID  result none
pattern ind_cpc_2  is code  match '='(mem, ind_cpt)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg fsr0 btemp1 zflag  prio 1
  code "E97NE86Nfcall E43N\n" "movwf ~0/2L\n" "fcall E43N\n" "movwf ~1/2L"
pattern ind_ld_cix  is w8  match '*U'(ind_cixm)  when VYKMID  pred ISBYTE  use inW  clobber fsr0 btemp1 zflag
  code "E97NE86Nfcall E43N"  opnd "XN"

# ---- pointer values ------------------------------------------------------------------------

# A pointer assigned from a narrower pointer: the escape copies the low
# byte and makes up the high byte from what the source may point to.
goal ind_pwd @135 role direct "a pointer widened from a pointer in memory"
goal ind_pws "a widened pointer, read by its access kind"
pattern ind_pwd_m  is ind_pwd  match '->'(mem, _)  pred ISPTR L.ISPTR L.ISBYTE  result none  opnd "L"
pattern ind_pws_d  is ind_pws  match chain ind_pwd  result none  opnd "L"
pattern ind_widen  is code  match '='(mem, ind_pws)  pred ISPTR WORD  result none  clobber wreg zflag  prio 2
  code "E120N"
# A constant address converted to another pointer type is that address
# (a wider pointer takes all of its bytes).
pattern ind_conv_k  is imm  match '->'(imm, _)  pred ISPTR L.ISPTR  result none  opnd "L"
pattern ind_conv_kw  is w8  match '->'(imm, _)  pred ISPTR L.ISPTR L.ISBYTE  use inW  code "movlw L"  opnd "XN"
# The same without a conversion: the tree passes leave the assignment of
# a narrower pointer of the same type as it is.
goal ind_psrc "a narrower pointer in memory, read by its access kind"
pattern ind_psrc_m  is ind_psrc  match chain mem  result none  opnd "L"
pattern ind_widen_m  is code  match '='(mem, ind_psrc)  pred ISPTR WORD R.ISPTR R.ISBYTE  result none
  clobber wreg zflag  prio 2  code "E120N"

# The address of a named object plus a constant, as a literal.
pattern ind_kadd  is imm  match '+'(dadr, kc)  result none  opnd ["low(L+R)", "high(L+R)"]
goal ind_ncad "the address of a constant in program memory, by its name"
pattern ind_ncad_a  is ind_ncad  match '&U'(ind_csym)  result none  opnd "L"
pattern ind_kcadd  is imm  match '+'(ind_ncad, kc)  result none  opnd ["low(L+R)", "high(L+R)|80h"]
pattern ind_kcadd_s  is imm  match '+'(ind_ncad, kc)  when VYKMID  pred SMALL_CONST_DATA  result none  prio 1
  opnd ["low(L+R-__stringbase)", "80h"]

# ---- words updated in place through a pointer --------------------------------------------

# The carry of the low byte reaches the high byte across the step of FSR
# (incf and addfsr leave the carry alone).
pattern ind_addto_2  is code  match '=+'(ind_at, wv)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf indf,f\n" "incf fsr,f\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "addwf indf,f"
pattern ind_addto_2_e  is code  match '=+'(ind_at, wv)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addwf indf0,f\n" "addfsr fsr0,1\n" "movf ~1/2R,w\n" "addwfc indf0,f"
pattern ind_addk_2  is code  match '=+'(ind_at, imm)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf indf,f\n" "incf fsr,f\n" "movlw ~1/2R\n" "skipnc\n" "addlw 1\n" "addwf indf,f"
pattern ind_addk_2_e  is code  match '=+'(ind_at, imm)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movlw ~0/2R\n" "addwf indf0,f\n" "addfsr fsr0,1\n" "movlw ~1/2R\n" "addwfc indf0,f"
pattern ind_subfrom_2  is code  match '=-'(ind_at, wv)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf indf,f\n" "incf fsr,f\n" "movf ~1/2R,w\n" "skipc\n" "addlw 1\n" "subwf indf,f"
pattern ind_subfrom_2_e  is code  match '=-'(ind_at, wv)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "subwf indf0,f\n" "addfsr fsr0,1\n" "movf ~1/2R,w\n" "subwfb indf0,f"
pattern ind_logto_2  is code  match '=&'(ind_at, wv)  also '=|' '=^'  when VYKMID  pred WORD  result none
  clobber wreg zflag
  code "movf ~0/2R,w\n" "ONwf indf,f\n" "incf fsr,f\n" "movf ~1/2R,w\n" "ONwf indf,f"
pattern ind_logto_2_e  is code  match '=&'(ind_at, wv)  also '=|' '=^'  when VYK14E  pred WORD  result none
  clobber wreg zflag
  code "movf ~0/2R,w\n" "ONwf indf0,f\n" "addfsr fsr0,1\n" "movf ~1/2R,w\n" "ONwf indf0,f"
# A word through a pointer by one: the zero flag of the low byte's
# increment gives the carry, read before FSR steps on.
pattern ind_inc_2  is code  match '=+'(ind_at, kone)  when VYKMID  pred WORD  result none
  clobber wreg zflag cflag  prio 1
  code "incf indf,f\n" "movlw 0\n" "skipnz\n" "movlw 1\n" "incf fsr,f\n" "addwf indf,f"
pattern ind_inc_2_e  is code  match '=+'(ind_at, kone)  when VYK14E  pred WORD  result none
  clobber wreg zflag cflag  prio 1
  code "incf indf0,f\n" "movlw 0\n" "skipnz\n" "movlw 1\n" "addfsr fsr0,1\n" "addwf indf0,f"

# The address of a string literal (STR_n, in program memory).
pattern ind_str  is imm  match ':s'(_)  result none  opnd ["low(E11N)", "high(E11N)|80h"]
pattern ind_str_s  is imm  match ':s'(_)  when VYKMID  pred SMALL_CONST_DATA  result none  prio 1
  opnd ["low(E11N-__stringbase)", "80h"]
pattern ind_str_w  is w8  match ':s'(_)  when VYKMID  pred SMALL_CONST_DATA  use inW
  code "movlw low(E11N-__stringbase)"  opnd "XN"
