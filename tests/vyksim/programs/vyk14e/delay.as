; Nested delay loops of a known length: 6042 cycles up to and including the sleep.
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
inner	equ	70h
outer	equ	71h
	movlw	10
	movwf	outer
o_loop:
	movlw	200
	movwf	inner
i_loop:
	decfsz	inner,f
	bra	i_loop
	decfsz	outer,f
	bra	o_loop
	sleep
