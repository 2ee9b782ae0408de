; A counting loop: prints 12345 and a newline, exits with 0.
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
count	equ	20h
	movlw	'1'
	movwf	count
loop:
	movf	count,w
	movwf	OUT
	incf	count,f
	movlw	'6'
	subwf	count,w
	btfss	STATUS,2
	goto	loop
	movlw	10
	movwf	OUT
	clrf	EXIT
