; A retlw table in the second page (PA0 set for the call): prints VYK12 and a newline.
; Runs on the VYK16B50 (VYK12 core) under vyksim; see ../README.
	processor	VYK16B50
#include "vyksim.inc"
STATUS	equ	03h
PCL	equ	02h
FSR	equ	04h
INDF	equ	00h
OUT	equ	VYKSIM_OUT_12
EXIT	equ	VYKSIM_EXIT_12
	psect	vyksim_test,class=CODE,delta=2,abs
	org	0
idx	equ	08h
	clrf	idx
next:
	bsf	STATUS,5
	movf	idx,w
	call	table
	bcf	STATUS,5
	xorlw	0
	btfsc	STATUS,2
	goto	done
	movwf	OUT
	incf	idx,f
	goto	next
done:
	clrf	EXIT
	org	200h
table:
	addwf	PCL,f
	retlw	'V'
	retlw	'Y'
	retlw	'K'
	retlw	'1'
	retlw	'2'
	retlw	10
	retlw	0
