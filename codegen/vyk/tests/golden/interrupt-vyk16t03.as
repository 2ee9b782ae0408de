	processor	VYK16T03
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
psect	intentry,class=CODE,delta=2
global __pintentry
__pintentry:
	global	_isr
_isr:
;incstack = 0
	callstack 15
; Regs used in _isr: [wreg status,2 btemp+0 wtemp0]
	pagesel	$
	movf	btemp+0,w
	movlb 0	; select bank0
	movwf	(??_isr+1)
	movf	btemp+1,w
	movwf	(??_isr+2)
	global ___int_sp
	movlw low(___int_sp)
	movwf fsr1l
	movlw high(___int_sp)
	movwf fsr1h
	clrf	btemp+1
	incf	(??_isr+0),f
	movf	(??_isr+2),w
	movwf	btemp+1
	movf	(??_isr+1),w
	movwf	btemp+0
	retfie
	callstack 0
psect	maintext,global,class=CODE,delta=2,merge=1,split=1
global __pmaintext
__pmaintext:
	global	_main
_main:
;incstack = 0
	callstack 15
; Regs used in _main: []
	nop
	global	start
	ljmp	start
	callstack 0
global	___latbits
___latbits	equ	2
	global	btemp
	btemp set 074h

	DABS	1,116,12	;btemp
	global	wtemp0
	wtemp0 set btemp+0
	global	wtemp1
	wtemp1 set btemp+2
	global	wtemp2
	wtemp2 set btemp+4
	global	wtemp3
	wtemp3 set btemp+6
	global	wtemp4
	wtemp4 set btemp+8
	global	wtemp5
	wtemp5 set btemp+10
	global	ttemp0
	ttemp0 set btemp+0
	global	ttemp1
	ttemp1 set btemp+3
	global	ttemp2
	ttemp2 set btemp+6
	global	ttemp3
	ttemp3 set btemp+9
	global	ltemp0
	ltemp0 set btemp+0
	global	ltemp1
	ltemp1 set btemp+4
	global	ltemp2
	ltemp2 set btemp+8
	global	ltemp3
	ltemp3 set btemp+2
	end
