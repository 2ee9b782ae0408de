# Constants in program memory read by the baseline cores (VYK12, VYK12E,
# VYK12IE).  Their pointers to constants are one byte, the offset from the
# string table's base (the table's computed jump adds it to PCL); the
# table is called with the offset in FSR and 80h in btemp+1 (the table's
# first test sends a RAM pointer, 80h clear, to an FSR read instead) and
# gives the byte back in W, FSR stepped to the next one.  FSR holds the
# bank bits of direct addressing on these cores: once it is written the
# bank is forgotten (E62) and the next operand selects its own.

pattern bt_cadr_s  is imm  match '&U'(ind_csym)  when VYK12  pred SMALL_CONST_DATA  result none  prio 1
  opnd "low(L-__stringbase)"

goal bt_cix "a constant's offset in the string table plus a byte index, in FSR"
pattern bt_cix_km  is bt_cix  match '+'(imm, mem)  when VYK12  pred R.ISBYTE  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf R,w\n" "movwf fsr\n" "movlw L\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_kw  is bt_cix  match '+'(imm, w8)  when VYK12  pred R.ISBYTE  rreg wreg  need fsr0  result x
  flags xval  clobber wreg zflag cflag
  code "movwf fsr\n" "movlw L\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_kt  is bt_cix  match '+'(imm, wtmp)  when VYK12  pred R.ISBYTE  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf R,w\n" "movwf fsr\n" "movlw L\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_kk  is bt_cix  match '+'(imm, kc)  when VYK12  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movlw L\n" "movwf fsr\n" "movlw R\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_p  is bt_cix  match chain imm  when VYK12  need fsr0  result x  flags xval  clobber wreg
  code "movlw L\n" "movwf fsr\n" "E62N"
# A pointer to constants in memory, alone or plus an offset.
pattern bt_cix_m  is bt_cix  match chain mem  when VYK12  pred PTR_TO_CONST  need fsr0  result x  flags xval
  clobber wreg zflag
  code "movf L,w\n" "movwf fsr\n" "E62N"
pattern bt_cix_mk  is bt_cix  match '+'(mem, kc)  when VYK12  pred L.PTR_TO_CONST  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf L,w\n" "movwf fsr\n" "movlw R\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_mm  is bt_cix  match '+'(mem, mem)  when VYK12  pred L.PTR_TO_CONST R.ISBYTE  need fsr0  result x
  flags xval  clobber wreg zflag cflag
  code "movf R,w\n" "movwf fsr\n" "movf L,w\n" "addwf fsr,f\n" "E62N"
pattern bt_cix_mw  is bt_cix  match '+'(mem, w8)  when VYK12  pred L.PTR_TO_CONST R.ISBYTE  rreg wreg  need fsr0
  result x  flags xval  clobber wreg zflag cflag
  code "movwf fsr\n" "movf L,w\n" "addwf fsr,f\n" "E62N"

# A byte: one call of the table.
pattern bt_ld_c1  is w8  match '*U'(bt_cix)  when VYK12  pred ISBYTE L.PTR_TO_CONST  use inW
  clobber fsr0 btemp1 zflag
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N"
# Wider constants: each call of the table reads the next byte.
goal bt_cpt "a constant in program memory whose offset FSR holds"
pattern bt_cpt_p  is bt_cpt  match '*U'(bt_cix)  when VYK12  pred L.PTR_TO_CONST  result none
pattern bt_ldc_2  is wtmp  match chain bt_cpt  when VYK12  pred OBJ_2_BYTES  need tmp  result x  flags xval
  clobber wreg fsr0 btemp1 zflag
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf X0N\n" "fcall E43N\n" "movwf X1N"  opnd "XN"
pattern bt_ldc_4  is wtmp  match chain bt_cpt  when VYK12  pred OBJ_4_BYTES  need ltemps  result x  flags xval
  clobber wreg fsr0 btemp1 zflag
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf X0N\n" "fcall E43N\n" "movwf X1N\n"
       "fcall E43N\n" "movwf X2N\n" "fcall E43N\n" "movwf X3N"  opnd "XN"
pattern bt_cpc_4  is code  match '='(mem, bt_cpt)  when VYK12  pred OBJ_4_BYTES  result none
  clobber wreg fsr0 btemp1 zflag  prio 1
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf E40L~0/4L\n" "fcall E43N\n" "movwf E40L~1/4L\n"
       "fcall E43N\n" "movwf E40L~2/4L\n" "fcall E43N\n" "movwf E40L~3/4L"
pattern bt_cpc_2  is code  match '='(mem, bt_cpt)  when VYK12  pred OBJ_2_BYTES  result none
  clobber wreg fsr0 btemp1 zflag  prio 1
  code "movlw 80h\n" "movwf btemp+1\n" "E97NE86Nfcall E43N\n" "movwf E40L~0/2L\n" "fcall E43N\n" "movwf E40L~1/2L"

# A word subtracted in place by a value in memory or a temporary (such as
# a word read from a table): built in a temporary, as the wider forms are.
pattern bt_subfromv_2  is code  match '=-'(b12_rv, b12_rv)  when VYK12  pred OBJ_2_BYTES !ISFLOAT  need wtemps
  result none  clobber wreg zflag cflag
  code "movf E40L~0/2L,w\n" "movwf X0N\n" "movf ~1/2L,w\n" "movwf X1N\n" "movf E40R~0/2R,w\n" "subwf X0N,f\n"
       "movf ~1/2R,w\n" "skipc\n" "incfsz ~1/2R,w\n" "subwf X1N,f\n" "movf X0N,w\n" "movwf E40L~0/2L\n"
       "movf X1N,w\n" "movwf ~1/2L"

# ---- RAM objects by a constant address plus a byte index (VYK12) ----------------------------

# The address is made in FSR from its two parts where the byte is read or
# stored, after the value to store is computed and kept in a btemp (a bank
# selection on VYK12 writes FSR, so nothing may come between loading FSR
# and using INDF).
goal bt_rixa "a constant RAM address plus a byte index, under an indirection"
pattern bt_rixa_km  is bt_rixa  match '+'(imm, mem)  when VYK12  pred ISBANKPTR R.ISBYTE  result none
  opnd ["R", "L"]
goal bt_rpm "a byte through a constant RAM address plus a byte index"
pattern bt_rpm_p  is bt_rpm  match '*U'(bt_rixa)  when VYK12  pred ISBYTE  result none  opnd ["~0/2L", "~1/2L"]
pattern bt_st_ixw  is code  match '='(bt_rpm, w8)  when VYK12  pred ISBYTE  rreg wreg  need btemps  result none
  clobber wreg zflag cflag fsr0  prio 1
  code "movwf XN\n" "movf ~0/2L,w\n" "movwf fsr\n" "movlw ~1/2L\n" "addwf fsr,f\n" "E62N\n" "movf XN,w\n" "movwf indf"
pattern bt_st_ixk  is code  match '='(bt_rpm, imm)  when VYK12  pred ISBYTE  result none  clobber wreg zflag cflag fsr0
  prio 2  code "movf ~0/2L,w\n" "movwf fsr\n" "movlw ~1/2L\n" "addwf fsr,f\n" "E62N\n" "movlw R\n" "movwf indf"
pattern bt_st_ixz  is code  match '='(bt_rpm, kzero)  when VYK12  pred ISBYTE  result none  clobber wreg zflag cflag fsr0
  prio 3  code "movf ~0/2L,w\n" "movwf fsr\n" "movlw ~1/2L\n" "addwf fsr,f\n" "E62N\n" "clrf indf"
# Read into a btemp, for an operator whose other operand is in W.
pattern bt_ld_ixt  is wtmp  match chain bt_rpm  when VYK12  pred ISBYTE  need btemps  result x  flags xval
  clobber wreg zflag cflag fsr0
  code "movf ~0/2L,w\n" "movwf fsr\n" "movlw ~1/2L\n" "addwf fsr,f\n" "E62N\n" "movf indf,w\n" "movwf XN"  opnd "XN"
