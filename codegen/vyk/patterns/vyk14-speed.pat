# The optimising forms of the 12/14-bit set: constant special cases
# (all-ones, a byte mask that clears a whole byte, comparisons with 0, 1
# and all-ones), operations done in place on the object itself (a
# complement or negation of an object assigned back to it, a word or a
# long decremented by one behind skips), single-bit shifts of one object into
# another without a temporary, the enhanced core's lslf, lsrf and asrf for
# short shifts in place, and the speed variants (SPEEDOPT, optimisation
# level 9 with "f"), which unroll the counted shift loops of words and of
# bytes copied into another object.  Included at the end of vyk14.pat;
# every name starts with sp_.
#
# These patterns come first among their operator's candidates (prio 2 and
# 3, above the general forms), so the shorter form is taken whenever its
# shape and constant fit.  As elsewhere, an in-place form that skips takes
# its destination through ar_mb and selects the bank before the first
# instruction, so the skipped instruction needs none.  A form that writes
# its destination more than once, or reads or writes it more or less often
# than the general form, is not used on a volatile destination.

# ---- constants ---------------------------------------------------------------------

goal sp_ones1 "a byte constant with every bit set"
goal sp_ones2 "a 2-byte constant with every bit set"
goal sp_ones3 "a 3-byte constant with every bit set"
goal sp_ones4 "a 4-byte constant with every bit set"
pattern sp_ones1_u  is sp_ones1  match CONST  range 255..255  result none  opnd "VN"
pattern sp_ones1_s  is sp_ones1  match CONST  range -1..-1  result none  opnd "VN"
pattern sp_ones2_u  is sp_ones2  match CONST  range 65535..65535  result none  opnd "VN"
pattern sp_ones2_s  is sp_ones2  match CONST  range -1..-1  result none  opnd "VN"
pattern sp_ones3_u  is sp_ones3  match CONST  range 16777215..16777215  result none  opnd "VN"
pattern sp_ones3_s  is sp_ones3  match CONST  range -1..-1  result none  opnd "VN"
pattern sp_ones4_u  is sp_ones4  match CONST  range 4294967295..4294967295  result none  opnd "VN"
pattern sp_ones4_s  is sp_ones4  match CONST  range -1..-1  result none  opnd "VN"
# A word mask keeping only its low byte, or only its high byte.
goal sp_lomask "the word mask 0x00FF"
goal sp_himask "the word mask 0xFF00"
pattern sp_lomask  is sp_lomask  match CONST  range 255..255  result none  opnd "VN"
pattern sp_himask_u  is sp_himask  match CONST  range 65280..65280  result none  opnd "VN"
pattern sp_himask_s  is sp_himask  match CONST  range -256..-256  result none  opnd "VN"
for K in 2 3 4 5 6 7
goal sp_k${K} "the shift count ${K}"
pattern sp_k${K}  is sp_k${K}  match CONST  range ${K}..${K}  result none  opnd "VN"
endfor

# ---- complements and negations in place ----------------------------------------------

# x ^= all-ones, and x = ~x: one comf per byte, W untouched.
pattern sp_comto_1  is code  match '=^'(mem, sp_ones1)  pred ISBYTE  result none  clobber zflag  prio 3
  code "comf L,f"
for N in 2 3 4
pattern sp_comto_${N}  is code  match '=^'(mem, sp_ones${N})  pred OBJ_${N}_BYTES !ISFLOAT  result none
  clobber zflag  prio 3  code $[k in 0..N-1: "comf ~${k}/${N}L,f\n"]
endfor
goal sp_comm "the complement of an object in memory"
goal sp_negm "the negation of an object in memory"
pattern sp_comm  is sp_comm  match '~'(mem)  result none
pattern sp_negm  is sp_negm  match '-U'(mem)  pred !ISFLOAT  result none
pattern sp_com_1  is code  match '='(mem, sp_comm)  pred ISBYTE SAMEID  result none  clobber zflag  prio 3
  code "comf L,f"
for N in 2 3 4
pattern sp_com_${N}  is code  match '='(mem, sp_comm)  pred OBJ_${N}_BYTES SAMEID  result none  clobber zflag
  prio 3  code $[k in 0..N-1: "comf ~${k}/${N}L,f\n"]
endfor
# x = -x: the complement plus one, carried up behind skips.
pattern sp_neg_1  is code  match '='(mem, sp_negm)  pred ISBYTE SAMEID !L.VOLATILE  result none  clobber zflag  prio 3
  code "comf L,f\n" "incf L,f"
for N in 2 3 4
pattern sp_neg_${N}  is code  match '='(ar_mb, sp_negm)  pred OBJ_${N}_BYTES SAMEID !ISFLOAT !L.VOLATILE  result none
  clobber zflag  prio 3
  code "comf E40L~0/${N}L,f\n" $[k in 1..N-1: "comf ~${k}/${N}L,f\n"] "incf ~0/${N}L,f"
       $[k in 1..N-1: "\nskipnz\n" "incf ~${k}/${N}L,f"]
endfor
# y = -x: the complement stored byte by byte, then one added in place.
for N in 2 3 4
pattern sp_negto_${N}  is code  match '='(ar_mb, sp_negm)  pred OBJ_${N}_BYTES !ISFLOAT !L.VOLATILE  result none
  clobber wreg zflag  prio 3
  code $[k in 0..N-1: "comf ~${k}/${N}J10N,w\n" "movwf E40L~${k}/${N}L\n"] "incf ~0/${N}L,f"
       $[k in 1..N-1: "\nskipnz\n" "incf ~${k}/${N}L,f"]
endfor
# y = -x on bytes: three words on every core (the baseline has no sublw).
pattern sp_negto_1  is code  match '='(mem, sp_negm)  pred ISBYTE !L.VOLATILE  result none  clobber wreg zflag  prio 3
  code "comf ~J10N,w\n" "movwf L\n" "incf L,f"
# The complement of a byte in memory straight into W.
pattern sp_com_w  is w8  match '~'(mem)  pred ISBYTE  use inW  clobber zflag  prio 3
  code "comf L,w"  opnd "XN"

# ---- masks that clear a whole byte ------------------------------------------------------

pattern sp_andlo_2  is code  match '=&'(mem, sp_lomask)  pred OBJ_2_BYTES !L.VOLATILE  result none  clobber zflag  prio 3
  code "clrf ~1/2L"
pattern sp_andhi_2  is code  match '=&'(mem, sp_himask)  pred OBJ_2_BYTES !L.VOLATILE  result none  clobber zflag  prio 3
  code "clrf ~0/2L"

# ---- decrements in place ----------------------------------------------------------------

# A word minus one: the high byte borrows when the low byte was 0.  No W,
# no carry.
pattern sp_dec_2  is code  match '=-'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT !L.VOLATILE  result none  clobber zflag  prio 3
  code "movf E40L~0/2L,f\n" "skipnz\n" "decf ~1/2L,f\n" "decf ~0/2L,f"
pattern sp_pdec_2  is code  match '--'(ar_mb, kone)  pred OBJ_2_BYTES !ISFLOAT !L.VOLATILE  result none  clobber zflag  prio 3
  code "movf E40L~0/2L,f\n" "skipnz\n" "decf ~1/2L,f\n" "decf ~0/2L,f"

# A long minus one: W holds 1 throughout, and each byte above the first is
# decremented only while the one below it borrowed.
pattern sp_dec_4  is code  match '=-'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT !L.VOLATILE  result none  clobber wreg zflag cflag
  prio 3  code "movlw 1\n" "subwf E40L~0/4L,f\n" $[k in 1..3: "skipc\n" "subwf ~${k}/4L,f\n"]
pattern sp_pdec_4  is code  match '--'(ar_mb, kone)  pred OBJ_4_BYTES !ISFLOAT !L.VOLATILE  result none  clobber wreg zflag cflag
  prio 3  code "movlw 1\n" "subwf E40L~0/4L,f\n" $[k in 1..3: "skipc\n" "subwf ~${k}/4L,f\n"]

# ---- comparisons with constants through a skip -----------------------------------------

# x == 1 and x == all-ones on a byte: W takes x - 1 or x + 1, and Z tells.
pattern sp_ne_m_one  is skip  match '!='(mem, kone)  also '=='  pred L.ISBYTE  result none
  clobber wreg zflag  prio 3  code "decf L,w"  opnd "skipQNz"
pattern sp_ne_m_ones  is skip  match '!='(mem, sp_ones1)  also '=='  pred L.ISBYTE  result none
  clobber wreg zflag  prio 3  code "incf L,w"  opnd "skipQNz"
# Words and longs against 0 (and words against 1): the bytes or'ed in W.
pattern sp_ne_w_zero  is skip  match '!='(mem, kzero)  also '=='  pred L.OBJ_2_BYTES  result none
  clobber wreg zflag  prio 3  code "movf ~0/2L,w\n" "iorwf ~1/2L,w"  opnd "skipQNz"
pattern sp_ne_w_one  is skip  match '!='(mem, kone)  also '=='  pred L.OBJ_2_BYTES  result none
  clobber wreg zflag  prio 3  code "decf ~0/2L,w\n" "iorwf ~1/2L,w"  opnd "skipQNz"
pattern sp_ne_l_zero  is skip  match '!='(mem, kzero)  also '=='  pred L.OBJ_4_BYTES !L.ISFLOAT  result none
  clobber wreg zflag  prio 3  code "movf ~0/4L,w\n" $[k in 1..3: "iorwf ~${k}/4L,w\n"]  opnd "skipQNz"

# ---- short shifts on the enhanced core -----------------------------------------------------

for K in 2 3
pattern sp_lsl_b${K}_e  is code  match '=<<'(mem, sp_k${K})  when VYK14E  pred ISBYTE  result none
  clobber zflag cflag  prio 3  code $[k in 1..K: "lslf L,f\n"]
pattern sp_lsr_b${K}_e  is code  match '=>>'(mem, sp_k${K})  when VYK14E  pred ISBYTE !L.SIGNED  result none
  clobber zflag cflag  prio 3  code $[k in 1..K: "lsrf L,f\n"]
pattern sp_asr_b${K}_e  is code  match '=>>'(mem, sp_k${K})  when VYK14E  pred ISBYTE L.SIGNED  result none
  clobber zflag cflag  prio 3  code $[k in 1..K: "asrf L,f\n"]
endfor

# ---- a word shifted by one into another word ----------------------------------------------

# The source is read byte by byte through W and each byte stored as soon
# as it is shifted (no temporary, no loop).  The source may be the
# destination itself: every byte is read before it is written.
goal sp_w1l "a word in memory shifted left by one"
goal sp_w1r "an unsigned word in memory shifted right by one"
goal sp_w1a "a signed word in memory shifted right by one"
pattern sp_w1l  is sp_w1l  match '<<'(mem, sh_k1)  pred OBJ_2_BYTES  result none
pattern sp_w1r  is sp_w1r  match '>>'(mem, sh_k1)  pred OBJ_2_BYTES !L.SIGNED  result none
pattern sp_w1a  is sp_w1a  match '>>'(mem, sh_k1)  pred OBJ_2_BYTES L.SIGNED  result none
pattern sp_st_w1l  is code  match '='(mem, sp_w1l)  pred OBJ_2_BYTES  result none  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rlf ~0/2J10N,w\n" "movwf ~0/2L\n" "rlf ~1/2J10N,w\n" "movwf ~1/2L"
pattern sp_st_w1r  is code  match '='(mem, sp_w1r)  pred OBJ_2_BYTES  result none  clobber wreg zflag cflag  prio 2
  code "clrc\n" "rrf ~1/2J10N,w\n" "movwf ~1/2L\n" "rrf ~0/2J10N,w\n" "movwf ~0/2L"
pattern sp_st_w1a  is code  match '='(mem, sp_w1a)  pred OBJ_2_BYTES  result none  clobber wreg zflag cflag  prio 2
  code "rlf ~1/2J10N,w\n" "rrf ~1/2J10N,w\n" "movwf ~1/2L\n" "rrf ~0/2J10N,w\n" "movwf ~0/2L"
pattern sp_st_w1l_e  is code  match '='(mem, sp_w1l)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~0/2J10N,w\n" "movwf ~0/2L\n" "rlf ~1/2J10N,w\n" "movwf ~1/2L"
pattern sp_st_w1r_e  is code  match '='(mem, sp_w1r)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~1/2J10N,w\n" "movwf ~1/2L\n" "rrf ~0/2J10N,w\n" "movwf ~0/2L"
pattern sp_st_w1a_e  is code  match '='(mem, sp_w1a)  when VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 3
  code "asrf ~1/2J10N,w\n" "movwf ~1/2L\n" "rrf ~0/2J10N,w\n" "movwf ~0/2L"

# ---- speed: shift loops unrolled ----------------------------------------------------------

# With SPEEDOPT a word shifted by a constant of 2 to 7, in place or into
# another word, or a long shifted in place, is one step per bit instead of
# a counted loop (a loop costs about five cycles a step more).
for K in 2 3 4 5 6 7
pattern sp_fl2_ip${K}  is code  match '=<<'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 2  code $[k in 1..K: "clrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f\n"]
pattern sp_fr2_ip${K}  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_2_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2  code $[k in 1..K: "clrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"]
pattern sp_fa2_ip${K}  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_2_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2  code $[k in 1..K: "rlf ~1/2L,w\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f\n"]
pattern sp_fl2_ip${K}_e  is code  match '=<<'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES  result none
  clobber wreg zflag cflag  prio 3  code $[k in 1..K: "lslf ~0/2L,f\n" "rlf ~1/2L,f\n"]
pattern sp_fr2_ip${K}_e  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES !L.SIGNED
  result none  clobber wreg zflag cflag  prio 3  code $[k in 1..K: "lsrf ~1/2L,f\n" "rrf ~0/2L,f\n"]
pattern sp_fa2_ip${K}_e  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES L.SIGNED
  result none  clobber wreg zflag cflag  prio 3  code $[k in 1..K: "asrf ~1/2L,f\n" "rrf ~0/2L,f\n"]

# Longs in place, the same way.
pattern sp_fl4_ip${K}  is code  match '=<<'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 2
  code $[k in 1..K: "clrc\n" "rlf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"]
pattern sp_fr4_ip${K}  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_4_BYTES !L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code $[k in 1..K: "clrc\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"]
pattern sp_fa4_ip${K}  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT  pred OBJ_4_BYTES L.SIGNED  result none
  clobber wreg zflag cflag  prio 2
  code $[k in 1..K: "rlf ~3/4L,w\n" "rrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"]
pattern sp_fl4_ip${K}_e  is code  match '=<<'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_4_BYTES  result none
  clobber wreg zflag cflag  prio 3
  code $[k in 1..K: "lslf ~0/4L,f\n" "rlf ~1/4L,f\n" "rlf ~2/4L,f\n" "rlf ~3/4L,f\n"]
pattern sp_fr4_ip${K}_e  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_4_BYTES !L.SIGNED
  result none  clobber wreg zflag cflag  prio 3
  code $[k in 1..K: "lsrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"]
pattern sp_fa4_ip${K}_e  is code  match '=>>'(mem, sp_k${K})  when SPEEDOPT VYK14E  pred OBJ_4_BYTES L.SIGNED
  result none  clobber wreg zflag cflag  prio 3
  code $[k in 1..K: "asrf ~3/4L,f\n" "rrf ~2/4L,f\n" "rrf ~1/4L,f\n" "rrf ~0/4L,f\n"]
goal sp_wl${K} "a word in memory shifted left by ${K}"
goal sp_wr${K} "an unsigned word in memory shifted right by ${K}"
goal sp_wa${K} "a signed word in memory shifted right by ${K}"
pattern sp_wl${K}  is sp_wl${K}  match '<<'(mem, sp_k${K})  pred OBJ_2_BYTES  result none
pattern sp_wr${K}  is sp_wr${K}  match '>>'(mem, sp_k${K})  pred OBJ_2_BYTES !L.SIGNED  result none
pattern sp_wa${K}  is sp_wa${K}  match '>>'(mem, sp_k${K})  pred OBJ_2_BYTES L.SIGNED  result none
pattern sp_fst_wl${K}  is code  match '='(mem, sp_wl${K})  when SPEEDOPT  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nclrc\n" "rlf ~0/2L,f\n" "rlf ~1/2L,f"]
pattern sp_fst_wr${K}  is code  match '='(mem, sp_wr${K})  when SPEEDOPT  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nclrc\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"]
pattern sp_fst_wa${K}  is code  match '='(mem, sp_wa${K})  when SPEEDOPT  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nrlf ~1/2L,w\n" "rrf ~1/2L,f\n" "rrf ~0/2L,f"]
pattern sp_fst_wl${K}_e  is code  match '='(mem, sp_wl${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nlslf ~0/2L,f\n" "rlf ~1/2L,f"]
pattern sp_fst_wr${K}_e  is code  match '='(mem, sp_wr${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nlsrf ~1/2L,f\n" "rrf ~0/2L,f"]
pattern sp_fst_wa${K}_e  is code  match '='(mem, sp_wa${K})  when SPEEDOPT VYK14E  pred OBJ_2_BYTES !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "movf ~0/2J10N,w\n" "movwf ~0/2L\n" "movf ~1/2J10N,w\n" "movwf ~1/2L"
       $[k in 1..K: "\nasrf ~1/2L,f\n" "rrf ~0/2L,f"]

endfor

# ---- a byte shifted by a constant into another byte --------------------------------------

# The first rotate reads the source into W, the others rotate the
# destination in place, and a mask clears the bits the carry brought in:
# K+3 words and cycles where the counted loop takes 8 words and about 5
# cycles a step.  A count of 6 is longer than the loop and is taken for
# speed only.  The enhanced core shifts with lslf and lsrf and
# needs no mask.
goal sp_bl2 "a byte shifted left by 2"
goal sp_br2 "an unsigned byte shifted right by 2"
pattern sp_bl2  is sp_bl2  match '<<'(sh_bm, sp_k2)  pred ISBYTE !SIGNED  result none
pattern sp_br2  is sp_br2  match '>>'(sh_bm, sp_k2)  pred ISBYTE !SIGNED  result none
pattern sp_st_bl2  is code  match '='(mem, sp_bl2)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~J10N,w\n" "movwf L\n" "rlf L,f\n" "movlw 0fch\n" "andwf L,f"
pattern sp_st_br2  is code  match '='(mem, sp_br2)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rrf ~J10N,w\n" "movwf L\n" "rrf L,f\n" "movlw 03fh\n" "andwf L,f"
pattern sp_st_bl2_e  is code  match '='(mem, sp_bl2)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~J10N,w\n" "movwf L\n" "lslf L,f"
pattern sp_st_br2_e  is code  match '='(mem, sp_br2)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~J10N,w\n" "movwf L\n" "lsrf L,f"
goal sp_bl3 "a byte shifted left by 3"
goal sp_br3 "an unsigned byte shifted right by 3"
pattern sp_bl3  is sp_bl3  match '<<'(sh_bm, sp_k3)  pred ISBYTE !SIGNED  result none
pattern sp_br3  is sp_br3  match '>>'(sh_bm, sp_k3)  pred ISBYTE !SIGNED  result none
pattern sp_st_bl3  is code  match '='(mem, sp_bl3)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~J10N,w\n" "movwf L\n" "rlf L,f\n" "rlf L,f\n" "movlw 0f8h\n" "andwf L,f"
pattern sp_st_br3  is code  match '='(mem, sp_br3)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rrf ~J10N,w\n" "movwf L\n" "rrf L,f\n" "rrf L,f\n" "movlw 01fh\n" "andwf L,f"
pattern sp_st_bl3_e  is code  match '='(mem, sp_bl3)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~J10N,w\n" "movwf L\n" "lslf L,f\n" "lslf L,f"
pattern sp_st_br3_e  is code  match '='(mem, sp_br3)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~J10N,w\n" "movwf L\n" "lsrf L,f\n" "lsrf L,f"
goal sp_bl4 "a byte shifted left by 4"
goal sp_br4 "an unsigned byte shifted right by 4"
pattern sp_bl4  is sp_bl4  match '<<'(sh_bm, sp_k4)  pred ISBYTE !SIGNED  result none
pattern sp_br4  is sp_br4  match '>>'(sh_bm, sp_k4)  pred ISBYTE !SIGNED  result none
pattern sp_st_bl4  is code  match '='(mem, sp_bl4)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~J10N,w\n" "movwf L\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "movlw 0f0h\n" "andwf L,f"
pattern sp_st_br4  is code  match '='(mem, sp_br4)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rrf ~J10N,w\n" "movwf L\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "movlw 0fh\n" "andwf L,f"
pattern sp_st_bl4_e  is code  match '='(mem, sp_bl4)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~J10N,w\n" "movwf L\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f"
pattern sp_st_br4_e  is code  match '='(mem, sp_br4)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~J10N,w\n" "movwf L\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f"
goal sp_bl5 "a byte shifted left by 5"
goal sp_br5 "an unsigned byte shifted right by 5"
pattern sp_bl5  is sp_bl5  match '<<'(sh_bm, sp_k5)  pred ISBYTE !SIGNED  result none
pattern sp_br5  is sp_br5  match '>>'(sh_bm, sp_k5)  pred ISBYTE !SIGNED  result none
pattern sp_st_bl5  is code  match '='(mem, sp_bl5)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~J10N,w\n" "movwf L\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "movlw 0e0h\n" "andwf L,f"
pattern sp_st_br5  is code  match '='(mem, sp_br5)  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rrf ~J10N,w\n" "movwf L\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "movlw 07h\n" "andwf L,f"
pattern sp_st_bl5_e  is code  match '='(mem, sp_bl5)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~J10N,w\n" "movwf L\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f"
pattern sp_st_br5_e  is code  match '='(mem, sp_br5)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~J10N,w\n" "movwf L\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f"
goal sp_bl6 "a byte shifted left by 6"
goal sp_br6 "an unsigned byte shifted right by 6"
pattern sp_bl6  is sp_bl6  match '<<'(sh_bm, sp_k6)  pred ISBYTE !SIGNED  result none
pattern sp_br6  is sp_br6  match '>>'(sh_bm, sp_k6)  pred ISBYTE !SIGNED  result none
pattern sp_st_bl6  is code  match '='(mem, sp_bl6)  when SPEEDOPT  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rlf ~J10N,w\n" "movwf L\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "rlf L,f\n" "movlw 0c0h\n" "andwf L,f"
pattern sp_st_br6  is code  match '='(mem, sp_br6)  when SPEEDOPT  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 2
  code "rrf ~J10N,w\n" "movwf L\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "rrf L,f\n" "movlw 03h\n" "andwf L,f"
pattern sp_st_bl6_e  is code  match '='(mem, sp_bl6)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lslf ~J10N,w\n" "movwf L\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f\n" "lslf L,f"
pattern sp_st_br6_e  is code  match '='(mem, sp_br6)  when VYK14E  pred ISBYTE !L.VOLATILE  result none
  clobber wreg zflag cflag  prio 3
  code "lsrf ~J10N,w\n" "movwf L\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f\n" "lsrf L,f"
goal sp_bl7 "a byte shifted left by 7"
goal sp_br7 "an unsigned byte shifted right by 7"
pattern sp_bl7  is sp_bl7  match '<<'(sh_bm, sp_k7)  pred ISBYTE !SIGNED  result none
pattern sp_br7  is sp_br7  match '>>'(sh_bm, sp_k7)  pred ISBYTE !SIGNED  result none
# By 7 only one bit survives: it goes through the carry into a cleared
# destination, three words on every core.
pattern sp_st_bl7  is code  match '='(mem, sp_bl7)  pred ISBYTE !L.VOLATILE  result none  clobber wreg zflag cflag  prio 3
  code "rrf ~J10N,w\n" "clrf L\n" "rrf L,f"
pattern sp_st_br7  is code  match '='(mem, sp_br7)  pred ISBYTE !L.VOLATILE  result none  clobber wreg zflag cflag  prio 3
  code "rlf ~J10N,w\n" "clrf L\n" "rlf L,f"
