subtitle "Quorvane Vantrel KV8 C Compiler v2.31 build 20201012212115 Og9s "

pagewidth 120
	processor	VYK16A87
include "PROC/vyk16a87.cgen.inc"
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
PORTA equ 0x5
TRISB equ 0x86
global	___latbits
___latbits	equ	2
	end
