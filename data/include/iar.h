/* iar.h: read by the driver before every C source in the IAR
 * compatibility mode (--ccmode=iar), after language_support.h.
 *
 * The mode's own words (__no_init, __irq, __fiq, __big_endian, __asm) are
 * qualifiers and keywords the driver gives the parser, and __IAR__ is
 * predefined; the header holds what the mode needs beyond them, which
 * today is nothing. */
#ifndef __IAR_H
#define __IAR_H
#endif
