/* __eewrite.c: eeprom_write of <kv.h>, linked when a program calls it:
 * waits for a write in progress, then writes the byte. */
#include "../common/__rt.h"

#ifdef RT_HOST
#define eeprom_write kv8rt_eeprom_write
#endif

extern void __eewrbyte(rt_u8 addr, rt_u8 value);

void eeprom_write(unsigned char address, unsigned char value) { __eewrbyte(address, value); }
