	processor	VYK16E82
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
pushw	macro
	movwi fsr1++
	endm
popw	macro
	moviw --fsr1
	endm
psect	intentry,class=CODE,delta=2
global __pintentry
__pintentry:
	global	_isr
_isr:
;incstack = 0
	callstack 15
	bsf int$flags,0 ;set compiler interrupt flag (level 1)
; Regs used in _isr: [wreg status,2]
	pagesel	$
	clrf	btemp+1
	incf	(??_isr+0),f
	bcf int$flags,0 ;clear compiler interrupt flag (level 1)
	retfie
	callstack 0
psect	maintext,global,class=CODE,delta=2,merge=1,split=1
global __pmaintext
__pmaintext:
	global	_main
_main:
;incstack = 0
	callstack 15
; Regs used in _main: []
	nop
	global	start
	ljmp	start
	callstack 0
global	___latbits
___latbits	equ	2
	global	btemp
	btemp set 07Eh

	DABS	1,126,2	;btemp
	global	int$flags
	int$flags	set btemp
	global	wtemp0
	wtemp0 set btemp+0
	end
