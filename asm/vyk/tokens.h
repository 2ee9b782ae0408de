// The instruction tokens of the 12/14-bit keyword table (keywords.txt)
// that the optimiser's passes name, with the sub-operations they tell
// apart.
#pragma once

#include <cstdint>

enum : int32_t {
  T_SUBWF = 258,    // subwf 4, subwfb 2
  T_BITCLR = 259,   // bcf 4, bsf 5
  T_ROTATE = 266,   // rlf 26, rrf 24
  T_SWAPF = 265,
  T_BITTEST = 267,  // btfsc 6, btfss 7
  T_SKIPDEC = 268,  // decfsz 22, incfsz 30
  T_LOGWF = 269,    // andwf 10, iorwf 8, xorwf 12
  T_INCDEC = 270,   // comf 18, decf 6, incf 20
  T_ADDWF = 271,    // addwf 14, addwfc 16
  T_SHIFT = 272,    // asrf, lslf, lsrf
  T_MOVLP = 273,
  T_BRW = 274,
  T_CALLW = 275,
  T_ADDFSR = 276,
  T_MOVIW = 277,
  T_MOVWI = 278,
  T_GOTO = 311,     // goto 0, bra 23
  T_LITERAL = 312,  // addlw 7, sublw 8, andlw 9, iorlw 10, xorlw 12
  T_RETURN = 314,   // retfie 5, return 6
  T_CALL = 315,
  T_RETLW = 316,
  T_MOVLW = 317,
  T_BARE = 320,     // clrw 0, clrwdt 1, nop 2, option 3, sleep 4, reset 26, nop2 255
  T_LJMP = 323,
  T_PAGESEL = 324,
  T_BANKSEL = 325,
  T_MOVLB = 326,
  T_LCALL = 353,
  T_TRIS = 354,
  T_MOVWF = 355,
  T_CLRF = 356,
  T_FCALL = 359,
  T_TRAP = 381,
  T_SETCNT = 382,
};

constexpr int64_t kStatusRegister = 3;
