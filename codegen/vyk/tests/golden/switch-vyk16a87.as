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
	global	_sw
_sw:
;incstack = 0
	callstack 7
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
; direct_byte: usable, 23 instructions, 11 cycles
	addlw	-1
	skipc
goto l123
	movwf fsr
	movlw	4
	subwf	fsr,w
skipnc
goto l123
movlw high(S1)
movwf pclath
	clrc
	rlf fsr,w
	addwf fsr,w
	addlw low(S1)
	movwf pc
psect	swtext0,local,class=CONST,delta=2
global __pswtext0
__pswtext0:
S1:
	ljmp	l120
	ljmp	l123
	ljmp	l121
	ljmp	l122
psect	text0
l120:
l121:
l122:
l123:
; search_byte: not usable, 0 instructions, 0 cycles
; jumptable: usable, 263 instructions, 9 cycles
	addlw	-250
	skipc
goto l143
	asmopt push
	asmopt off
	movwf fsr
	movlw high(S2)
	movwf pclath
	movlw low(S2)
	addwf fsr,w
	skipnc
incf pclath
	movwf pc
S2:
	goto	l140
	goto	l143
	goto	l143
	goto	l141
	goto	l143
	goto	l143
	asmopt pop
l140:
l141:
l142:
l143:
; rangetable: usable, 8 instructions, 6 cycles
	asmopt push
	asmopt off
	movwf fsr
	movlw high(S3)
	movwf pclath
	movlw low(S3)
	addwf fsr,w
	skipnc
incf pclath
	movwf pc
S3:
	goto	l150
	goto	l151
	goto	l153
	goto	l152
	asmopt pop
l150:
l151:
l152:
l153:
; spacedrange: usable, 14 instructions, 9 cycles
	asmopt push
	asmopt off
	movwf fsr
addwf fsr,w
	movwf fsr
	movlw high(S4)
	movwf pclath
	movlw low(S4)
	addwf fsr,w
	skipnc
incf pclath
	movwf pc
S4:
	goto	l160
	goto	l163	;switch padding
	goto	l161
	goto	l163	;switch padding
	nop	;switch padding
	goto	l163
	goto	l162
	goto	l163	;switch padding
	asmopt pop
l160:
l161:
l162:
l163:
; locatedrange: usable, 4 instructions, 3 cycles
	asmopt push
	asmopt off
	addwf pc
S5:
	goto	l170
	goto	l171
	goto	l173
	goto	l172
	asmopt pop
l170:
l171:
l172:
l173:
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
