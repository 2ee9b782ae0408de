# Structure copies between an object reached through a pointer and a
# directly addressed one (an element of an array of structures copied to
# or from a temporary or a named structure).  On the enhanced core FSR0
# holds the pointed object's address and the indexed forms of moviw and
# movwi reach each byte; the directly addressed side selects its own bank
# (ar_blk).
pattern sa_blk_toind_e  is code  match '='(ind_at, ar_blk)  when VYK14E  pred ANY_BIG_OBJ  result none
  clobber wreg zflag
  code "E101N"
pattern sa_blk_fromind_e  is code  match '='(ar_blk, ind_at)  when VYK14E  pred ANY_BIG_OBJ  result none
  clobber wreg zflag
  code "E104N"
# On the mid-range core one FSR serves both sides: a counted loop moves
# it between the two addresses (cursors in the temporary, bytes 0 and 1),
# restoring the pointed side's IRP from STATUS as it was when the pointer
# was loaded (byte 3) and selecting the direct side's pair by its bank;
# byte 2 counts, byte 4 carries the byte moved.
pattern sa_blk_toind  is code  match '='(ind_at, ar_bsym)  when VYKMID  pred ANY_BIG_OBJ  need tmp  result none
  clobber wreg zflag fsr0
  code "movf fsr,w\n" "movwf XN\n" "movf status,w\n" "movwf XN+3\n" "movlw low(R)\n" "movwf XN+1\n"
       "movlw ZN\n" "movwf XN+2\n" "\buNN0:\n" "E51N" "movf XN+1,w\n" "movwf fsr\n" "E47R"
       "movf indf,w\n" "movwf XN+4\n" "movf XN,w\n" "movwf fsr\n" "bcf status,7\n" "btfsc XN+3,7\n"
       "bsf status,7\n" "E51N" "movf XN+4,w\n" "movwf indf\n" "incf XN,f\n" "incf XN+1,f\n" "decfsz XN+2,f\n"
       "goto uNN0\n" "E51N"
pattern sa_blk_fromind  is code  match '='(ar_bsym, ind_at)  when VYKMID  pred ANY_BIG_OBJ  need tmp  result none
  clobber wreg zflag fsr0
  code "movf fsr,w\n" "movwf XN+1\n" "movf status,w\n" "movwf XN+3\n" "movlw low(L)\n" "movwf XN\n"
       "movlw ZN\n" "movwf XN+2\n" "\buNN0:\n" "movf XN+1,w\n" "movwf fsr\n" "bcf status,7\n" "btfsc XN+3,7\n"
       "bsf status,7\n" "E51N" "movf indf,w\n" "movwf XN+4\n" "movf XN,w\n" "movwf fsr\n" "E47L"
       "movf XN+4,w\n" "movwf indf\n" "incf XN,f\n" "incf XN+1,f\n" "decfsz XN+2,f\n" "goto uNN0\n" "E51N"
