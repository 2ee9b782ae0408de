
# 1 "/work/wt/p35road/build/install/kv8-2.31/vyk/sources/c90/vyk/__eeprom.c"

# 9 "/work/wt/p35road/build/install/kv8-2.31/vyk/include/c90/stdarg.h"
typedef void *va_list;

extern void *__va_start(void);
extern void *__va_arg(void *ap, ...);

# 7 "/work/wt/p35road/build/install/kv8-2.31/vyk/include/c90/stddef.h"
typedef unsigned int size_t;



typedef unsigned short wchar_t;

typedef int ptrdiff_t;

# 110 "/work/wt/p35road/build/install/kv8-2.31/vyk/sources/c90/vyk/../common/__rt.h"
typedef unsigned char rt_u8;
typedef signed char rt_s8;
typedef unsigned int rt_u16;
typedef int rt_s16;
typedef __uint24 rt_u24;
typedef __int24 rt_s24;
typedef unsigned long rt_u32;
typedef long rt_s32;

# 125
typedef unsigned long rt_u64;
typedef long rt_s64;

typedef unsigned int rt_size;
typedef unsigned int rt_uptr;

# 135
typedef rt_u24 rt_f24;
typedef rt_u32 rt_f32;

# 143
typedef struct {
rt_u8 sign;
rt_s16 exp;
rt_u32 mant;
} rt_fp;

extern void __fp_unpack(rt_fp *f, rt_u32 bits, rt_u8 mbits);
extern rt_u32 __fp_pack(rt_fp *f, rt_u8 mbits);
extern void __fp_norm(rt_fp *f);
extern rt_u32 __fp_add(rt_u32 a, rt_u32 b, rt_u8 negb, rt_u8 mbits);
extern rt_u32 __fp_mul(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_u32 __fp_div(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_u8 __fp_ge(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_u8 __fp_eq(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_s32 __fp_tol(rt_u32 a, rt_u8 mbits);
extern rt_u32 __fp_fromu32(rt_u32 v, rt_u8 neg, rt_u8 mbits);
extern rt_u32 __fp_fromu64(rt_u64 v, rt_u8 neg, rt_u8 mbits);


extern rt_u8 __lbdiv(rt_u8 d, rt_u8 n);
extern rt_u8 __lbmod(rt_u8 d, rt_u8 n);
extern rt_u16 __lwdiv(rt_u16 d, rt_u16 n);
extern rt_u16 __lwmod(rt_u16 d, rt_u16 n);
extern rt_u24 __ltdiv(rt_u24 d, rt_u24 n);
extern rt_u24 __ltmod(rt_u24 d, rt_u24 n);
extern rt_u32 __lldiv(rt_u32 d, rt_u32 n);
extern rt_u32 __llmod(rt_u32 d, rt_u32 n);
extern rt_u64 __lodiv(rt_u64 d, rt_u64 n);
extern rt_u64 __lomod(rt_u64 d, rt_u64 n);
extern rt_u16 __wmul(rt_u16 a, rt_u16 b);
extern rt_u32 __lmul(rt_u32 a, rt_u32 b);

# 11 "/work/wt/p35road/build/install/kv8-2.31/vyk/sources/c90/vyk/__eeprom.c"
extern rt_u8 __eerdbyte(rt_u8 addr);
extern void __eewrbyte(rt_u8 addr, rt_u8 value);

# 7 "/work/wt/p35road/build/install/kv8-2.31/vyk/include/proc/vyk16a87.h"
extern volatile unsigned char INDF __attribute__((address(0x000)));
extern volatile unsigned char TMR0 __attribute__((address(0x001)));
extern volatile unsigned char PCL __attribute__((address(0x002)));
extern volatile unsigned char STATUS __attribute__((address(0x003)));
extern volatile unsigned char FSR __attribute__((address(0x004)));
extern volatile unsigned char PORTA __attribute__((address(0x005)));
extern volatile unsigned char PORTB __attribute__((address(0x006)));
extern volatile unsigned char PORTC __attribute__((address(0x007)));
extern volatile unsigned char PORTD __attribute__((address(0x008)));
extern volatile unsigned char PORTE __attribute__((address(0x009)));
extern volatile unsigned char PCLATH __attribute__((address(0x00A)));
extern volatile unsigned char INTCON __attribute__((address(0x00B)));
extern volatile unsigned char OPTION_REG __attribute__((address(0x081)));
extern volatile unsigned char TRISA __attribute__((address(0x085)));
extern volatile unsigned char TRISB __attribute__((address(0x086)));
extern volatile unsigned char TRISC __attribute__((address(0x087)));
extern volatile unsigned char TRISD __attribute__((address(0x088)));
extern volatile unsigned char TRISE __attribute__((address(0x089)));
extern volatile unsigned char EEDATA __attribute__((address(0x10C)));
extern volatile unsigned char EEADR __attribute__((address(0x10D)));
extern volatile unsigned char EEDATH __attribute__((address(0x10E)));
extern volatile unsigned char EEADRH __attribute__((address(0x10F)));
extern volatile unsigned char EECON1 __attribute__((address(0x18C)));
extern volatile unsigned char EECON2 __attribute__((address(0x18D)));


extern volatile struct {
unsigned C : 1;
unsigned DC : 1;
unsigned Z : 1;
unsigned PD : 1;
unsigned TO : 1;
unsigned RP0 : 1;
unsigned RP1 : 1;
unsigned IRP : 1;
} STATUSbits __attribute__((address(0x003)));
extern volatile struct {
unsigned RBIF : 1;
unsigned INTF : 1;
unsigned T0IF : 1;
unsigned RBIE : 1;
unsigned INTE : 1;
unsigned T0IE : 1;
unsigned PEIE : 1;
unsigned GIE : 1;
} INTCONbits __attribute__((address(0x00B)));
extern volatile struct {
unsigned PS : 3;
unsigned PSA : 1;
unsigned T0SE : 1;
unsigned T0CS : 1;
unsigned INTEDG : 1;
unsigned RBPU : 1;
} OPTION_REGbits __attribute__((address(0x081)));
extern volatile struct {
unsigned RD : 1;
unsigned WR : 1;
unsigned WREN : 1;
unsigned WRERR : 1;
unsigned : 3;
unsigned EEPGD : 1;
} EECON1bits __attribute__((address(0x18C)));


extern volatile __bit C __attribute__((address(0x0018)));
extern volatile __bit DC __attribute__((address(0x0019)));
extern volatile __bit Z __attribute__((address(0x001A)));
extern volatile __bit PD __attribute__((address(0x001B)));
extern volatile __bit TO __attribute__((address(0x001C)));
extern volatile __bit RP0 __attribute__((address(0x001D)));
extern volatile __bit RP1 __attribute__((address(0x001E)));
extern volatile __bit IRP __attribute__((address(0x001F)));
extern volatile __bit RBIF __attribute__((address(0x0058)));
extern volatile __bit INTF __attribute__((address(0x0059)));
extern volatile __bit T0IF __attribute__((address(0x005A)));
extern volatile __bit RBIE __attribute__((address(0x005B)));
extern volatile __bit INTE __attribute__((address(0x005C)));
extern volatile __bit T0IE __attribute__((address(0x005D)));
extern volatile __bit PEIE __attribute__((address(0x005E)));
extern volatile __bit GIE __attribute__((address(0x005F)));
extern volatile __bit PSA __attribute__((address(0x040B)));
extern volatile __bit T0SE __attribute__((address(0x040C)));
extern volatile __bit T0CS __attribute__((address(0x040D)));
extern volatile __bit INTEDG __attribute__((address(0x040E)));
extern volatile __bit RBPU __attribute__((address(0x040F)));
extern volatile __bit RD __attribute__((address(0x0C60)));
extern volatile __bit WR __attribute__((address(0x0C61)));
extern volatile __bit WREN __attribute__((address(0x0C62)));
extern volatile __bit WRERR __attribute__((address(0x0C63)));
extern volatile __bit EEPGD __attribute__((address(0x0C67)));

# 17 "/work/wt/p35road/build/install/kv8-2.31/vyk/include/kv.h"
extern void _delay(unsigned long cycles);
extern void _delaywdt(unsigned long cycles);
extern void _delay3(unsigned char count);

# 28
extern void __nop(void);
extern void __builtin_software_breakpoint(void);

# 54
extern unsigned char __resetbits;
extern __bit __powerdown;
extern __bit __timeout;

# 63
extern unsigned char eeprom_read(unsigned char address);
extern void eeprom_write(unsigned char address, unsigned char value);

# 21 "/work/wt/p35road/build/install/kv8-2.31/vyk/sources/c90/vyk/__eeprom.c"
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

# 50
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

# 113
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
