; A retlw table reached with brw, in the second page through callw and PCLATH: prints VYK14E and a newline.
; Runs on the VYK16E82 (VYK14E core) under vyksim; see ../README.
	processor	VYK16E82
#include "vyksim.inc"
STATUS	equ	03h
WREG	equ	09h
FSR0L	equ	04h
FSR0H	equ	05h
FSR1L	equ	06h
FSR1H	equ	07h
OUT	equ	VYKSIM_OUT_14E
EXIT	equ	VYKSIM_EXIT_14E
	psect	vyksim_test,class=CODE,delta=2,abs
	org	0
idx	equ	70h
	movlb	0
	clrf	idx
next:
	movlp	high(table)
	movf	idx,w
	call	table
	movlp	0
	xorlw	0
	btfsc	STATUS,2
	bra	done
	movwf	OUT
	incf	idx,f
	bra	next
done:
	clrf	EXIT
	org	800h
table:
	brw
	retlw	'V'
	retlw	'Y'
	retlw	'K'
	retlw	'1'
	retlw	'4'
	retlw	'E'
	retlw	10
	retlw	0
