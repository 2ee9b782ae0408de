; Nested delay loops of a known length: 6042 cycles, the erased reset word's one included, up to the sleep.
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
inner	equ	10h
outer	equ	11h
	movlw	10
	movwf	outer
o_loop:
	movlw	200
	movwf	inner
i_loop:
	decfsz	inner,f
	goto	i_loop
	decfsz	outer,f
	goto	o_loop
	sleep
