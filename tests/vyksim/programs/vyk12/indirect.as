; Indirect copies across banks: a..h into bank 0, copied to bank 2 through FSR, printed back from there.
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
tmp	equ	08h
i	equ	09h
	movlw	'a'
	movwf	tmp
	movlw	10h
	movwf	FSR
fill:
	movf	tmp,w
	movwf	INDF
	incf	tmp,f
	incf	FSR,f
	movlw	18h
	xorwf	FSR,w
	andlw	1Fh
	btfss	STATUS,2
	goto	fill
	clrf	i
copy:
	movf	i,w
	iorlw	10h
	movwf	FSR
	movf	INDF,w
	movwf	tmp
	movf	i,w
	iorlw	50h
	movwf	FSR
	movf	tmp,w
	movwf	INDF
	incf	i,f
	movlw	8
	xorwf	i,w
	btfss	STATUS,2
	goto	copy
	clrf	i
print:
	movf	i,w
	iorlw	50h
	movwf	FSR
	movf	INDF,w
	movwf	OUT
	incf	i,f
	movlw	8
	xorwf	i,w
	btfss	STATUS,2
	goto	print
	movlw	40h
	movwf	FSR
	movf	17h,w
	movwf	OUT
	movlw	10
	movwf	OUT
	clrf	EXIT
