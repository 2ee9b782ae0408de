/* blink.c: walks one lit LED across the eight lines of port B, then stops
 * the timer-driven part of the program by writing TMR0.  Built with
 *     kv8-cc -mcpu=16A87 -std=c90 -o blink.hex blink.c
 * it runs on any 14-bit device of the family with a port B; in the
 * simulator of the test suite port B is the output register and a write
 * to TMR0 ends the run. */
#include <kv.h>

unsigned char steps, lights;

void main(void)
{
    TRISB = 0;          /* every line of port B an output */
    lights = 1;
    steps = 8;
    while (steps != 0) {
        PORTB = lights; /* one LED on */
        lights <<= 1;   /* the next one */
        --steps;
    }
    TMR0 = 0;
}
