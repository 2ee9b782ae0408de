# Calls of reentrant functions on the enhanced core.
#
# A reentrant function keeps its return address on the software stack, so
# that recursion is not bounded by the hardware stack: the caller pushes
# the address of the instruction after the call (low byte first) through
# FSR1 and jumps; the function pops it into PCLATH and PCL to return.  A
# byte value comes back in btemp+0 (common memory), because the jump back
# goes through W; wider values in the callee's parameter area, as for every
# call.  Functions whose address is taken are called through the function
# table and return through the hardware stack (REENT_CALL is false there).

pattern re_call_v  is code  match CALL(fn, code)  when VYK14E  pred REENT_CALL  flags call  result none  prio 2
  code "E13Nmovlw low(uNN0)\n" "movwi fsr1++\n" "movlw high(uNN0)\n" "movwi fsr1++\n" "ljmp L\n" "\buNN0:E14NE42N"
pattern re_call_w  is w8  match CALL(fn, code)  when VYK14E  pred REENT_CALL RETV_IN_WREG  flags call  use inW  prio 2
  code "E13Nmovlw low(uNN0)\n" "movwi fsr1++\n" "movlw high(uNN0)\n" "movwi fsr1++\n" "ljmp L\n" "\buNN0:E14NE42N\n"
       "movf btemp+0,w"  opnd "XN"
pattern re_call_res  is cres  match CALL(fn, code)  when VYK14E  pred REENT_CALL !RETV_IN_WREG  flags call  result none  prio 2
  code "E13Nmovlw low(uNN0)\n" "movwi fsr1++\n" "movlw high(uNN0)\n" "movwi fsr1++\n" "ljmp L\n" "\buNN0:E14NE42N"
  opnd "E40N(?SN)E45N"
pattern re_bres_d  is cv_bres  match CALL(fn, code)  when VYK14E  pred REENT_CALL ANY_BIG_OBJ !RETV_IN_WREG  flags call
  result none  prio 2
  code "E13Nmovlw low(uNN0)\n" "movwi fsr1++\n" "movlw high(uNN0)\n" "movwi fsr1++\n" "ljmp L\n" "\buNN0:E14NE42N"
  opnd "E40N((?SN)E45N)"
