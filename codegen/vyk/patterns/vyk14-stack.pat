# Variable arguments and formatted print on the 12/14-bit line.
#
# A string literal passed where a pointer is expected (the format of
# printf, a string argument) is the literal's address converted to the
# pointer: the address of the string as the string patterns give it.

pattern st_strp  is imm  match '->'(=ind_str, _)  pred ISPTR  result none  opnd "L"
pattern st_strp_s  is imm  match '->'(=ind_str_s, _)  when VYKMID  pred ISPTR  result none  prio 1  opnd "L"
