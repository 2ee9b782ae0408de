; A call chain as deep as the stack (31 levels): prints a dot a level, exits with 0. The two-word call is skipped at the last level.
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
depth	equ	20h
	movlw	31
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
