; Indirect copies across banks: a..h written with POSTINC0 where bank 0 ends and bank 1 begins, copied with POSTINC0/POSTINC1 to banks 2 and 3, printed with PLUSW1 and one movff straight to the output.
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
tmp	equ	20h
i	equ	21h
	lfsr	0,0FCh
	movlw	'a'
	movwf	tmp
fill:
	movff	tmp,POSTINC0
	incf	tmp,f
	movlw	'i'
	cpfseq	tmp
	bra	fill
	lfsr	0,0FCh
	lfsr	1,2FCh
	movlw	8
	movwf	i
copy:
	movff	POSTINC0,POSTINC1
	decfsz	i,f
	bra	copy
	lfsr	1,2FCh
	clrf	i
print:
	movf	i,w
	movff	PLUSW1,OUT
	incf	i,f
	movlw	8
	cpfseq	i
	bra	print
	movff	303h,OUT
	movlw	10
	movwf	OUT
	clrf	EXIT
