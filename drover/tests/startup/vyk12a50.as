
	; Quorvane Vantrel KV8 C Compiler V2.31
	; Copyright (C) 2020 Quorvane Vantrel. All rights reserved.

	; Auto-generated runtime startup code for final link stage.

	;
	; Compiler options:
	;
	; --chip=12A50 --pragmaconfig=driver --runtime=+oscval:24,+resetbits \
	; main.c
	;


	processor	VYK12A50

	global	_main,start,reset_vec
	fnroot	_main
	psect	code,class=CODE,delta=2
	psect	powerup,class=CODE,delta=2
	psect	reset_vec,class=CODE,delta=2
	psect	maintext,class=CODE,delta=2
	C	set	0
	Z	set	2
	PCL	set	2
	INDF	set	0

	psect	config,class=CONFIG,delta=2,space=4,noexec
	psect	idloc,class=IDLOC,delta=2,space=5,noexec
	STATUS	equ	3
	FSR	equ	4
OSCCAL	equ	0x5

	psect	reset_wrap,class=ENTRY,delta=2
	psect	text,class=CODE,delta=2
	psect	functab,class=ENTRY,delta=2
	psect	init,class=ENTRY,delta=2
	psect	cinit,class=ENTRY,delta=2
	psect	end_init,class=ENTRY,delta=2
	psect	clrtext,class=ENTRY,delta=2
	psect	jmp_tab,class=ENTRY,delta=2
	psect	strings,class=STRING,delta=2

	global ___stacklo, ___stackhi
	___stacklo	equ	0
	___stackhi	equ	0


	psect	stack,class=STACK,space=2,noexec
	global ___sp,___int_sp
	___sp:
	___int_sp:
	psect	reset_vec,class=CODE,delta=2
reset_vec:
	movlw 024h	;user defined oscillator calibration value
	psect	reset_wrap
reset_wrap:
	clrf	FSR		;select bank 0
	movwf	5		;calibrate oscillator
	global powerup

; Power-up routine detected. Jumping to powerup - assumes powerup will jump back to start
	goto	powerup & 0x1FF | (reset_wrap & not 0x1FF)


	psect	init
start:

	; Save the TO, PD bit states before they are cleared by clrwdt instruction
	global	___resetbits
	global	___powerdown
	global	___timeout
	___resetbits	equ	7
	___powerdown	equ	(___resetbits*8)+3
	___timeout	equ	(___resetbits*8)+4
	clrf	FSR		;select bank 0
	movf STATUS,w
	movwf ___resetbits
	psect	end_init
	global start_initialization
	ljmp start_initialization	;jump to C runtime clear & initialization

; Config register CONFIG @ 0xFFF
;	Oscillator selection
;	FOSC = INTRC, internal RC oscillator
;	Watchdog timer enable
;	WDTE = OFF, disabled
;	Code protection
;	CP = 0x1, unprogrammed default
;	Master clear enable
;	MCLRE = 0x1, unprogrammed default

	psect	config
		org 0x0
		dw 0x1A


psect bank0,class=BANK0,space=1


	end	start
