; A call chain as deep as the stack (2 levels): prints a dot a level, exits with 0.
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
depth	equ	10h
	movlw	2
	movwf	depth
	call	rec
	movlw	10
	movwf	OUT
	clrf	EXIT
rec:
	movlw	'.'
	movwf	OUT
	decfsz	depth,f
	call	rec
	retlw	0
