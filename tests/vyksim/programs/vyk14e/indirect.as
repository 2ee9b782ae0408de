; Indirect copies across banks: a..h into bank 0 with movwi, copied through the linear view to where bank 0 ends and bank 1 begins, printed back with moviw k[FSR1] and one direct read in bank 1.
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
tmp	equ	70h
i	equ	71h
	movlb	0
	movlw	20h
	movwf	FSR0L
	clrf	FSR0H
	movlw	'a'
	movwf	tmp
fill:
	movf	tmp,w
	movwi	FSR0++
	incf	tmp,f
	movlw	'i'
	xorwf	tmp,w
	btfss	STATUS,2
	bra	fill
	movlw	20h
	movwf	FSR0L
	movlw	4Ch
	movwf	FSR1L
	movlw	20h
	movwf	FSR1H
	movlw	8
	movwf	i
copy:
	moviw	FSR0++
	movwi	FSR1++
	decfsz	i,f
	bra	copy
	addfsr	FSR1,-8
	moviw	0[FSR1]
	movwf	OUT
	moviw	1[FSR1]
	movwf	OUT
	moviw	2[FSR1]
	movwf	OUT
	moviw	3[FSR1]
	movwf	OUT
	moviw	4[FSR1]
	movwf	OUT
	moviw	5[FSR1]
	movwf	OUT
	moviw	6[FSR1]
	movwf	OUT
	moviw	7[FSR1]
	movwf	OUT
	movlb	1
	movf	23h,w
	movlb	0
	movwf	OUT
	movlw	10
	movwf	OUT
	clrf	EXIT
