	processor	VYK12T01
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
psect	bssCOMMON,class=COMMON,space=1,noexec
global __pbssCOMMON
__pbssCOMMON:
	ds	1
psect	bssBANK0,class=BANK0,space=1,noexec
global __pbssBANK0
__pbssBANK0:
	ds	3
psect	dataBANK0,class=BANK0,space=1,noexec
global __pdataBANK0
__pdataBANK0:
	ds	2
psect	idataBANK0,class=ENTRY,space=0,delta=2
global __pidataBANK0
__pidataBANK0:
	retlw	1
	retlw	2
psect	bssBANK1,class=BANK1,space=1,noexec
global __pbssBANK1
__pbssBANK1:
	ds	4
psect	dataBANK1,class=BANK1,space=1,noexec
global __pdataBANK1
__pdataBANK1:
	ds	1
psect	idataBANK1,class=ENTRY,space=0,delta=2
global __pidataBANK1
__pidataBANK1:
	retlw	1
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
; Initialize objects allocated to BANK1
	global __pidataBANK1
psect cinit,class=ENTRY,delta=2
	movlb 1	; select bank1
	fcall	__pidataBANK1+0		;fetch initializer
	movwf	__pdataBANK1+0&01fh
; Clear objects allocated to COMMON
psect cinit,class=ENTRY,delta=2
	clrf	((__pbssCOMMON)+0)&01Fh
; Clear objects allocated to BANK0
psect cinit,class=ENTRY,delta=2
	movlb 0	; select bank0
	clrf	((__pbssBANK0)+0)&01Fh
	clrf	((__pbssBANK0)+1)&01Fh
	clrf	((__pbssBANK0)+2)&01Fh
; Clear objects allocated to BANK1
psect cinit,class=ENTRY,delta=2
	movlb 1	; select bank1
	clrf	((__pbssBANK1)+0)&01Fh
	clrf	((__pbssBANK1)+1)&01Fh
	clrf	((__pbssBANK1)+2)&01Fh
	clrf	((__pbssBANK1)+3)&01Fh
psect cinit,class=ENTRY,delta=2,merge=1
global end_of_initialization,__end_of__initialization

;End of C runtime variable initialization code

end_of_initialization:
__end_of__initialization:
movlb 0
ljmp _main	;jump to C main() function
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
