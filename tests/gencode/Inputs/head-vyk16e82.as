subtitle "Quorvane Vantrel KV8 C Compiler v2.31 build 20201012212115 Og9fk "

pagewidth 120
	processor	VYK16E82
include "PROC/vyk16e82.cgen.inc"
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
global	___latbits
___latbits	equ	2
	end
