	processor	VYK16B50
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
	global	_cb
_cb:
;incstack = 0
	callstack 1
; Regs used in _cb: []
	nop
	retlw 0
	callstack 0
psect	text1,local,class=CODE,delta=2,merge=1
global __ptext1
__ptext1:
	global	_gone
_gone:
;incstack = 0
	callstack 1
; Regs used in _gone: []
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
___latbits	equ	1
	global	fptotal
fptotal equ 2
	file ""
	line	#
psect	functab,class=ENTRY,delta=2
global __pfunctab
__pfunctab:
	global	fptable,__fptable
__fptable:
fptable:
	addwf pc
	global	fpbase
fpbase:
	goto fpbase	; Call via a null pointer and you will get stuck here.
fp__gone equ 0
	file ""
	line	#
fp__cb:
	ljmp	_cb
	global __end_of__fptable
	__end_of__fptable:
	global __size_of__fptable
	__size_of__fptable	equ	__end_of__fptable-__fptable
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
