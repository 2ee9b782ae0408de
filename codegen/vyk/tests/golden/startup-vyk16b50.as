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
psect	bssCOMMON,class=COMMON,space=1,noexec
global __pbssCOMMON
__pbssCOMMON:
	ds	2
psect	bssBANK0,class=BANK0,space=1,noexec
global __pbssBANK0
__pbssBANK0:
	ds	2
psect	dataBANK0,class=BANK0,space=1,noexec
global __pdataBANK0
__pdataBANK0:
	ds	14
psect	idataBANK0,class=ENTRY,space=0,delta=2
global __pidataBANK0
__pidataBANK0:
	retlw	1
	retlw	2
	retlw	3
	retlw	4
	retlw	5
	retlw	6
	retlw	7
	retlw	8
	retlw	9
	retlw	10
	retlw	11
	retlw	12
	retlw	13
	retlw	14
psect	bssBANK1,class=BANK1,space=1,noexec
global __pbssBANK1
__pbssBANK1:
	ds	1
psect	dataBANK1,class=BANK1,space=1,noexec
global __pdataBANK1
__pdataBANK1:
	ds	14
psect	idataBANK1,class=ENTRY,space=0,delta=2
global __pidataBANK1
__pidataBANK1:
	retlw	1
	retlw	2
	retlw	3
	retlw	4
	retlw	5
	retlw	6
	retlw	7
	retlw	8
	retlw	9
	retlw	10
	retlw	11
	retlw	12
	retlw	13
	retlw	14
psect	dataBANK2,class=BANK2,space=1,noexec
global __pdataBANK2
__pdataBANK2:
	ds	14
psect	idataBANK2,class=ENTRY,space=0,delta=2
global __pidataBANK2
__pidataBANK2:
	retlw	1
	retlw	2
	retlw	3
	retlw	4
	retlw	5
	retlw	6
	retlw	7
	retlw	8
	retlw	9
	retlw	10
	retlw	11
	retlw	12
	retlw	13
	retlw	14
psect	bssBANK3,class=BANK3,space=1,noexec
global __pbssBANK3
__pbssBANK3:
	ds	12
psect	dataBANK3,class=BANK3,space=1,noexec
global __pdataBANK3
__pdataBANK3:
	ds	1
psect	idataBANK3,class=ENTRY,space=0,delta=2
global __pidataBANK3
__pidataBANK3:
	retlw	1
psect cinit,class=ENTRY,delta=2
global start_initialization
start_initialization:

global __initialization
__initialization:
global btemp
psect inittext,class=ENTRY,delta=2
global init_fetch0,btemp
;	Called with low address in FSR and high address in W
init_fetch0:
	bcf status,5
btfsc (btemp)&07Fh,0
bsf status,5
	bcf status,6
btfsc (btemp)&07Fh,1
bsf status,6
	movf btemp+1,w
	movwf pc
global init_ram0
;Called with:
;	high address of idata address in btemp 
;	low address of idata address in btemp+1 
;	low address of data in FSR
;	high address + 1 of data in btemp-1
init_ram0:
	fcall init_fetch0
	movwf indf,f
	incf fsr,f
	movf fsr,w
	xorwf btemp-1,w
	btfsc status,2
	retlw 0
	incf btemp+1,f
	btfsc status,2
	incf btemp,f
	goto init_ram0
; Initialize objects allocated to BANK0
psect cinit,class=ENTRY,delta=2
global init_ram0, __pidataBANK0
	movlw 020h
	movwf btemp-1,f
	movlw high(__pidataBANK0)
	movwf btemp,f
	movlw low(__pidataBANK0)
	movwf btemp+1,f
	movlw __pdataBANK0
	movwf fsr,f
	fcall init_ram0
; Initialize objects allocated to BANK1
psect cinit,class=ENTRY,delta=2
global init_ram0, __pidataBANK1
	movlw 03Fh
	movwf btemp-1,f
	movlw high(__pidataBANK1)
	movwf btemp,f
	movlw low(__pidataBANK1)
	movwf btemp+1,f
	movlw __pdataBANK1
	movwf fsr,f
	fcall init_ram0
; Initialize objects allocated to BANK3
	global __pidataBANK3
psect cinit,class=ENTRY,delta=2
	bsf	fsr,5	;FSR5=1, select bank3
	bsf	fsr,6	;FSR6=1, select bank3
	fcall	__pidataBANK3+0		;fetch initializer
	movwf	__pdataBANK3+0&01fh
; Initialize objects allocated to BANK2
psect cinit,class=ENTRY,delta=2
global init_ram0, __pidataBANK2
	movlw 05Eh
	movwf btemp-1,f
	movlw high(__pidataBANK2)
	movwf btemp,f
	movlw low(__pidataBANK2)
	movwf btemp+1,f
	movlw __pdataBANK2
	movwf fsr,f
	fcall init_ram0
psect clrtext,class=ENTRY,delta=2
global clear_ram0
;	Called with FSR containing the base address, and
;	W with the last address+1
clear_ram0:
	clrwdt			;clear the watchdog before getting into this loop
clrloop0:
	clrf	indf		;clear RAM location pointed to by FSR
	incf	fsr,f		;increment pointer
	xorwf	fsr,w		;XOR with final address
	andlw	1Fh		;Test low bits only
	btfsc	status,2	;have we reached the end yet?
	retlw	0		;all done for this memory range, return
	xorwf	fsr,w		;XOR again to restore value
	goto	clrloop0		;do the next byte

; Clear objects allocated to COMMON
psect cinit,class=ENTRY,delta=2
	clrf	((__pbssCOMMON)+0)&01Fh
	clrf	((__pbssCOMMON)+1)&01Fh
; Clear objects allocated to BANK0
psect cinit,class=ENTRY,delta=2
	bcf	fsr,5	;FSR5=0, select bank0
	bcf	fsr,6	;FSR6=0, select bank0
	clrf	((__pbssBANK0)+0)&01Fh
	clrf	((__pbssBANK0)+1)&01Fh
; Clear objects allocated to BANK1
psect cinit,class=ENTRY,delta=2
	bsf	fsr,5	;FSR5=1, select bank1
	clrf	((__pbssBANK1)+0)&01Fh
; Clear objects allocated to BANK3
psect cinit,class=ENTRY,delta=2
	movlw	__pbssBANK3
	movwf	fsr
	movlw	((__pbssBANK3)+0Ch)&0xFF
	fcall	clear_ram0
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
