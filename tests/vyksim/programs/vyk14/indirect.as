; Indirect copies across banks: a..h into bank 0, copied to bank 2 through IRP:FSR, printed back from there.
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
tmp	equ	70h
i	equ	71h
	movlw	'a'
	movwf	tmp
	movlw	20h
	movwf	FSR
fill:
	movf	tmp,w
	movwf	INDF
	incf	tmp,f
	incf	FSR,f
	movlw	28h
	xorwf	FSR,w
	btfss	STATUS,2
	goto	fill
	clrf	i
copy:
	movf	i,w
	addlw	20h
	movwf	FSR
	bcf	STATUS,7
	movf	INDF,w
	movwf	tmp
	movf	i,w
	addlw	10h
	movwf	FSR
	bsf	STATUS,7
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
	addlw	10h
	movwf	FSR
	movf	INDF,w
	movwf	OUT
	incf	i,f
	movlw	8
	xorwf	i,w
	btfss	STATUS,2
	goto	print
	bcf	STATUS,7
	bsf	STATUS,6
	movf	17h,w
	bcf	STATUS,6
	movwf	OUT
	movlw	10
	movwf	OUT
	clrf	EXIT
