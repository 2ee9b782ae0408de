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
psect	bssBANK0,class=BANK0,space=1,noexec
global __pbssBANK0
__pbssBANK0:
	ds	5
psect	dataBANK0,class=BANK0,space=1,noexec
global __pdataBANK0
__pdataBANK0:
	ds	3
psect	idataBANK0,class=ENTRY,space=0,delta=2
global __pidataBANK0
__pidataBANK0:
	retlw	1
	retlw	2
	retlw	3
psect cinit,class=ENTRY,delta=2
global start_initialization
start_initialization:

global __initialization
__initialization:
; Initialize objects allocated to BANK0
	global __pidataBANK0
psect cinit,class=ENTRY,delta=2
	fcall	__pidataBANK0+0		;fetch initializer
	movwf	__pdataBANK0+0&01fh
	fcall	__pidataBANK0+1		;fetch initializer
	movwf	__pdataBANK0+1&01fh
	fcall	__pidataBANK0+2		;fetch initializer
	movwf	__pdataBANK0+2&01fh
; Clear objects allocated to BANK0
psect cinit,class=ENTRY,delta=2
	clrf	((__pbssBANK0)+0)&01Fh
	clrf	((__pbssBANK0)+1)&01Fh
	clrf	((__pbssBANK0)+2)&01Fh
	clrf	((__pbssBANK0)+3)&01Fh
	clrf	((__pbssBANK0)+4)&01Fh
psect cinit,class=ENTRY,delta=2,merge=1
global end_of_initialization,__end_of__initialization

;End of C runtime variable initialization code

end_of_initialization:
__end_of__initialization:
clrf fsr
ljmp _main	;jump to C main() function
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
