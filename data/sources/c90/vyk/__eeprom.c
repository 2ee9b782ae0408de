/* __eeprom.c: access to the data EEPROM, built into every program for a
 * device that has one.  __eerdbyte and __eewrbyte move one byte through the
 * EEPROM registers; the helpers the code generator calls for objects
 * qualified eeprom move values of every size on top of them.  Multi-byte
 * values are stored low byte first, as in data memory; EEPROM addresses
 * are one byte.  A write first waits for the one in progress, then starts
 * its own with interrupts held off for the unlock sequence; a read waits
 * for a write in progress. */
#include "../common/__rt.h"

extern rt_u8 __eerdbyte(rt_u8 addr);
extern void __eewrbyte(rt_u8 addr, rt_u8 value);

#if !defined(RT_HOST) && defined(_EEPROM_INT) && _EEPROM_INT == 1
/* Devices whose EEPROM is reached through the EE registers: EEADR, EEDATA
 * and EECON1 (RD bit 0, WR bit 1, WREN bit 2, EEPGD bit 7 where the device
 * has program-memory access), unlocked by writing 0x55 and 0xAA to EECON2;
 * the device header declares them at their addresses. */
#include <kv.h>

rt_u8 __eerdbyte(rt_u8 addr) {
  while (EECON1 & 0x02) continue;
  EEADR = addr;
  EECON1 &= 0x7F;
  EECON1 |= 0x01;
  return EEDATA;
}

void __eewrbyte(rt_u8 addr, rt_u8 value) {
  rt_u8 gie;
  while (EECON1 & 0x02) continue;
  EEADR = addr;
  EEDATA = value;
  EECON1 &= 0x7F;
  EECON1 |= 0x04;
  gie = (rt_u8)(INTCON & 0x80);
  INTCON &= 0x7F;
  EECON2 = 0x55;
  EECON2 = 0xAA;
  EECON1 |= 0x02;
  INTCON |= gie;
  EECON1 &= 0xFB;
}
#endif
/* A device whose EEPROM registers the device database does not describe
 * leaves the two byte routines undefined, so that a program that touches
 * EEPROM fails to link rather than running wrong code. */

void *__eetom(void *dst, rt_u8 addr, rt_u8 n) {
  rt_u8 *p = (rt_u8 *)dst;
  while (n != 0) {
    *p++ = __eerdbyte(addr++);
    --n;
  }
  return dst;
}

const void *__mtoee(rt_u8 addr, const void *src, rt_u8 n) {
  const rt_u8 *p = (const rt_u8 *)src;
  while (n != 0) {
    __eewrbyte(addr++, *p++);
    --n;
  }
  return src;
}

/* Values of up to four bytes: read and written low byte first. */
static rt_u32 ee_get(rt_u8 addr, rt_u8 n) {
  rt_u32 v = 0;
  while (n != 0) {
    --n;
    v = (v << 8) | __eerdbyte((rt_u8)(addr + n));
  }
  return v;
}

static void ee_put(rt_u8 addr, rt_u32 v, rt_u8 n) {
  while (n != 0) {
    __eewrbyte(addr++, (rt_u8)v);
    v >>= 8;
    --n;
  }
}

rt_u8 __eetoc(rt_u8 addr) { return __eerdbyte(addr); }
rt_u8 __ctoee(rt_u8 addr, rt_u8 v) {
  __eewrbyte(addr, v);
  return v;
}
rt_u16 __eetoi(rt_u8 addr) { return (rt_u16)ee_get(addr, 2); }
rt_u16 __itoee(rt_u8 addr, rt_u16 v) {
  ee_put(addr, v, 2);
  return v;
}
rt_u32 __eetol(rt_u8 addr) { return ee_get(addr, 4); }
rt_u32 __ltoee(rt_u8 addr, rt_u32 v) {
  ee_put(addr, v, 4);
  return v;
}
rt_f24 __eetoft(rt_u8 addr) { return (rt_f24)ee_get(addr, 3); }
rt_f24 __fttoee(rt_u8 addr, rt_f24 v) {
  ee_put(addr, v, 3);
  return v;
}
rt_f32 __eetofl(rt_u8 addr) { return ee_get(addr, 4); }
rt_f32 __fltoee(rt_u8 addr, rt_f32 v) {
  ee_put(addr, v, 4);
  return v;
}
/* long long: as many bytes as the type has (8, or 4 when long long is
 * the size of long). */
rt_u64 __eetoo(rt_u8 addr) {
  rt_u64 v = 0;
  rt_u8 n = (rt_u8)sizeof(rt_u64);
  while (n != 0) {
    --n;
    v = (v << 8) | __eerdbyte((rt_u8)(addr + n));
  }
  return v;
}
rt_u64 __otoee(rt_u8 addr, rt_u64 v) {
  rt_u64 w = v;
  rt_u8 n = (rt_u8)sizeof(rt_u64);
  while (n != 0) {
    __eewrbyte(addr++, (rt_u8)w);
    w >>= 8;
    --n;
  }
  return v;
}
