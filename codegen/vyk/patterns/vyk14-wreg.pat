# The first byte parameter of a function arriving in W.
#
# The caller loads the argument into W as the last step before the call
# (`arg_w`); the function's first statement stores W into the parameter's
# home in its frame: '='(home, REG wreg).
goal wr_w "W holding a parameter passed in it"
pattern wr_w_reg  is wr_w  match REG  pred HASWREG  result own  flags ownval
pattern wr_st_w  is code  match '='(mem, wr_w)  pred ISBYTE  rreg wreg  result none  code "movwf L"

# The argument loaded into W: W is the destination, not a value the
# destination holds, so it stays free for the value's own code.
goal wr_dw "W as the destination of an argument"
pattern wr_dw_reg  is wr_dw  match REG  pred HASWREG  result none
pattern wr_arg_w  is code  match '='(wr_dw, w8)  pred ISBYTE  rreg wreg  result right  flags rsets rres  prio 1
