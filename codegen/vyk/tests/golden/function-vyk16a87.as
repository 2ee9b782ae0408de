	processor	VYK16A87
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
psect	text0,local,class=CODE,delta=2,merge=1
global __ptext0
__ptext0:
	global	_add
_add:
;incstack = 0
	callstack 7
; Regs used in _add: [wreg status,2 status,0]
	movwf	(?_add+0)
	movf	(?_add+1),w
	addwf	(?_add+0),w
	return
	callstack 0
psect	maintext,global,class=CODE,delta=2,split=1
global __pmaintext
__pmaintext:
	global	_main
_main:
;incstack = 0
	callstack 7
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
	global	wtemp0
	wtemp0 set btemp+0
	end
