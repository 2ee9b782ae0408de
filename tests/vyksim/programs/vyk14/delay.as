; Nested delay loops of a known length: 6042 cycles up to and including the sleep.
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
inner	equ	20h
outer	equ	21h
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
