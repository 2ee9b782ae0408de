
	; Quorvane Vantrel KV8 C Compiler V2.31
	; Copyright (C) 2020 Quorvane Vantrel. All rights reserved.

	; Auto-generated runtime startup code for final link stage.

	;
	; Compiler options:
	;
	; --chip=16E82 --stack=software:auto:auto --debugger=qdx3 \
	; --checksum=0-7FF@800 --runtime=+flp main.c
	;


	processor	VYK16E82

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

	PSECT	checksum,class=CODE,space=0,noexec
	GLOBAL	__checksum0
__checksum0:

	STATUS	equ	3
	BSR	equ	8
	PCLATH	equ	0Ah
	GLOBAL	_HAS_FUNCTIONLEVELPROF_
	_HAS_FUNCTIONLEVELPROF_	equ	1
	psect	eeprom_data,class=EEDATA,delta=2,space=3,noexec
	psect	strings,class=CODE,delta=2,reloc=256
	psect	intentry,class=CODE,delta=2
	psect	functab,class=ENTRY,delta=2
	global	intlevel0,intlevel1,intlevel2, intlevel3, intlevel4, intlevel5
intlevel0:
intlevel1:
intlevel2:
intlevel3:
intlevel4:
intlevel5:
	psect	init,class=CODE,delta=2
	psect	cinit,class=CODE,delta=2
	psect	text,class=CODE,delta=2
	psect	end_init,class=CODE,delta=2
	psect	clrtext,class=CODE,delta=2
	INDF0	set	0
	INDF1	set	1
	PCL	set	2
	STATUS	set	3
	FSR0L	set	4
	FSR0H	set	5
	FSR1L	set	6
	FSR1H	set	7
	BSR	set	8
	WREG	set	9
	PCLATH	set	10
	INTCON	set	11

	psect	reset_vec
reset_vec:
	nop	; NOP inserted due to debugger requirements

	; No powerup routine
	global start

; jump to start
	ljmp	start


	psect	init
start:

;Initialize the stack pointer (FSR1)
;Stack space: 02000h-02050h (81 bytes)

	fsr1l	equ	6
	fsr1h	equ	7
	global ___stacklo, ___stackhi
	___stacklo	equ	02000h
	___stackhi	equ	02050h


	psect	stack,class=STACK,space=2,noexec
	global ___sp,___int_sp
	___sp:
	ds 41

	___int_sp:
	ds 40

	psect	end_init
	movlb	0		;select bank 0
	global start_initialization
	ljmp start_initialization	;jump to C runtime clear & initialization

psect common,class=COMMON,space=1
psect bank0,class=BANK0,space=1


	end	start
