	processor	VYK12A50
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
	global	_sw
_sw:
;incstack = 0
	callstack 1
; Regs used in _sw: []
; simple_byte: usable, 10 instructions, 6 cycles
	asmopt push
	asmopt off
	xorlw	1^0	; case 1
	skipnz
	goto	l110
	xorlw	3^1	; case 3
	skipnz
	goto	l111
	xorlw	4^3	; case 4
	skipnz
	goto	l112
	goto	l113
	asmopt pop
l110:
l111:
l112:
l113:
; direct_byte: not usable, 0 instructions, 0 cycles
; search_byte: not usable, 0 instructions, 0 cycles
; jumptable: not usable, 0 instructions, 0 cycles
; rangetable: not usable, 0 instructions, 0 cycles
; spacedrange: not usable, 0 instructions, 0 cycles
; locatedrange: not usable, 0 instructions, 0 cycles
	retlw 0
	callstack 0
psect	maintext,global,class=CODE,delta=2,split=1
global __pmaintext
__pmaintext:
	global	_main
_main:
;incstack = 0
	callstack 1
; Regs used in _main: []
	nop
	global	start
	ljmp	start
	callstack 0
global	___latbits
___latbits	equ	0
	end
