
# 1 "blink.c"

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

# 9 "blink.c"
unsigned char steps, lights;

void main(void)
{
TRISB = 0;
lights = 1;
steps = 8;
while (steps != 0) {
PORTB = lights;
lights = lights + lights;
--steps;
}
TMR0 = 0;
}
