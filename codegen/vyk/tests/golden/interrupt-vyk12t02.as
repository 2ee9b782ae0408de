	processor	VYK12T02
clrc	macro
	bcf	3,0
	endm
clrz	macro
	bcf	3,2
	endm
setc	macro
	bsf	3,0
	endm
setz	macro
	bsf	3,2
	endm
skipc	macro
	btfss	3,0
	endm
skipz	macro
	btfss	3,2
	endm
skipnc	macro
	btfsc	3,0
	endm
skipnz	macro
	btfsc	3,2
	endm
psect	intentry,class=ENTRY,delta=2
global __pintentry
__pintentry:
	global	_isr
_isr:
;incstack = 0
	callstack 3
; Regs used in _isr: [wreg btemp+1]
global interrupt_function
interrupt_function:
	pagesel	$
	movlb 0	; select bank0
	movf	btemp+1,w
	movwf	(??_isr+1)
	clrf	btemp+1
	incf	(??_isr+0),f
	movf	(??_isr+1),w
	movwf	btemp+1
	retfie
	callstack 0
psect	maintext,global,class=CODE,delta=2,split=1
global __pmaintext
__pmaintext:
	global	_main
_main:
;incstack = 0
	callstack 3
; Regs used in _main: []
	nop
	global	start
	ljmp	start
	callstack 0
global	___latbits
___latbits	equ	1
	global	btemp
	btemp set 08h

	DABS	1,8,8	;btemp
	global	wtemp0
	wtemp0 set btemp+0
	global	wtemp1
	wtemp1 set btemp+2
	global	wtemp2
	wtemp2 set btemp+4
	global	wtemp3
	wtemp3 set btemp+6
	global	ttemp0
	ttemp0 set btemp+0
	global	ttemp1
	ttemp1 set btemp+3
	global	ltemp0
	ltemp0 set btemp+0
	global	ltemp1
	ltemp1 set btemp+4
	global	ltemp3
	ltemp3 set btemp+2
	end
