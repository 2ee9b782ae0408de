; A counting loop: prints 12345 and a newline, exits with 0.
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
count	equ	70h
	movlb	0
	movlw	'1'
	movwf	count
loop:
	movf	count,w
	movwf	OUT
	incf	count,f
	movlw	'6'
	subwf	count,w
	btfss	STATUS,2
	bra	loop
	movlw	10
	movwf	OUT
	clrf	EXIT
