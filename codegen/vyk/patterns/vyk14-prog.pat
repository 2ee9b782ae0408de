# What real programs need beyond the operator tables, for VYK14 and VYK14E
# (compiled stack): bytes of constants in program memory read by name,
# bytes widened in W to words and longs, longs updated at a member of a
# local structure.

# ---- string literals and constant arrays indexed by a byte ------------------------------

# A constant address plus an unsigned byte index widened to the size of a
# program-memory address, straight into FSR0 (enhanced core) or into FSR
# and btemp+1 for the string table (mid-range core).
pattern pg_cix_kb_e  is ind_cix  match '+'(imm, wub)  when VYK14E  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf R,w\n" "addlw ~0/2L\n" "movwf fsr0l\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf fsr0h"
pattern pg_cixm_kb  is ind_cixm  match '+'(imm, wub)  when VYKMID  pred WORD L.PTR_TO_CONST  need fsr0  result x
  flags xval  clobber wreg zflag cflag btemp1
  code "movf R,w\n" "addlw ~0/2L\n" "movwf fsr\n" "movlw ~1/2L\n" "skipnc\n" "addlw 1\n" "movwf btemp+1"

# A string literal's first character: its address alone.
pattern pg_cix_s_e  is ind_cix  match ':s'(_)  when VYK14E  need fsr0  result x  flags xval  clobber wreg
  code "movlw low(E11N)\n" "movwf fsr0l\n" "movlw high(E11N)|80h\n" "movwf fsr0h"
pattern pg_cixm_s  is ind_cixm  match ':s'(_)  when VYKMID  need fsr0  result x  flags xval  clobber wreg btemp1
  code "movlw low(E11N)\n" "movwf fsr\n" "movlw high(E11N)|80h\n" "movwf btemp+1"
pattern pg_cixm_ss  is ind_cixm  match ':s'(_)  when VYKMID  pred SMALL_CONST_DATA  need fsr0  result x  flags xval
  clobber wreg btemp1  prio 1
  code "movlw low(E11N-__stringbase)\n" "movwf fsr\n" "movlw 80h\n" "movwf btemp+1"

# ---- a constant in program memory read by its name ---------------------------------------

# The tree passes leave the element at offset 0 of a constant array as the
# array's name.  The enhanced core reads it through FSR0's window onto
# program memory; the mid-range core through the string table, FSR and
# btemp+1 holding the address.
pattern pg_ldc_id_e  is w8  match ID  when VYK14E  pred ISCODE ISBYTE  use inW  clobber fsr0 zflag
  code "movlw low(SN)\n" "movwf fsr0l\n" "movlw high(SN)|80h\n" "movwf fsr0h\n" "movf indf0,w"  opnd "XN"
pattern pg_ldc_id  is w8  match ID  when VYKMID  pred ISCODE ISBYTE  use inW  clobber fsr0 btemp1 zflag
  code "movlw low(SN)\n" "movwf fsr\n" "movlw high(SN)|80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"  opnd "XN"
pattern pg_ldc_id_s  is w8  match ID  when VYKMID  pred ISCODE ISBYTE SMALL_CONST_DATA  use inW
  clobber fsr0 btemp1 zflag  prio 1
  code "movlw low(SN-__stringbase)\n" "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"  opnd "XN"

# ---- a long updated by a value in a temporary ----------------------------------------------

# On the mid-range core the sum is made in the temporary (a skipped
# instruction there needs no bank), then copied to the object: the object
# may be any directly addressed one, such as a member of a local structure.
pattern pg_addto_4t  is code  match '=+'(mem, wtmp)  when VYKMID  pred OBJ_4_BYTES !ISFLOAT  result none
  clobber wreg zflag cflag
  code "movf ~0/4L,w\n" "addwf ~0/4R,f\n"
       $[k in 1..3: "movf ~${k}/4L,w\n" "skipnc\n" "addlw 1\n" "movf ~${k}/4R,f\n" "skipc\n" "addwf ~${k}/4R,f\n"]
       $[k in 0..3: "movf ~${k}/4R,w\n" "movwf ~${k}/4L\n"]

# ---- words read through a one-byte pointer to program memory -------------------------------

# The mid-range core's one-byte pointers to constants hold the offset in
# the string table; each call of the table reads the next byte.
pattern pg_ldc1_2  is wtmp  match '*U'(w8)  when VYKMID  pred OBJ_2_BYTES L.ISBYTE L.PTR_TO_CONST  lreg wreg
  need tmp  result x  flags xval  clobber wreg fsr0 btemp1 zflag
  code "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf X0N\n" "fcall E43N\n" "movwf X1N"
  opnd "XN"
pattern pg_ldc1_4  is wtmp  match '*U'(w8)  when VYKMID  pred OBJ_4_BYTES L.ISBYTE L.PTR_TO_CONST  lreg wreg
  need tmp  result x  flags xval  clobber wreg fsr0 btemp1 zflag
  code "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf X00N\n" "fcall E43N\n"
       "movwf X01N\n" "fcall E43N\n" "movwf X10N\n" "fcall E43N\n" "movwf X11N"
  opnd "XN"

# ---- calls through the first entry of a table of function pointers in program memory --------

# The tree passes leave ops[0] of a constant table as the table's name:
# the pointer is read from program memory first (through the string table
# on the mid-range core, through FSR0 on the enhanced core).
goal pg_fpc "a function pointer in program memory, by name"
pattern pg_fpc  is pg_fpc  match '*U'(ind_csym)  result none  opnd "L"
pattern pg_callc_v  is code  match CALL(pg_fpc, code)  when VYKMID  result none  flags call
  code "E13NE17Nmovlw low(L)\n" "movwf fsr\n" "movlw high(L)|80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N"
pattern pg_callcs_v  is code  match CALL(pg_fpc, code)  when VYKMID  pred SMALL_CONST_DATA  result none  flags call  prio 1
  code "E13NE17Nmovlw low(L-__stringbase)\n" "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N"
pattern pg_callc_v_e  is code  match CALL(pg_fpc, code)  when VYK14E  result none  flags call
  code "E13Nmovlw low(L)\n" "movwf fsr0l\n" "movlw high(L)|80h\n" "movwf fsr0h\n" "moviw [1]fsr0\n" "movwf pclath\n"
       "moviw [0]fsr0\n" "callw\n" "pagesel $E14NE42N"
pattern pg_callc_w  is w8  match CALL(pg_fpc, code)  when VYKMID  pred ISBYTE  use inW  flags call
  code "E13NE17Nmovlw low(L)\n" "movwf fsr\n" "movlw high(L)|80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N" opnd "XN"
pattern pg_callcs_w  is w8  match CALL(pg_fpc, code)  when VYKMID  pred SMALL_CONST_DATA ISBYTE  use inW  flags call  prio 1
  code "E13NE17Nmovlw low(L-__stringbase)\n" "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N" opnd "XN"
pattern pg_callc_w_e  is w8  match CALL(pg_fpc, code)  when VYK14E  pred ISBYTE  use inW  flags call
  code "E13Nmovlw low(L)\n" "movwf fsr0l\n" "movlw high(L)|80h\n" "movwf fsr0h\n" "moviw [1]fsr0\n" "movwf pclath\n"
       "moviw [0]fsr0\n" "callw\n" "pagesel $E14NE42N" opnd "XN"
pattern pg_callc_r  is cres  match CALL(pg_fpc, code)  when VYKMID  pred !ISBYTE  result none  flags call
  code "E13NE17Nmovlw low(L)\n" "movwf fsr\n" "movlw high(L)|80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N" opnd "E40N(?SN)E45N"
pattern pg_callcs_r  is cres  match CALL(pg_fpc, code)  when VYKMID  pred SMALL_CONST_DATA !ISBYTE  result none  flags call  prio 1
  code "E13NE17Nmovlw low(L-__stringbase)\n" "movwf fsr\n" "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n"
       "fcall E92NfptableE14NE42N" opnd "E40N(?SN)E45N"
pattern pg_callc_r_e  is cres  match CALL(pg_fpc, code)  when VYK14E  pred !ISBYTE  result none  flags call
  code "E13Nmovlw low(L)\n" "movwf fsr0l\n" "movlw high(L)|80h\n" "movwf fsr0h\n" "moviw [1]fsr0\n" "movwf pclath\n"
       "moviw [0]fsr0\n" "callw\n" "pagesel $E14NE42N" opnd "E40N(?SN)E45N"
