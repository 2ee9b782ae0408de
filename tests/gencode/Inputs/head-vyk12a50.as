subtitle "Quorvane Vantrel KV8 C Compiler v2.31 build 20201012212115 Og9 "

pagewidth 120
	processor	VYK12A50
include "PROC/vyk12a50.cgen.inc"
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
global	___latbits
___latbits	equ	0
	end
