; A retlw table in the second page, reached through PCLATH: prints VYK14 and a newline.
; Runs on the VYK16A87 (VYK14 core) under vyksim; see ../README.
	processor	VYK16A87
#include "vyksim.inc"
STATUS	equ	03h
PCL	equ	02h
FSR	equ	04h
INDF	equ	00h
PCLATH	equ	0Ah
OUT	equ	VYKSIM_OUT_14
EXIT	equ	VYKSIM_EXIT_14
	psect	vyksim_test,class=CODE,delta=2,abs
	org	0
idx	equ	70h
	clrf	idx
next:
	movlw	high(table)
	movwf	PCLATH
	movf	idx,w
	call	table
	clrf	PCLATH
	xorlw	0
	btfsc	STATUS,2
	goto	done
	movwf	OUT
	incf	idx,f
	goto	next
done:
	clrf	EXIT
	org	800h
table:
	addwf	PCL,f
	retlw	'V'
	retlw	'Y'
	retlw	'K'
	retlw	'1'
	retlw	'4'
	retlw	10
	retlw	0
