# Shifts, single bits and bit-fields of the 12/14-bit set.
#
# The mid-range cores shift only one bit at a time, through the carry: a
# left shift clears the carry and rotates from the low byte up, an
# unsigned right shift clears it and rotates from the high byte down, a
# signed right shift first rotates a copy of the sign bit into the carry.
# Counts of more than one bit run a counted loop on btemp+0 (common
# memory, so the loop needs no bank selection of its own).  The enhanced
# core has lslf, lsrf and asrf, which take no carry in.

goal sh_k1 "the shift count 1"
goal sh_k4 "the shift count 4"
goal sh_k8 "the shift count 8"
goal sh_k16 "the shift count 16"
goal sh_k24 "the shift count 24"
pattern sh_k1  is sh_k1  match CONST  range 1..1  result none  opnd "VN"
pattern sh_k4  is sh_k4  match CONST  range 4..4  result none  opnd "VN"
pattern sh_k8  is sh_k8  match CONST  range 8..8  result none  opnd "VN"
pattern sh_k16  is sh_k16  match CONST  range 16..16  result none  opnd "VN"
pattern sh_k24  is sh_k24  match CONST  range 24..24  result none  opnd "VN"

# ---- bytes shifted in place ------------------------------------------------------------

# A constant count: rotates, a swap of the nibbles and a mask.
pattern sh_b_ipk  is code  match '=<<'(mem, kc)  also '=>>'  pred ISBYTE  result none
  clobber wreg zflag cflag  code "\bE16N"
# A count in memory or in W: the loop counts down in W and is entered at
# its test, so a count of 0 runs no step.
pattern sh_b_ipc  is code  match '=<<'(mem, sh_cnt)  also '=>>'  when VYK14  pred ISBYTE !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rONf L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N"
pattern sh_b_ipac  is code  match '=>>'(mem, sh_cnt)  when VYK14  pred ISBYTE L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_b_ipw  is code  match '=<<'(mem, w8)  also '=>>'  when VYK14  pred ISBYTE !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rONf L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N"
pattern sh_b_ipaw  is code  match '=>>'(mem, w8)  when VYK14  pred ISBYTE L.SIGNED  rreg wreg  result none
  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"

# ---- bytes shifted into W ----------------------------------------------------------------

# A byte in memory, directly or through a conversion between bytes (or
# to int and back).
goal sh_bm "a byte in memory, also through conversions that keep its value"
pattern sh_bm_mem  is sh_bm  match chain mem  pred ISBYTE  result none  opnd "L"
pattern sh_bm_conv  is sh_bm  match '->'(mem, _)  pred ISBYTE LISBYTE  result none  opnd "L"
pattern sh_bm_back  is sh_bm  match '->'(sh_wb, _)  pred ISBYTE  result none  opnd "L"
# A shift count: a byte in memory, also widened.
goal sh_cnt "a shift count byte in memory"
pattern sh_cnt_mem  is sh_cnt  match chain mem  pred ISBYTE  result none  opnd "L"
pattern sh_cnt_conv  is sh_cnt  match '->'(mem, _)  pred LISBYTE  result none  opnd "L"

pattern sh_b_l1  is w8  match '<<'(sh_bm, sh_k1)  when VYK14  pred ISBYTE  use inW  clobber cflag  prio 2
  code "clrc\n" "rlf L,w"  opnd "XN"
pattern sh_b_r1  is w8  match '>>'(sh_bm, sh_k1)  when VYK14  pred ISBYTE !SIGNED  use inW  clobber cflag  prio 2
  code "clrc\n" "rrf L,w"  opnd "XN"
pattern sh_b_a1  is w8  match '>>'(sh_bm, sh_k1)  when VYK14  pred ISBYTE SIGNED  use inW  clobber cflag  prio 2
  code "rlf L,w\n" "rrf L,w"  opnd "XN"
# Four places are a swap of the nibbles and a mask.
pattern sh_b_l4  is w8  match '<<'(sh_bm, sh_k4)  when VYK14  pred ISBYTE  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0f0h"  opnd "XN"
pattern sh_b_r4  is w8  match '>>'(sh_bm, sh_k4)  when VYK14  pred ISBYTE !SIGNED  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0fh"  opnd "XN"
# Other counts: the byte is copied into the destination of the assignment
# and shifted there, counting in W.  A count in memory enters the loop at
# its test, so 0 runs no step.
goal sh_bvk "a byte shifted by a constant, logically"
goal sh_bvak "a signed byte shifted right by a constant"
goal sh_bvc "a byte shifted by a count in memory, logically"
goal sh_bvac "a signed byte shifted right by a count in memory"
pattern sh_bvk  is sh_bvk  match '<<'(sh_bm, kc)  also '>>'  pred ISBYTE !SIGNED  result none
pattern sh_bvak  is sh_bvak  match '>>'(sh_bm, kc)  pred ISBYTE SIGNED  result none
pattern sh_bvc  is sh_bvc  match '<<'(sh_bm, sh_cnt)  also '>>'  pred ISBYTE !SIGNED  result none
pattern sh_bvac  is sh_bvac  match '>>'(sh_bm, sh_cnt)  pred ISBYTE SIGNED  result none
pattern sh_st_bvk  is code  match '='(mem, sh_bvk)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n" "rOJ1Nf L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_st_bvak  is code  match '='(mem, sh_bvak)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_st_bvc  is code  match '='(mem, sh_bvc)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rOJ1Nf L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_st_bvac  is code  match '='(mem, sh_bvac)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J10N,w\n" "movwf L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n"
       "rrf L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"

# The low byte of a shift of a byte widened to int: the shift of the byte
# itself, arithmetic when the byte is signed (counts of 8 or more leave
# the sign in every bit, as the wide shift does).
goal sh_wb "a byte widened to a wider integer"
goal sh_lo "the low byte of a shift of a widened byte, in W"
pattern sh_wb_mem  is sh_wb  match '->'(mem, _)  pred LISBYTE  result none  opnd "L"
pattern sh_lo_w8  is w8  match '->'(sh_lo, _)  pred ISBYTE  lreg wreg  result left  flags lsets lres
pattern sh_lo_r4  is sh_lo  match '>>'(sh_wb, sh_k4)  when VYK14  pred L.LUNSBYTE  use inW  clobber zflag  prio 2
  code "swapf L,w\n" "andlw 0fh"  opnd "XN"
pattern sh_lo_r1  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK14  pred L.LUNSBYTE  use inW  clobber cflag  prio 2
  code "clrc\n" "rrf L,w"  opnd "XN"
pattern sh_lo_a1  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK14  pred L.LSIGNBYTE  use inW  clobber cflag  prio 2
  code "rlf L,w\n" "rrf L,w"  opnd "XN"
goal sh_wvk "the low byte of a widened byte shifted by a constant, logically"
goal sh_wvak "the low byte of a widened signed byte shifted right by a constant"
goal sh_wvc "the low byte of a widened byte shifted by a count in memory, logically"
goal sh_wvac "the low byte of a widened signed byte shifted right by a count in memory"
goal sh_wsk "a widened byte shifted by a constant, logically"
goal sh_wsak "a widened signed byte shifted right by a constant"
goal sh_wsc "a widened byte shifted by a count in memory, logically"
goal sh_wsac "a widened signed byte shifted right by a count in memory"
pattern sh_wsk  is sh_wsk  match '>>'(sh_wb, kc)  also '<<'  pred L.LUNSBYTE  result none
pattern sh_wsak  is sh_wsak  match '>>'(sh_wb, kc)  pred L.LSIGNBYTE  result none
pattern sh_wsc  is sh_wsc  match '>>'(sh_wb, sh_cnt)  also '<<'  pred L.LUNSBYTE  result none
pattern sh_wsac  is sh_wsac  match '>>'(sh_wb, sh_cnt)  pred L.LSIGNBYTE  result none
pattern sh_wvk  is sh_wvk  match '->'(sh_wsk, _)  pred ISBYTE  result none
pattern sh_wvak  is sh_wvak  match '->'(sh_wsak, _)  pred ISBYTE  result none
pattern sh_wvc  is sh_wvc  match '->'(sh_wsc, _)  pred ISBYTE  result none
pattern sh_wvac  is sh_wvac  match '->'(sh_wsac, _)  pred ISBYTE  result none
pattern sh_st_wvk  is code  match '='(mem, sh_wvk)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "movlw ~J101N\n" "\buNN0:\n" "clrc\n" "rOJ10Nf L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_st_wvak  is code  match '='(mem, sh_wvak)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "movlw ~J101N\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n" "rrf L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_st_wvc  is code  match '='(mem, sh_wvc)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "incf ~J101N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rOJ10Nf L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_st_wvac  is code  match '='(mem, sh_wvac)  when VYK14  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movf ~J100N,w\n" "movwf L\n" "incf ~J101N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc L,7\n" "setc\n"
       "rrf L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"

# ---- single bits of a byte or a word ---------------------------------------------------

# x |= one bit is one bsf, x &= ~one bit one bcf.
pattern sh_bset_b  is code  match '=|'(mem, kc)  pred ISBYTE R.ONEBIT_IN_1ST  result none  prio 2
  code "bsf L,E59R"
pattern sh_bclr_b  is code  match '=&'(mem, kc)  pred ISBYTE R.ONEBITCOMP  result none  prio 2
  code "bcf L,TR"
pattern sh_bset_w0  is code  match '=|'(mem, kc)  pred WORD R.ONEBIT_IN_1ST  result none  prio 2
  code "bsf ~0/2L,E59R"
pattern sh_bset_w1  is code  match '=|'(mem, kc)  pred WORD R.ONEBIT_IN_2ND  result none  prio 2
  code "bsf ~1/2L,E59R"



# ---- 2-byte values ---------------------------------------------------------------------

pattern sh_l2_ip1  is code  match '=<<'(mem, sh_k1)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f"
pattern sh_l2_ipk  is code  match '=<<'(mem, kc)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l2_ipc  is code  match '=<<'(mem, sh_cnt)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l2_ipw  is code  match '=<<'(mem, w8)  when VYKMID  pred OBJ_2_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_l2_vkg "a 2-byte value in memory shifted by a constant"
goal sh_l2_vcg "a 2-byte value in memory shifted by a count in memory"
pattern sh_l2_vkg  is sh_l2_vkg  match '<<'(mem, kc)  pred OBJ_2_BYTES  result none
pattern sh_l2_vcg  is sh_l2_vcg  match '<<'(mem, sh_cnt)  pred OBJ_2_BYTES  result none
pattern sh_l2_vk  is code  match '='(mem, sh_l2_vkg)  when VYKMID  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l2_vc  is code  match '='(mem, sh_l2_vcg)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N"
pattern sh_l2_ip1_e  is code  match '=<<'(mem, sh_k1)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "lslf ~0/2L,f\n" "rlf ~1/2L,f"
pattern sh_l2_ipk_e  is code  match '=<<'(mem, kc)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lslf ~0/2L,f\n" "rlf ~1/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l2_ipc_e  is code  match '=<<'(mem, sh_cnt)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l2_ipw_e  is code  match '=<<'(mem, w8)  when VYK14E  pred OBJ_2_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l2_vk_e  is code  match '='(mem, sh_l2_vkg)  when VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "lslf ~0/2L,f\n" "rlf ~1/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l2_vc_e  is code  match '='(mem, sh_l2_vcg)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "lslf ~0/2L,f\n" "rlf ~1/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l2_ip8  is code  match '=<<'(mem, sh_k8)  pred OBJ_2_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~0/2L,w\n" "movwf ~1/2L\n" "clrf ~0/2L"
pattern sh_r2_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern sh_r2_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r2_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r2_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_2_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_r2_vkg "a 2-byte value in memory shifted by a constant"
goal sh_r2_vcg "a 2-byte value in memory shifted by a count in memory"
pattern sh_r2_vkg  is sh_r2_vkg  match '>>'(mem, kc)  pred OBJ_2_BYTES !L.SIGNED  result none
pattern sh_r2_vcg  is sh_r2_vcg  match '>>'(mem, sh_cnt)  pred OBJ_2_BYTES !L.SIGNED  result none
pattern sh_r2_vk  is code  match '='(mem, sh_r2_vkg)  when VYKMID  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r2_vc  is code  match '='(mem, sh_r2_vcg)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N"
pattern sh_r2_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "lsrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern sh_r2_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r2_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r2_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_2_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r2_vk_e  is code  match '='(mem, sh_r2_vkg)  when VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r2_vc_e  is code  match '='(mem, sh_r2_vcg)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r2_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/2L,w\n" "movwf ~0/2L\n" "clrf ~1/2L"
pattern sh_a2_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~1/2L,w\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern sh_a2_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a2_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n"
       "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a2_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_2_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n"
       "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_a2_vkg "a 2-byte value in memory shifted by a constant"
goal sh_a2_vcg "a 2-byte value in memory shifted by a count in memory"
pattern sh_a2_vkg  is sh_a2_vkg  match '>>'(mem, kc)  pred OBJ_2_BYTES L.SIGNED  result none
pattern sh_a2_vcg  is sh_a2_vcg  match '>>'(mem, sh_cnt)  pred OBJ_2_BYTES L.SIGNED  result none
pattern sh_a2_vk  is code  match '='(mem, sh_a2_vkg)  when VYKMID  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_a2_vc  is code  match '='(mem, sh_a2_vcg)  when VYKMID  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "clrc\n" "btfsc ~1/2L,7\n" "setc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a2_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "asrf ~1/2L,f\n" "rrf ~0/2L,f"
pattern sh_a2_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "asrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a2_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "asrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a2_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_2_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "asrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a2_vk_e  is code  match '='(mem, sh_a2_vkg)  when VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "movlw ~J11N\n" "\buNN0:\n"
       "asrf ~1/2L,f\n" "rrf ~0/2L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a2_vc_e  is code  match '='(mem, sh_a2_vcg)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L\n" "incf ~J11N,w\n" "goto uNN1\n"
       "\buNN0:\n" "asrf ~1/2L,f\n" "rrf ~0/2L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a2_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/2L,w\n" "movwf ~0/2L\n" "movlw 0\n" "btfsc ~0/2L,7\n" "movlw 0ffh\n" "movwf ~1/2L"

# ---- 3-byte values ---------------------------------------------------------------------

pattern sh_l3_ip1  is code  match '=<<'(mem, sh_k1)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f"
pattern sh_l3_ipk  is code  match '=<<'(mem, kc)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
pattern sh_l3_ipc  is code  match '=<<'(mem, sh_cnt)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l3_ipw  is code  match '=<<'(mem, w8)  when VYKMID  pred OBJ_3_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_l3_vkg "a 3-byte value in memory shifted by a constant"
goal sh_l3_vcg "a 3-byte value in memory shifted by a count in memory"
pattern sh_l3_vkg  is sh_l3_vkg  match '<<'(mem, kc)  pred OBJ_3_BYTES  result none
pattern sh_l3_vcg  is sh_l3_vcg  match '<<'(mem, sh_cnt)  pred OBJ_3_BYTES  result none
pattern sh_l3_vk  is code  match '='(mem, sh_l3_vkg)  when VYKMID  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l3_vc  is code  match '='(mem, sh_l3_vcg)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/3L,f\n" "rlf ~1/3L,f\n"
       "rlf ~2/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l3_ip1_e  is code  match '=<<'(mem, sh_k1)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "lslf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f"
pattern sh_l3_ipk_e  is code  match '=<<'(mem, kc)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lslf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_l3_ipc_e  is code  match '=<<'(mem, sh_cnt)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l3_ipw_e  is code  match '=<<'(mem, w8)  when VYK14E  pred OBJ_3_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l3_vk_e  is code  match '='(mem, sh_l3_vkg)  when VYK14E  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "lslf ~0/3L,f\n" "rlf ~1/3L,f\n" "rlf ~2/3L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l3_vc_e  is code  match '='(mem, sh_l3_vcg)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/3L,f\n" "rlf ~1/3L,f\n"
       "rlf ~2/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l3_ip8  is code  match '=<<'(mem, sh_k8)  pred OBJ_3_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~1/3L,w\n" "movwf ~2/3L\n" "movf ~0/3L,w\n" "movwf ~1/3L\n" "clrf ~0/3L"
pattern sh_l3_ip16  is code  match '=<<'(mem, sh_k16)  pred OBJ_3_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~0/3L,w\n" "movwf ~2/3L\n" "clrf ~0/3L\n" "clrf ~1/3L"
pattern sh_r3_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern sh_r3_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
pattern sh_r3_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r3_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_3_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_r3_vkg "a 3-byte value in memory shifted by a constant"
goal sh_r3_vcg "a 3-byte value in memory shifted by a count in memory"
pattern sh_r3_vkg  is sh_r3_vkg  match '>>'(mem, kc)  pred OBJ_3_BYTES !L.SIGNED  result none
pattern sh_r3_vcg  is sh_r3_vcg  match '>>'(mem, sh_cnt)  pred OBJ_3_BYTES !L.SIGNED  result none
pattern sh_r3_vk  is code  match '='(mem, sh_r3_vkg)  when VYKMID  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r3_vc  is code  match '='(mem, sh_r3_vcg)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r3_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern sh_r3_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_r3_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r3_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_3_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r3_vk_e  is code  match '='(mem, sh_r3_vkg)  when VYK14E  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r3_vc_e  is code  match '='(mem, sh_r3_vcg)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r3_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/3L,w\n" "movwf ~0/3L\n" "movf ~2/3L,w\n" "movwf ~1/3L\n" "clrf ~2/3L"
pattern sh_r3_ip16  is code  match '=>>'(mem, sh_k16)  pred OBJ_3_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~2/3L,w\n" "movwf ~0/3L\n" "clrf ~1/3L\n" "clrf ~2/3L"
pattern sh_a3_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~2/3L,w\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern sh_a3_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a3_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a3_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_3_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_a3_vkg "a 3-byte value in memory shifted by a constant"
goal sh_a3_vcg "a 3-byte value in memory shifted by a count in memory"
pattern sh_a3_vkg  is sh_a3_vkg  match '>>'(mem, kc)  pred OBJ_3_BYTES L.SIGNED  result none
pattern sh_a3_vcg  is sh_a3_vcg  match '>>'(mem, sh_cnt)  pred OBJ_3_BYTES L.SIGNED  result none
pattern sh_a3_vk  is code  match '='(mem, sh_a3_vkg)  when VYKMID  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n" "rrf ~2/3L,f\n"
       "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a3_vc  is code  match '='(mem, sh_a3_vcg)  when VYKMID  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~2/3L,7\n" "setc\n"
       "rrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N"
pattern sh_a3_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "asrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f"
pattern sh_a3_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "asrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "addlw 255\n" "skipz\n"
       "goto uNN0"
pattern sh_a3_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "asrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a3_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_3_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "asrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n" "\buNN1:\n"
       "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a3_vk_e  is code  match '='(mem, sh_a3_vkg)  when VYK14E  pred OBJ_3_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "movlw ~J11N\n" "\buNN0:\n" "asrf ~2/3L,f\n" "rrf ~1/3L,f\n" "rrf ~0/3L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a3_vc_e  is code  match '='(mem, sh_a3_vcg)  when VYK14E  pred OBJ_3_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/3J10N,w\n" "movwf ~0/3L\n" "movf ~1/3J10N,w\n" "movwf ~1/3L\n" "movf ~2/3J10N,w\n"
       "movwf ~2/3L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n" "asrf ~2/3L,f\n" "rrf ~1/3L,f\n"
       "rrf ~0/3L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a3_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/3L,w\n" "movwf ~0/3L\n" "movf ~2/3L,w\n" "movwf ~1/3L\n" "movlw 0\n" "btfsc ~1/3L,7\n"
       "movlw 0ffh\n" "movwf ~2/3L"
pattern sh_a3_ip16  is code  match '=>>'(mem, sh_k16)  pred OBJ_3_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~2/3L,w\n" "movwf ~0/3L\n" "movlw 0\n" "btfsc ~0/3L,7\n" "movlw 0ffh\n" "movwf ~1/3L\n"
       "movwf ~2/3L"

# ---- 4-byte values ---------------------------------------------------------------------

pattern sh_l4_ip1  is code  match '=<<'(mem, sh_k1)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f"
pattern sh_l4_ipk  is code  match '=<<'(mem, kc)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l4_ipc  is code  match '=<<'(mem, sh_cnt)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n"
       "rlf ~3/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l4_ipw  is code  match '=<<'(mem, w8)  when VYKMID  pred OBJ_4_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n"
       "rlf ~3/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_l4_vkg "a 4-byte value in memory shifted by a constant"
goal sh_l4_vcg "a 4-byte value in memory shifted by a count in memory"
pattern sh_l4_vkg  is sh_l4_vkg  match '<<'(mem, kc)  pred OBJ_4_BYTES  result none
pattern sh_l4_vcg  is sh_l4_vcg  match '<<'(mem, sh_cnt)  pred OBJ_4_BYTES  result none
pattern sh_l4_vk  is code  match '='(mem, sh_l4_vkg)  when VYKMID  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n"
       "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l4_vc  is code  match '='(mem, sh_l4_vcg)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l4_ip1_e  is code  match '=<<'(mem, sh_k1)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f"
pattern sh_l4_ipk_e  is code  match '=<<'(mem, kc)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
pattern sh_l4_ipc_e  is code  match '=<<'(mem, sh_cnt)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n"
       "rlf ~3/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l4_ipw_e  is code  match '=<<'(mem, w8)  when VYK14E  pred OBJ_4_BYTES  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_l4_vk_e  is code  match '='(mem, sh_l4_vkg)  when VYK14E  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "lslf ~0/4L,f\n"
       "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_l4_vc_e  is code  match '='(mem, sh_l4_vcg)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N"
pattern sh_l4_ip8  is code  match '=<<'(mem, sh_k8)  pred OBJ_4_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~2/4L,w\n" "movwf ~3/4L\n" "movf ~1/4L,w\n" "movwf ~2/4L\n" "movf ~0/4L,w\n" "movwf ~1/4L\n"
       "clrf ~0/4L"
pattern sh_l4_ip16  is code  match '=<<'(mem, sh_k16)  pred OBJ_4_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~1/4L,w\n" "movwf ~3/4L\n" "movf ~0/4L,w\n" "movwf ~2/4L\n" "clrf ~0/4L\n" "clrf ~1/4L"
pattern sh_l4_ip24  is code  match '=<<'(mem, sh_k24)  pred OBJ_4_BYTES  result none
  clobber wreg zflag  prio 2
  code "movf ~0/4L,w\n" "movwf ~3/4L\n" "clrf ~0/4L\n" "clrf ~1/4L\n" "clrf ~2/4L"
pattern sh_r4_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern sh_r4_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r4_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r4_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_4_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
goal sh_r4_vkg "a 4-byte value in memory shifted by a constant"
goal sh_r4_vcg "a 4-byte value in memory shifted by a count in memory"
pattern sh_r4_vkg  is sh_r4_vkg  match '>>'(mem, kc)  pred OBJ_4_BYTES !L.SIGNED  result none
pattern sh_r4_vcg  is sh_r4_vcg  match '>>'(mem, sh_cnt)  pred OBJ_4_BYTES !L.SIGNED  result none
pattern sh_r4_vk  is code  match '='(mem, sh_r4_vkg)  when VYKMID  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n"
       "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r4_vc  is code  match '='(mem, sh_r4_vcg)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n"
       "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r4_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern sh_r4_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
pattern sh_r4_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r4_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_4_BYTES !L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_r4_vk_e  is code  match '='(mem, sh_r4_vkg)  when VYK14E  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "lsrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_r4_vc_e  is code  match '='(mem, sh_r4_vcg)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N"
pattern sh_r4_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/4L,w\n" "movwf ~0/4L\n" "movf ~2/4L,w\n" "movwf ~1/4L\n" "movf ~3/4L,w\n" "movwf ~2/4L\n"
       "clrf ~3/4L"
pattern sh_r4_ip16  is code  match '=>>'(mem, sh_k16)  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~2/4L,w\n" "movwf ~0/4L\n" "movf ~3/4L,w\n" "movwf ~1/4L\n" "clrf ~2/4L\n" "clrf ~3/4L"
pattern sh_r4_ip24  is code  match '=>>'(mem, sh_k24)  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~3/4L,w\n" "movwf ~0/4L\n" "clrf ~1/4L\n" "clrf ~2/4L\n" "clrf ~3/4L"
pattern sh_a4_ip1  is code  match '=>>'(mem, sh_k1)  when VYKMID  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~3/4L,w\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern sh_a4_ipk  is code  match '=>>'(mem, kc)  when VYKMID  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n"
       "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a4_ipc  is code  match '=>>'(mem, sh_cnt)  when VYKMID  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N"
pattern sh_a4_ipw  is code  match '=>>'(mem, w8)  when VYKMID  pred OBJ_4_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n"
       "E60N"
goal sh_a4_vkg "a 4-byte value in memory shifted by a constant"
goal sh_a4_vcg "a 4-byte value in memory shifted by a count in memory"
pattern sh_a4_vkg  is sh_a4_vkg  match '>>'(mem, kc)  pred OBJ_4_BYTES L.SIGNED  result none
pattern sh_a4_vcg  is sh_a4_vcg  match '>>'(mem, sh_cnt)  pred OBJ_4_BYTES L.SIGNED  result none
pattern sh_a4_vk  is code  match '='(mem, sh_a4_vkg)  when VYKMID  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "clrc\n"
       "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a4_vc  is code  match '='(mem, sh_a4_vcg)  when VYKMID  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "clrc\n" "btfsc ~3/4L,7\n" "setc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a4_ip1_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f"
pattern sh_a4_ipk_e  is code  match '=>>'(mem, kc)  when VYK14E  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag
  code "movlw R\n" "\buNN0:\n" "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n"
       "skipz\n" "goto uNN0"
pattern sh_a4_ipc_e  is code  match '=>>'(mem, sh_cnt)  when VYK14E  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 1
  code "incf R,w\n" "goto uNN1\n" "\buNN0:\n" "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n"
       "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a4_ipw_e  is code  match '=>>'(mem, w8)  when VYK14E  pred OBJ_4_BYTES L.SIGNED  rreg wreg
  result none  clobber wreg zflag cflag
  code "addlw 1\n" "goto uNN1\n" "\buNN0:\n" "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"
       "\buNN1:\n" "addlw 255\n" "skipz\n" "goto uNN0\n" "E60N"
pattern sh_a4_vk_e  is code  match '='(mem, sh_a4_vkg)  when VYK14E  pred OBJ_4_BYTES !L.VOLATILE  result none  prio 1
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "movlw ~J11N\n" "\buNN0:\n" "asrf ~3/4L,f\n"
       "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "addlw 255\n" "skipz\n" "goto uNN0"
pattern sh_a4_vc_e  is code  match '='(mem, sh_a4_vcg)  when VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag
  code "movf ~0/4J10N,w\n" "movwf ~0/4L\n" "movf ~1/4J10N,w\n" "movwf ~1/4L\n" "movf ~2/4J10N,w\n"
       "movwf ~2/4L\n" "movf ~3/4J10N,w\n" "movwf ~3/4L\n" "incf ~J11N,w\n" "goto uNN1\n" "\buNN0:\n"
       "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n" "\buNN1:\n" "addlw 255\n" "skipz\n"
       "goto uNN0\n" "E60N"
pattern sh_a4_ip8  is code  match '=>>'(mem, sh_k8)  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~1/4L,w\n" "movwf ~0/4L\n" "movf ~2/4L,w\n" "movwf ~1/4L\n" "movf ~3/4L,w\n" "movwf ~2/4L\n"
       "movlw 0\n" "btfsc ~2/4L,7\n" "movlw 0ffh\n" "movwf ~3/4L"
pattern sh_a4_ip16  is code  match '=>>'(mem, sh_k16)  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~2/4L,w\n" "movwf ~0/4L\n" "movf ~3/4L,w\n" "movwf ~1/4L\n" "movlw 0\n" "btfsc ~1/4L,7\n"
       "movlw 0ffh\n" "movwf ~2/4L\n" "movwf ~3/4L"
pattern sh_a4_ip24  is code  match '=>>'(mem, sh_k24)  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag  prio 2
  code "movf ~3/4L,w\n" "movwf ~0/4L\n" "movlw 0\n" "btfsc ~0/4L,7\n" "movlw 0ffh\n" "movwf ~1/4L\n"
       "movwf ~2/4L\n" "movwf ~3/4L"

# ---- bit-fields ----------------------------------------------------------------------------

# A bit-field of a directly addressed struct.  C writes the field's bit
# offset and T its width, so masks and the byte of a single bit are
# assembler expressions; the storage unit is one or two bytes.  A field
# is never shifted in its own storage, which may be a device register.
goal sh_bf "a bit-field of a directly addressed struct"
pattern sh_bf_mem  is sh_bf  match BITFIELD(mem)  result none  opnd "L"

# One-bit fields set and cleared in place.
pattern sh_bf_set1  is code  match '=|'(sh_bf, kone)  pred L.ONEBITF  result none  prio 2
  code "bsf (L)+CL/8,CL&7"
pattern sh_bf_clr1  is code  match '=&'(sh_bf, kzero)  pred L.ONEBITF  result none  prio 2
  code "bcf (L)+CL/8,CL&7"

# A constant stored: the field's bits cleared, the value's bits set.
pattern sh_bf_k1  is code  match '='(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag
  code "movlw low(~~(((1<<TL)-1)<<CL))\n" "andwf L,f\n" "movlw low((R&((1<<TL)-1))<<CL)\n" "iorwf L,f"
pattern sh_bf_k2  is code  match '='(sh_bf, kc)  pred WORD  result none  clobber wreg zflag
  code "movlw low(~~(((1<<TL)-1)<<CL))\n" "andwf ~0/2L,f\n" "movlw low((R&((1<<TL)-1))<<CL)\n" "iorwf ~0/2L,f\n"
       "movlw high(~~(((1<<TL)-1)<<CL))\n" "andwf ~1/2L,f\n" "movlw high((R&((1<<TL)-1))<<CL)\n" "iorwf ~1/2L,f"
# A byte value stored into a one-bit field: its low bit chooses the bit.
pattern sh_bf_w1b  is code  match '='(sh_bf, w8)  pred L.ONEBITF  rreg wreg  result none  clobber wreg zflag  prio 2
  code "andlw 1\n" "skipz\n" "movlw 1<<(CL&7)\n" "bcf (L)+CL/8,CL&7\n" "iorwf (L)+CL/8,f"
# A byte value stored into a field at bit 0: merged through W with an
# exclusive or, so that only the field's bits change.
pattern sh_bf_w0  is code  match '='(sh_bf, w8)  pred L.BITOFF_0  rreg wreg  result none  clobber wreg zflag
  code "andlw low((1<<TL)-1)\n" "xorwf L,w\n" "andlw low((1<<TL)-1)\n" "xorwf L,f"
# A field read into W (its low byte): at bit 0 a mask, at bit 4 of a byte
# a swap and a mask, a one-bit field anywhere a tested bit.
pattern sh_bf_r0  is w8  match chain sh_bf  pred BITOFF_0  use inW  clobber zflag  prio 2
  code "movf L,w\n" "andlw low((1<<TN)-1)"  opnd "XN"
pattern sh_bf_r4s  is w8  match chain sh_bf  pred ISBYTE BITOFF_4  use inW  clobber zflag  prio 3
  code "swapf L,w\n" "andlw low((1<<TN)-1)"  opnd "XN"
pattern sh_bf_rb  is w8  match chain sh_bf  pred ONEBITF  use inW  prio 3
  code "movlw 0\n" "btfsc (L)+CN/8,CN&7\n" "movlw 1"  opnd "XN"

# One-bit fields tested: the skip over the jump.
pattern sh_bf_t1  is skip  match chain sh_bf  pred ONEBITF  result none  clobber wreg zflag  prio 2
  code "movf (L)+CN/8,w\n" "andlw 1<<(CN&7)"  opnd "skipz"
pattern sh_bf_f1  is skip  match '!'(sh_bf)  pred L.ONEBITF  result none  clobber wreg zflag  prio 2
  code "movf (L)+CL/8,w\n" "andlw 1<<(CL&7)"  opnd "skipnz"
# Constants ORed into and ANDed with a field.
pattern sh_bf_or1  is code  match '=|'(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag
  code "movlw low((R&((1<<TL)-1))<<CL)\n" "iorwf L,f"
pattern sh_bf_or2  is code  match '=|'(sh_bf, kc)  pred WORD  result none  clobber wreg zflag
  code "movlw low((R&((1<<TL)-1))<<CL)\n" "iorwf ~0/2L,f\n" "movlw high((R&((1<<TL)-1))<<CL)\n" "iorwf ~1/2L,f"
pattern sh_bf_and1  is code  match '=&'(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag
  code "movlw low(~~(((~~R)&((1<<TL)-1))<<CL))\n" "andwf L,f"
pattern sh_bf_and2  is code  match '=&'(sh_bf, kc)  pred WORD  result none  clobber wreg zflag
  code "movlw low(~~(((~~R)&((1<<TL)-1))<<CL))\n" "andwf ~0/2L,f\n" "movlw high(~~(((~~R)&((1<<TL)-1))<<CL))\n"
       "andwf ~1/2L,f"
# A byte value stored into a field of a two-byte unit at bit 0: the byte
# merged into the low byte, the field's bits of the high byte cleared.
pattern sh_bf_w0w  is code  match '='(sh_bf, w8)  pred WORD L.BITOFF_0  rreg wreg  result none  clobber wreg zflag
  prio 1
  code "andlw low((1<<TL)-1)\n" "xorwf ~0/2L,w\n" "andlw low((1<<TL)-1)\n" "xorwf ~0/2L,f\n"
       "movlw high(~~((1<<TL)-1))\n" "andwf ~1/2L,f"

# A byte value stored into a field of a one-byte unit at bits 1 to 7, and
# such a field read: the value is shifted in a scratch byte (btemp+1 on
# the mid-range core; on the enhanced core W itself, a core register at
# 09h in every bank) and merged, or read into the destination of its
# assignment and shifted and masked there.
for O in 1 2 3 4 5 6 7
pattern sh_bf_w${O}  is code  match '='(sh_bf, w8)  when VYKMID  pred ISBYTE L.BITOFF_${O}  rreg wreg  need btemp1
  result none  clobber wreg zflag cflag
  code "andlw low((1<<TL)-1)\n" "movwf XN\n" $[k in 1..O: "rlf XN,f\n"] "movf XN,w\n" "xorwf L,w\n"
       "andlw low(((1<<TL)-1)<<CL)\n" "xorwf L,f"
pattern sh_bf_w${O}_e  is code  match '='(sh_bf, w8)  when VYK14E  pred ISBYTE L.BITOFF_${O}  rreg wreg
  result none  clobber wreg zflag cflag
  code "andlw low((1<<TL)-1)\n" $[k in 1..O: "lslf 09h,f\n"] "xorwf L,w\n" "andlw low(((1<<TL)-1)<<CL)\n"
       "xorwf L,f"
pattern sh_bf_r${O}  is code  match '='(mem, sh_bf)  when VYKMID  pred ISBYTE R.ISBYTE R.BITOFF_${O}  result none
  clobber wreg zflag cflag
  code "movf R,w\n" "movwf L\n" $[k in 1..O: "rrf L,f\n"] "movlw low((1<<TR)-1)\n" "andwf L,f"
pattern sh_bf_r${O}_e  is w8  match chain sh_bf  when VYK14E  pred ISBYTE BITOFF_${O}  use inW
  clobber zflag cflag
  code "movf L,w\n" $[k in 1..O: "lsrf 09h,f\n"] "andlw low((1<<TN)-1)"  opnd "XN"
endfor

# A member at a constant offset in a directly addressed struct.
goal sh_aofs "the address of a directly addressed object plus a constant"
pattern sh_aofs  is sh_aofs  match '+'(dadr, kc)  result none  opnd "L+~9R"
pattern sh_mem_ofs  is mem  match '*U'(sh_aofs)  result none  opnd "E40N(L)E45N"

# The high byte of a word and the high word of a long.
goal sh_hb "a word in memory shifted right by 8"
goal sh_hw "a long in memory shifted right by 16"
pattern sh_hb  is sh_hb  match '>>'(mem, sh_k8)  pred WORD  result none  opnd "L"
pattern sh_hw  is sh_hw  match '>>'(mem, sh_k16)  pred OBJ_4_BYTES  result none  opnd "L"
pattern sh_hb_w8  is w8  match '->'(sh_hb, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~1/2L,w"  opnd "XN"
pattern sh_st_hw  is code  match '='(mem, sh_hwc)  pred WORD  result none  clobber wreg zflag
  code "movf ~2/4J10N,w\n" "movwf ~0/2L\n" "movf ~3/4J10N,w\n" "movwf ~1/2L"
goal sh_hwc "the high word of a long, converted to a word"
pattern sh_hwc  is sh_hwc  match '->'(sh_hw, _)  pred WORD  result none

# A byte of a long in memory shifted right by 8, 16 or 24.
goal sh_lb1 "a long in memory shifted right by 8"
goal sh_lb2 "a long in memory shifted right by 16"
goal sh_lb3 "a long in memory shifted right by 24"
pattern sh_lb1  is sh_lb1  match '>>'(mem, sh_k8)  pred OBJ_4_BYTES  result none  opnd "L"
pattern sh_lb2  is sh_lb2  match '>>'(mem, sh_k16)  pred OBJ_4_BYTES  result none  opnd "L"
pattern sh_lb3  is sh_lb3  match '>>'(mem, sh_k24)  pred OBJ_4_BYTES  result none  opnd "L"
pattern sh_lb1_w8  is w8  match '->'(sh_lb1, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~1/4L,w"  opnd "XN"
pattern sh_lb2_w8  is w8  match '->'(sh_lb2, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~2/4L,w"  opnd "XN"
pattern sh_lb3_w8  is w8  match '->'(sh_lb3, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~3/4L,w"  opnd "XN"

# ---- bit objects ---------------------------------------------------------------------------

# A __bit object: its address counts bits, so the byte is the address over
# 8 (with the bank bits stripped) and the bit the address modulo 8; byte
# and bit are the operand's two parts.
goal sh_bit "a bit object addressed directly"
pattern sh_bit_id  is sh_bit  match ID  pred ISQBIT DIRECT_ADDR  result none
  opnd ["E40N((SN)/8)E45N", "(SN)&7"]
pattern sh_bit_set  is code  match '='(sh_bit, kone)  result none  prio 2  code "bsf ~0/2L,~1/2L"
pattern sh_bit_clr  is code  match '='(sh_bit, kzero)  result none  prio 2  code "bcf ~0/2L,~1/2L"
# A bit copied from a bit, and a byte's truth value stored in a bit: W
# becomes the bit's mask or 0 (movlw leaves the zero flag alone), the bit is cleared and W ORed in.
pattern sh_bit_cp  is code  match '='(sh_bit, sh_bit)  result none  clobber wreg zflag
  code "movlw 1<<(~1/2L)\n" "btfss ~0/2R,~1/2R\n" "movlw 0\n" "bcf ~0/2L,~1/2L\n" "iorwf ~0/2L,f"
goal sh_btb "a byte's truth value as a bit"
pattern sh_btb  is sh_btb  match '->'(mem, _)  pred ISQBIT LISBYTE  result none  opnd "L"
pattern sh_bit_fromb  is code  match '='(sh_bit, sh_btb)  result none  clobber wreg zflag
  code "movf R,w\n" "movlw 1<<(~1/2L)\n" "skipnz\n" "movlw 0\n" "bcf ~0/2L,~1/2L\n" "iorwf ~0/2L,f"
# A bit as a byte value, and a bit tested: the skip over the jump.
pattern sh_bit_w8  is w8  match '->'(sh_bit, _)  pred ISBYTE  use inW  prio 2
  code "movlw 0\n" "btfsc ~0/2L,~1/2L\n" "movlw 1"  opnd "XN"
pattern sh_bit_t  is skip  match chain sh_bit  result none  clobber wreg zflag  prio 2
  code "movf ~0/2L,w\n" "andlw 1<<(~1/2L)"  opnd "skipz"
pattern sh_bit_f  is skip  match '!'(sh_bit)  result none  clobber wreg zflag  prio 2
  code "movf ~0/2L,w\n" "andlw 1<<(~1/2L)"  opnd "skipnz"
# The same of a three-byte value.
goal sh_tb1 "a three-byte value in memory shifted right by 8"
goal sh_tb2 "a three-byte value in memory shifted right by 16"
pattern sh_tb1  is sh_tb1  match '>>'(mem, sh_k8)  pred OBJ_3_BYTES  result none  opnd "L"
pattern sh_tb2  is sh_tb2  match '>>'(mem, sh_k16)  pred OBJ_3_BYTES  result none  opnd "L"
pattern sh_tb1_w8  is w8  match '->'(sh_tb1, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~1/3L,w"  opnd "XN"
pattern sh_tb2_w8  is w8  match '->'(sh_tb2, _)  pred ISBYTE  use inW  clobber zflag  prio 2
  code "movf ~2/3L,w"  opnd "XN"
# A byte widened to three bytes, as the tree passes write a three-byte
# value shifted right by 16 (its top byte read at its offset).
goal sh_w3ub "an unsigned byte widened to three bytes"
goal sh_w3sb "a signed byte widened to three bytes"
pattern sh_w3ub  is sh_w3ub  match '->'(mem, _)  pred OBJ_3_BYTES LUNSBYTE  result none  opnd "L"
pattern sh_w3sb  is sh_w3sb  match '->'(mem, _)  pred OBJ_3_BYTES LSIGNBYTE  result none  opnd "L"
pattern sh_st_w3ub  is code  match '='(mem, sh_w3ub)  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code "movf R,w\n" "movwf ~0/3L\n" "clrf ~1/3L\n" "clrf ~2/3L"
pattern sh_st_w3sb  is code  match '='(mem, sh_w3sb)  pred OBJ_3_BYTES  result none  clobber wreg zflag
  code "movf R,w\n" "movwf ~0/3L\n" "movlw 0\n" "btfsc ~0/3L,7\n" "movlw 0ffh\n" "movwf ~1/3L\n" "movwf ~2/3L"

# The enhanced core shifts a byte by one place without the carry in.
pattern sh_b_ip1l_e  is code  match '=<<'(mem, sh_k1)  when VYK14E  pred ISBYTE  result none  clobber cflag zflag
  prio 3  code "lslf L,f"
pattern sh_b_ip1r_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred ISBYTE !L.SIGNED  result none
  clobber cflag zflag  prio 3  code "lsrf L,f"
pattern sh_b_ip1a_e  is code  match '=>>'(mem, sh_k1)  when VYK14E  pred ISBYTE L.SIGNED  result none
  clobber cflag zflag  prio 3  code "asrf L,f"
pattern sh_b_l1_e  is w8  match '<<'(sh_bm, sh_k1)  when VYK14E  pred ISBYTE  use inW  clobber cflag zflag  prio 3
  code "lslf L,w"  opnd "XN"
pattern sh_b_r1_e  is w8  match '>>'(sh_bm, sh_k1)  when VYK14E  pred ISBYTE !SIGNED  use inW  clobber cflag zflag
  prio 3  code "lsrf L,w"  opnd "XN"
pattern sh_lo_r1_e  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK14E  pred L.LUNSBYTE  use inW  clobber cflag zflag
  prio 3  code "lsrf L,w"  opnd "XN"
pattern sh_lo_a1_e  is sh_lo  match '>>'(sh_wb, sh_k1)  when VYK14E  pred L.LSIGNBYTE  use inW  clobber cflag zflag
  prio 3  code "asrf L,w"  opnd "XN"

# A constant added to, subtracted from or exclusive-ORed into a field of
# a one-byte unit: the constant at the field's offset leaves the bits
# below alone, and the carry or borrow out of the field is dropped by
# merging only the field's bits back.
pattern sh_bf_add1  is code  match '=+'(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movlw low((R&((1<<TL)-1))<<CL)\n" "addwf L,w\n" "xorwf L,w\n" "andlw low(((1<<TL)-1)<<CL)\n" "xorwf L,f"
pattern sh_bf_sub1  is code  match '=-'(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag cflag
  code "movlw low((R&((1<<TL)-1))<<CL)\n" "subwf L,w\n" "xorwf L,w\n" "andlw low(((1<<TL)-1)<<CL)\n" "xorwf L,f"
pattern sh_bf_xor1  is code  match '=^'(sh_bf, kc)  pred ISBYTE  result none  clobber wreg zflag
  code "movlw low((R&((1<<TL)-1))<<CL)\n" "xorwf L,f"
