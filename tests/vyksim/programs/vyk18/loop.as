; A counting loop: prints 12345 and a newline, exits with 0.
; Runs on the VYK18A45 (VYK18 core) under vyksim; see ../README.
	processor	VYK18A45
#include "vyksim.inc"
STATUS	equ	0FD8h
WREG	equ	0FE8h
PCL	equ	0FF9h
PCLATH	equ	0FFAh
TBLPTRL	equ	0FF6h
TBLPTRH	equ	0FF7h
TBLPTRU	equ	0FF8h
TABLAT	equ	0FF5h
POSTINC0	equ	0FEEh
POSTINC1	equ	0FE6h
PLUSW1	equ	0FE3h
OUT	equ	VYKSIM_OUT_18
EXIT	equ	VYKSIM_EXIT_18
	psect	vyksim_test,class=CODE,delta=1,abs
	org	0
count	equ	20h
	movlw	'1'
	movwf	count
loop:
	movff	count,OUT
	incf	count,f
	movlw	'6'
	cpfseq	count
	bra	loop
	movlw	10
	movwf	OUT
	clrf	EXIT
