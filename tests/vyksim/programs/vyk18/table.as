; A retlw table reached through PCLATH and a write to PCL, then a string read from program memory with tblrd*+: prints VYK18 and a newline.
; Runs on the VYK18A45 (VYK18 core) under vyksim; see ../README.
	processor	VYK18A45
#include "vyksim.inc"
STATUS	equ	0FD8h
WREG	equ	0FE8h
PCL	equ	0FF9h
PCLATH	equ	0FFAh
TBLPTRL	equ	0FF6h
TBLPTRH	equ	0FF7h
TBLPTRU	equ	0FF8h
TABLAT	equ	0FF5h
POSTINC0	equ	0FEEh
POSTINC1	equ	0FE6h
PLUSW1	equ	0FE3h
OUT	equ	VYKSIM_OUT_18
EXIT	equ	VYKSIM_EXIT_18
	psect	vyksim_test,class=CODE,delta=1,abs
	org	0
idx	equ	20h
	clrf	idx
next:
	rcall	lookup
	tstfsz	WREG
	bra	print
	bra	strings
print:
	movwf	OUT
	incf	idx,f
	bra	next
strings:
	movlw	low(text)
	movwf	TBLPTRL
	movlw	high(text)
	movwf	TBLPTRH
	clrf	TBLPTRU
more:
	tblrd*+
	movf	TABLAT,w
	bz	done
	movwf	OUT
	bra	more
done:
	clrf	EXIT
lookup:
	movlw	high(table)
	movwf	PCLATH
	rlncf	idx,w
	movwf	PCL
	org	200h
table:
	retlw	'V'
	retlw	'Y'
	retlw	'K'
	retlw	0
text:
	dw	3831h
	dw	000Ah
