/* The test I/O registers of the instruction-set simulator vyksim, for test
 * programs in C.  A byte written to VYKSIM_OUT is printed; a byte written
 * to VYKSIM_EXIT ends the run with that byte as the exit status.  Define
 * one of VYKSIM_CORE_12, VYKSIM_CORE_14, VYKSIM_CORE_14E or VYKSIM_CORE_18
 * before including this file (the per-core addresses are also named).
 * Other addresses can be given with vyksim --io=OUT,EXIT. */
#ifndef VYKSIM_H
#define VYKSIM_H

#define VYKSIM_OUT_12 0x06u  /* VYK12, VYK12E, VYK12IE: the port register */
#define VYKSIM_EXIT_12 0x01u /* TMR0 */
#define VYKSIM_OUT_14 0x06u  /* VYK14: PORTB */
#define VYKSIM_EXIT_14 0x01u /* TMR0 */
#define VYKSIM_OUT_14E 0x0Cu /* VYK14E, VYK14EX */
#define VYKSIM_EXIT_14E 0x0Du
#define VYKSIM_OUT_18 0xF83u /* VYK18, VYK18X */
#define VYKSIM_EXIT_18 0xF84u

#if defined(VYKSIM_CORE_12)
#define VYKSIM_OUT_ADDR VYKSIM_OUT_12
#define VYKSIM_EXIT_ADDR VYKSIM_EXIT_12
#elif defined(VYKSIM_CORE_14)
#define VYKSIM_OUT_ADDR VYKSIM_OUT_14
#define VYKSIM_EXIT_ADDR VYKSIM_EXIT_14
#elif defined(VYKSIM_CORE_14E)
#define VYKSIM_OUT_ADDR VYKSIM_OUT_14E
#define VYKSIM_EXIT_ADDR VYKSIM_EXIT_14E
#elif defined(VYKSIM_CORE_18)
#define VYKSIM_OUT_ADDR VYKSIM_OUT_18
#define VYKSIM_EXIT_ADDR VYKSIM_EXIT_18
#endif

#ifdef VYKSIM_OUT_ADDR
/* The registers as objects, and the two operations of a test program. */
#define VYKSIM_OUT (*(volatile unsigned char *)VYKSIM_OUT_ADDR)
#define VYKSIM_EXIT (*(volatile unsigned char *)VYKSIM_EXIT_ADDR)
#define vyksim_putc(c) (VYKSIM_OUT = (unsigned char)(c))
#define vyksim_exit(status) (VYKSIM_EXIT = (unsigned char)(status))
#endif

#endif
