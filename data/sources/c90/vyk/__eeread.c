/* __eeread.c: eeprom_read of <kv.h>, linked when a program calls it: the
 * byte at an EEPROM address, once a write in progress has finished. */
#include "../common/__rt.h"

#ifdef RT_HOST
#define eeprom_read kv8rt_eeprom_read
#endif

extern rt_u8 __eerdbyte(rt_u8 addr);

unsigned char eeprom_read(unsigned char address) { return __eerdbyte(address); }
