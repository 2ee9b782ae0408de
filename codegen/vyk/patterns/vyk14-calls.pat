# Calls, function pointers and delays of the 12/14-bit line (VYK14 and
# VYK14E, compiled stack).
#
# A function pointer on a mid-range device is a one-byte index into the
# function-pointer table of its interrupt level: the difference between the
# function's table entry fp_<name> and the table base fpbase.  A call
# through it loads the index into W and calls the table head, which adds W
# to the program counter and jumps to the entry, which jumps to the
# function.  On an enhanced mid-range device a function pointer is the
# two-byte code address, called with callw after the high byte went into
# pclath.
#
# Arguments are stored into the callee's parameter area by the CALLARGS
# assignments before the call instruction; a one-byte result comes back in
# W, a wider one in the parameter area.

goal cl_fp "a function pointer in memory, for a call through it"
goal cl_fdly "the built-in delay __delay"
goal cl_fdlyw "the built-in delay __delaywdt"

# ---- function-pointer values ------------------------------------------------------------

# The address of a function: its table index, or its code address.
goal cl_fidx "a function's index in its function-pointer table"
pattern cl_fadr  is cl_fidx  match '&U'(fn)  when VYKMID  result none  opnd "(fp_SL-E95Lfpbase)"
pattern cl_st_fidx  is code  match '='(mem, cl_fidx)  when VYKMID  pred ISBYTE  result none  clobber wreg
  code "movlw R\n" "movwf L"
pattern cl_fadr_e  is imm  match '&U'(fn)  when VYK14E  result none  opnd ["low(SL)", "high(SL)"]

# ---- calls through a pointer ------------------------------------------------------------

pattern cl_fp_mem  is cl_fp  match '*U'(mem)  result none  opnd "L"

pattern cl_callp  is code  match CALL(cl_fp, code)  when VYKMID  flags call  result none
  code "E13NE17Nmovf L,w\n" "fcall E92NfptableE14NE42N"
pattern cl_callp_w  is w8  match CALL(cl_fp, code)  when VYKMID  pred ISBYTE  flags call  use inW
  code "E13NE17Nmovf L,w\n" "fcall E92NfptableE14NE42N"  opnd "XN"
pattern cl_callp_e  is code  match CALL(cl_fp, code)  when VYK14E  flags call  result none
  code "E13Nmovf ~1/2L,w\n" "movwf pclath\n" "movf ~0/2L,w\n" "callw\n" "pagesel $E14NE42N"
pattern cl_callp_ew  is w8  match CALL(cl_fp, code)  when VYK14E  pred ISBYTE  flags call  use inW
  code "E13Nmovf ~1/2L,w\n" "movwf pclath\n" "movf ~0/2L,w\n" "callw\n" "pagesel $E14NE42N"  opnd "XN"

# ---- delays -----------------------------------------------------------------------------

# The delay writer counts the cycles; its counters are the call's temporary.
pattern cl_fdly_id  is cl_fdly  match ID  pred DELAY  result none  opnd "SN"
pattern cl_fdlyw_id  is cl_fdlyw  match ID  pred DELAYWDT  result none  opnd "SN"
pattern cl_delay  is code  match CALL(cl_fdly, _)  need tmp3  result none  clobber wreg zflag  prio 2
  code "E70N"
pattern cl_delaywdt  is code  match CALL(cl_fdlyw, _)  need tmp3  result none  clobber wreg zflag  prio 2
  code "E71N"
