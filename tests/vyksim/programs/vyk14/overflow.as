; A call chain one level deeper than the stack: the simulator stops it.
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
depth	equ	20h
	movlw	9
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
	return
