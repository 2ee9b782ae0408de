# ---- the data EEPROM --------------------------------------------------------------------
#
# Objects qualified eeprom and pointers to them are not in data memory:
# every read and write of one is a call of the runtime's access routines
# (vyk/__eeprom.c), which take the object's EEPROM address as a byte.  A
# read becomes ___eetoc, ___eetoi, ___eetoft, ___eetol/___eetofl or
# ___eetoo by size; a write ___ctoee, ___itoee, ... which return the value
# they stored, so that an assignment keeps its value.  The address of an
# eeprom object is never rewritten again (the target marks it), so each
# rewrite is made once.

# An object in EEPROM, and its address there (a byte: EEPROM addresses
# start at 0 in the object's space).
goal ee_id "an object in the data EEPROM"
pattern ee_id  is ee_id  match ID  pred ISEEPROM  result none  opnd "SN"
pattern ee_aimm  is imm  match '&U'(ee_id)  result none  opnd ["low(L)", "high(L)"]

# Reads.
pattern ee_rd_c  is rewrite  match ID  pred ISEEPROM ISBYTE
  opnd "-> ( ___eetoc (1 -> &U N `uc `W9N ]"
pattern ee_rdp_c  is rewrite  match STAR(_)  pred ISEEPROM ISBYTE
  opnd "-> ( ___eetoc (1 -> &U N `uc `W9N ]"
pattern ee_rd_i  is rewrite  match ID  pred ISEEPROM WORD
  opnd "-> ( ___eetoi (1 -> &U N `uc `W9N ]"
pattern ee_rdp_i  is rewrite  match STAR(_)  pred ISEEPROM WORD
  opnd "-> ( ___eetoi (1 -> &U N `uc `W9N ]"
pattern ee_rd_ft  is rewrite  match ID  pred ISEEPROM TRIWORD
  opnd "-> ( ___eetoft (1 -> &U N `uc `W9N ]"
pattern ee_rdp_ft  is rewrite  match STAR(_)  pred ISEEPROM TRIWORD
  opnd "-> ( ___eetoft (1 -> &U N `uc `W9N ]"
pattern ee_rd_l  is rewrite  match ID  pred ISEEPROM DWORD !ISFLOAT
  opnd "-> ( ___eetol (1 -> &U N `uc `W9N ]"
pattern ee_rdp_l  is rewrite  match STAR(_)  pred ISEEPROM DWORD !ISFLOAT
  opnd "-> ( ___eetol (1 -> &U N `uc `W9N ]"
pattern ee_rd_fl  is rewrite  match ID  pred ISEEPROM DWORD ISFLOAT
  opnd "-> ( ___eetofl (1 -> &U N `uc `W9N ]"
pattern ee_rdp_fl  is rewrite  match STAR(_)  pred ISEEPROM DWORD ISFLOAT
  opnd "-> ( ___eetofl (1 -> &U N `uc `W9N ]"

# Writes: the helper returns the value it stored.
pattern ee_st_c  is rewrite  match '='(_, _)  pred L.ISEEPROM ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc R `W9N ]"
pattern ee_st_i  is rewrite  match '='(_, _)  pred L.ISEEPROM WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc R `W9N ]"
pattern ee_st_ft  is rewrite  match '='(_, _)  pred L.ISEEPROM TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc R `W9N ]"
pattern ee_st_l  is rewrite  match '='(_, _)  pred L.ISEEPROM DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc R `W9N ]"
pattern ee_st_fl  is rewrite  match '='(_, _)  pred L.ISEEPROM DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc R `W9N ]"

# Updates in place: the stored value is the operation on the object's
# value, so that one rewrite makes the call (the read inside it is
# rewritten as any read).  An object in EEPROM is named twice; a place
# reached through a pointer only when naming it has no side effect.
pattern ee_upd_add_c  is rewrite  match '=+'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_upd_sub_c  is rewrite  match '=-'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_and_c  is rewrite  match '=&'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_upd_or_c  is rewrite  match '=|'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_upd_xor_c  is rewrite  match '=^'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_upd_mul_c  is rewrite  match '=*'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_upd_div_c  is rewrite  match '=/'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_upd_mod_c  is rewrite  match '=%'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_upd_shl_c  is rewrite  match '=<<'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_upd_shr_c  is rewrite  match '=>>'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_inc_c  is rewrite  match '++'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_dec_c  is rewrite  match '--'(ee_id, _)  pred ISBYTE
  opnd "-> ( ___ctoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_add_c  is rewrite  match '=+'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_updp_sub_c  is rewrite  match '=-'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_and_c  is rewrite  match '=&'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_updp_or_c  is rewrite  match '=|'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_updp_xor_c  is rewrite  match '=^'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_updp_mul_c  is rewrite  match '=*'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_updp_div_c  is rewrite  match '=/'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_updp_mod_c  is rewrite  match '=%'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_updp_shl_c  is rewrite  match '=<<'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_updp_shr_c  is rewrite  match '=>>'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_incp_c  is rewrite  match '++'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_decp_c  is rewrite  match '--'(_, _)  pred ISBYTE L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ctoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_add_i  is rewrite  match '=+'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_upd_sub_i  is rewrite  match '=-'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_and_i  is rewrite  match '=&'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_upd_or_i  is rewrite  match '=|'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_upd_xor_i  is rewrite  match '=^'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_upd_mul_i  is rewrite  match '=*'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_upd_div_i  is rewrite  match '=/'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_upd_mod_i  is rewrite  match '=%'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_upd_shl_i  is rewrite  match '=<<'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_upd_shr_i  is rewrite  match '=>>'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_inc_i  is rewrite  match '++'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_dec_i  is rewrite  match '--'(ee_id, _)  pred WORD
  opnd "-> ( ___itoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_add_i  is rewrite  match '=+'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_updp_sub_i  is rewrite  match '=-'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_and_i  is rewrite  match '=&'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_updp_or_i  is rewrite  match '=|'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_updp_xor_i  is rewrite  match '=^'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_updp_mul_i  is rewrite  match '=*'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_updp_div_i  is rewrite  match '=/'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_updp_mod_i  is rewrite  match '=%'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_updp_shl_i  is rewrite  match '=<<'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_updp_shr_i  is rewrite  match '=>>'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_incp_i  is rewrite  match '++'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_decp_i  is rewrite  match '--'(_, _)  pred WORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___itoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_add_ft  is rewrite  match '=+'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_upd_sub_ft  is rewrite  match '=-'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_and_ft  is rewrite  match '=&'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_upd_or_ft  is rewrite  match '=|'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_upd_xor_ft  is rewrite  match '=^'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_upd_mul_ft  is rewrite  match '=*'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_upd_div_ft  is rewrite  match '=/'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_upd_mod_ft  is rewrite  match '=%'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_upd_shl_ft  is rewrite  match '=<<'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_upd_shr_ft  is rewrite  match '=>>'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_inc_ft  is rewrite  match '++'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_dec_ft  is rewrite  match '--'(ee_id, _)  pred TRIWORD
  opnd "-> ( ___fttoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_add_ft  is rewrite  match '=+'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_updp_sub_ft  is rewrite  match '=-'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_and_ft  is rewrite  match '=&'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_updp_or_ft  is rewrite  match '=|'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_updp_xor_ft  is rewrite  match '=^'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_updp_mul_ft  is rewrite  match '=*'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_updp_div_ft  is rewrite  match '=/'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_updp_mod_ft  is rewrite  match '=%'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_updp_shl_ft  is rewrite  match '=<<'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_updp_shr_ft  is rewrite  match '=>>'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_incp_ft  is rewrite  match '++'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_decp_ft  is rewrite  match '--'(_, _)  pred TRIWORD L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fttoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_add_l  is rewrite  match '=+'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_upd_sub_l  is rewrite  match '=-'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_and_l  is rewrite  match '=&'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_upd_or_l  is rewrite  match '=|'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_upd_xor_l  is rewrite  match '=^'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_upd_mul_l  is rewrite  match '=*'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_upd_div_l  is rewrite  match '=/'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_upd_mod_l  is rewrite  match '=%'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_upd_shl_l  is rewrite  match '=<<'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_upd_shr_l  is rewrite  match '=>>'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_inc_l  is rewrite  match '++'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_dec_l  is rewrite  match '--'(ee_id, _)  pred DWORD !ISFLOAT
  opnd "-> ( ___ltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_add_l  is rewrite  match '=+'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_updp_sub_l  is rewrite  match '=-'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_and_l  is rewrite  match '=&'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_updp_or_l  is rewrite  match '=|'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_updp_xor_l  is rewrite  match '=^'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_updp_mul_l  is rewrite  match '=*'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_updp_div_l  is rewrite  match '=/'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_updp_mod_l  is rewrite  match '=%'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_updp_shl_l  is rewrite  match '=<<'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_updp_shr_l  is rewrite  match '=>>'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_incp_l  is rewrite  match '++'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_decp_l  is rewrite  match '--'(_, _)  pred DWORD !ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___ltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_add_fl  is rewrite  match '=+'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_upd_sub_fl  is rewrite  match '=-'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_upd_and_fl  is rewrite  match '=&'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_upd_or_fl  is rewrite  match '=|'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_upd_xor_fl  is rewrite  match '=^'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_upd_mul_fl  is rewrite  match '=*'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_upd_div_fl  is rewrite  match '=/'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_upd_mod_fl  is rewrite  match '=%'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_upd_shl_fl  is rewrite  match '=<<'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_upd_shr_fl  is rewrite  match '=>>'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_inc_fl  is rewrite  match '++'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_dec_fl  is rewrite  match '--'(ee_id, _)  pred DWORD ISFLOAT
  opnd "-> ( ___fltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_add_fl  is rewrite  match '=+'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_updp_sub_fl  is rewrite  match '=-'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc - L R `W9N ]"
pattern ee_updp_and_fl  is rewrite  match '=&'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc & L R `W9N ]"
pattern ee_updp_or_fl  is rewrite  match '=|'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc | L R `W9N ]"
pattern ee_updp_xor_fl  is rewrite  match '=^'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc ^ L R `W9N ]"
pattern ee_updp_mul_fl  is rewrite  match '=*'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc * L R `W9N ]"
pattern ee_updp_div_fl  is rewrite  match '=/'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc / L R `W9N ]"
pattern ee_updp_mod_fl  is rewrite  match '=%'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc % L R `W9N ]"
pattern ee_updp_shl_fl  is rewrite  match '=<<'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc << L R `W9N ]"
pattern ee_updp_shr_fl  is rewrite  match '=>>'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc >> L R `W9N ]"
pattern ee_incp_fl  is rewrite  match '++'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc + L R `W9N ]"
pattern ee_decp_fl  is rewrite  match '--'(_, _)  pred DWORD ISFLOAT L.ISEEPROM !L.SIDE_EFFECT
  opnd "-> ( ___fltoee (2 , -> &U L `uc - L R `W9N ]"

# Anything else that names EEPROM is refused with message 712 rather than
# compiled as an access to data memory: an update through a pointer whose
# naming has a side effect, and values of sizes no routine moves.
pattern ee_updx_add  is rewrite  match '=+'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_sub  is rewrite  match '=-'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_and  is rewrite  match '=&'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_or  is rewrite  match '=|'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_xor  is rewrite  match '=^'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_mul  is rewrite  match '=*'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_div  is rewrite  match '=/'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_mod  is rewrite  match '=%'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_shl  is rewrite  match '=<<'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_updx_shr  is rewrite  match '=>>'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_incx  is rewrite  match '++'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_decx  is rewrite  match '--'(_, _)  pred L.ISEEPROM L.SIDE_EFFECT  opnd "C9N"
pattern ee_stx  is rewrite  match '='(_, _)  pred L.ISEEPROM  opnd "C9N"
pattern ee_rdx  is rewrite  match ID  pred ISEEPROM  opnd "C9N"
pattern ee_rdpx  is rewrite  match STAR(_)  pred ISEEPROM  opnd "C9N"

# ---- a 24-bit float compared for equality with a nonzero constant -------------------------

# Any compared value (one read through a pointer into a temporary, for
# instance) against the bit image of the constant: with a nonzero constant
# the bits alone decide, as only zeros of either sign differ in bits and
# still compare equal (those take the exponent-only test of the float set).
pattern ee_feq_vk_3  is cm_t  match '!='(cm_v, fl_k)  also '=='  pred L.TRIFLOAT !L.SIDE_EFFECT !R.ISZERO  result none
  clobber wreg zflag  prio 2
  opnd "movlw ~0/3R\n" "xorwf ~0/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~1/3R\n" "xorwf ~1/3L,w\n"
       "skipz\n" "goto uNN5\n"
       "movlw ~2/3R\n" "xorwf ~2/3L,w\n"
       "\buNN5:\n"
       "skipQNz\n" "goto uNN1\n" "goto uNN0"
