/* kv.h: the device's registers and the compiler's built-ins.
 *
 *     #include <kv.h>
 *
 * brings in the register header of the device of --chip (its registers,
 * their fields, and each one-bit field as a bit object; generated from the
 * device database) and declares the routines the code generator knows. */
#ifndef _KV_H_
#define _KV_H_

#include <kv_device.h>

/* Delays of an exact number of instruction cycles.  The code generator
 * writes each call in line as straight code and loops; the count must be a
 * constant.  _delaywdt fills with clrwdt in place of nop; _delay3 waits
 * three cycles per count. */
extern void _delay(unsigned long cycles);
extern void _delaywdt(unsigned long cycles);
extern void _delay3(unsigned char count);

/* Delays in micro- and milliseconds, for a program that defines the
 * oscillator frequency in Hz as _XTAL_FREQ (an instruction takes four
 * oscillator cycles). */
#define __delay_us(x) _delay((unsigned long)((x) * (_XTAL_FREQ / 4000000.0)))
#define __delay_ms(x) _delay((unsigned long)((x) * (_XTAL_FREQ / 4000.0)))

/* Single instructions. */
extern void __nop(void);
extern void __builtin_software_breakpoint(void);
#define NOP() __nop()
#define CLRWDT() asm("clrwdt")
#define SLEEP() asm("sleep")

/* Interrupts: the global enable bit of the 14-bit devices (the 12-bit
 * devices have no interrupts). */
#if defined(_VYK14) || defined(_VYK14E) || defined(_VYK14EX)
#define ei() (INTCONbits.GIE = 1)
#define di() (INTCONbits.GIE = 0)
#endif

/* Configuration words and ID locations in the statement forms of older
 * sources: __CONFIG takes setting macro names joined by "&" (looked up in
 * the device's configuration macro map), __PROG_CONFIG a word number and
 * its value, __IDLOC hexadecimal digits, one per ID location, __IDLOC7
 * four ID values.  New code writes #pragma config NAME = VALUE. */
#define __CONFIG(x) __config("__CONFIG", "vyk", #x)
#define __PROG_CONFIG(n, v) __config("__PROG_CONFIG", "vyk", n, v)
#define __IDLOC(x) __config("__IDLOC", "vyk", #x)
#define __IDLOC7(a, b, c, d) __config("__IDLOC7", "vyk", a, b, c, d)

/* The cause of the last reset, saved by the start-up code when a program
 * uses these names: the status register as it was at reset, and its
 * power-down and time-out bits. */
extern unsigned char __resetbits;
extern __bit __powerdown;
extern __bit __timeout;

/* The data EEPROM, on devices that have one (_EEPROMSIZE bytes from
 * address 0).  eeprom_write waits for a write in progress, then starts
 * its own; eeprom_read waits for a write in progress, then reads.  The
 * library routines are linked only when a program calls them. */
#if defined(_EEPROMSIZE) && _EEPROMSIZE > 0
extern unsigned char eeprom_read(unsigned char address);
extern void eeprom_write(unsigned char address, unsigned char value);
#endif

#endif
