# Patterns for forms that programs showed to be missing or miscompiled.

# ---- constants in program memory by a word index ------------------------------------------

# A two-byte address of a constant in program memory (the large string
# table of the mid-range core, every such address on the enhanced core)
# plus a word index: both bytes of the index reach the pointer.
pattern wc_cixm_kv  is ind_cixm  match '+'(imm, wv)  when VYKMID  pred WORD L.PTR_TO_CONST R.WORD  need fsr0
  result x  flags xval  clobber wreg zflag cflag btemp1
  code "movf ~0/2R,w\n" "addlw ~0/2L\n" "movwf fsr\n" "movf ~1/2R,w\n" "skipnc\n" "addlw 1\n" "addlw ~1/2L\n"
       "movwf btemp+1"
pattern wc_cix_kv_e  is ind_cix  match '+'(imm, wv)  when VYK14E  pred WORD R.WORD  need fsr0  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "addlw ~0/2L\n" "movwf fsr0l\n" "movlw ~1/2L\n" "addwfc ~1/2R,w\n" "movwf fsr0h"
# The same sum as a value (an address plus an index, then a member's
# offset): into a temporary.
pattern wc_addkv_2  is wtmp  match '+'(imm, wv)  when VYKMID  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x  flags xval
  clobber wreg zflag cflag
  code "movf ~0/2R,w\n" "movwf X0N\n" "movf ~1/2R,w\n" "movwf X1N\n" "movlw ~0/2L\n" "addwf X0N,f\n" "movlw ~1/2L\n"
       "skipnc\n" "addlw 1\n" "movf X1N,f\n" "skipc\n" "addwf X1N,f"
  opnd "XN"
pattern wc_addkv_2_e  is wtmp  match '+'(imm, wv)  when VYK14E  pred OBJ_2_BYTES !ISFLOAT  need tmp  result x
  flags xval  clobber wreg zflag cflag
  code "movlw ~0/2L\n" "addwf ~0/2R,w\n" "movwf X0N\n" "movlw ~1/2L\n" "addwfc ~1/2R,w\n" "movwf X1N"
  opnd "XN"
