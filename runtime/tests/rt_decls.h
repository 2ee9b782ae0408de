// The runtime library's functions as the host build of its sources
// defines them (the device's 24-bit types are 32-bit ones here, the C
// library's names carry the prefix kv8rt_).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Declares five functions per operand width: for k = b they are __bmul, __lbdiv, __lbmod, __abdiv
// and __abmod. Division and remainder come in unsigned and signed forms, but one product serves
// both, since its low bits do not depend on sign.
#define RT_BINOPS(k, u, s)          \
  u __##k##mul(u, u);               \
  u __l##k##div(u, u);              \
  u __l##k##mod(u, u);              \
  s __a##k##div(s, s);              \
  s __a##k##mod(s, s);
RT_BINOPS(b, uint8_t, int8_t)
RT_BINOPS(w, uint16_t, int16_t)
RT_BINOPS(t, uint32_t, int32_t)
RT_BINOPS(l, uint32_t, int32_t)
RT_BINOPS(o, uint64_t, int64_t)
#undef RT_BINOPS
uint64_t __asomul(uint64_t v, uint64_t *p);

// Operands and results are raw bit patterns in uint32_t, not C floats. Passing 1.0f would convert
// it to the integer 1 instead of handing over its encoding.
#define RT_FLOPS(p)                 \
  uint32_t __##p##add(uint32_t, uint32_t); \
  uint32_t __##p##sub(uint32_t, uint32_t); \
  uint32_t __##p##mul(uint32_t, uint32_t); \
  uint32_t __##p##div(uint32_t, uint32_t); \
  int32_t __##p##tol(uint32_t);     \
  uint32_t __##p##neg(uint32_t);    \
  uint8_t __##p##ge(uint32_t, uint32_t);
RT_FLOPS(ft)
RT_FLOPS(fl)
#undef RT_FLOPS
uint8_t __fleq(uint32_t, uint32_t);
uint32_t __xxtofl(uint8_t sgn, uint32_t v);
uint32_t __xotofl(uint8_t sgn, uint64_t v);
// In these ten names the first letter gives signedness, l unsigned and a signed, and the second
// the width: b, w, t, l and o, as in RT_BINOPS.
uint32_t __lbtoft(uint8_t);
uint32_t __abtoft(int8_t);
uint32_t __lwtoft(uint16_t);
uint32_t __awtoft(int16_t);
uint32_t __lttoft(uint32_t);
uint32_t __attoft(int32_t);
uint32_t __lltoft(uint32_t);
uint32_t __altoft(int32_t);
uint32_t __lotoft(uint64_t);
uint32_t __aotoft(int64_t);

// Each write helper takes the address first and returns the value stored. Values fill consecutive
// addresses upward, low byte first: eight bytes at 50 occupy 50 to 57.
uint8_t __eetoc(uint8_t);
uint8_t __ctoee(uint8_t, uint8_t);
uint16_t __eetoi(uint8_t);
uint16_t __itoee(uint8_t, uint16_t);
uint32_t __eetol(uint8_t);
uint32_t __ltoee(uint8_t, uint32_t);
uint32_t __eetoft(uint8_t);
uint32_t __fttoee(uint8_t, uint32_t);
uint32_t __eetofl(uint8_t);
uint32_t __fltoee(uint8_t, uint32_t);
uint64_t __eetoo(uint8_t);
uint64_t __otoee(uint8_t, uint64_t);
// The argument order follows the direction of the copy, target before source, so the address is
// second here and first in __mtoee. The 8-bit count limits a call to 255 bytes.
void *__eetom(void *, uint8_t, uint8_t);
const void *__mtoee(uint8_t, const void *, uint8_t);
uint8_t __eerdbyte(uint8_t);
void __eewrbyte(uint8_t, uint8_t);
unsigned char kv8rt_eeprom_read(unsigned char);
void kv8rt_eeprom_write(unsigned char, unsigned char);

// Nothing bounds the output, so the caller must supply room for the whole text and its terminator.
int kv8rt_sprintf(char *, const char *, ...);
int kv8rt_printf(const char *, ...);
int kv8rtmin_sprintf(char *, const char *, ...);
void kv8rt_putch(char);
int kv8rt_puts(const char *);

// Counts are 16 bits wide as on the device, so a larger host size_t would be cut silently on the
// way in.
void *kv8rt_memcpy(void *, const void *, uint16_t);
void *kv8rt_memmove(void *, const void *, uint16_t);
void *kv8rt_memset(void *, int, uint16_t);
int kv8rt_memcmp(const void *, const void *, uint16_t);
void *kv8rt_memchr(const void *, int, uint16_t);
char *kv8rt_strcpy(char *, const char *);
char *kv8rt_strncpy(char *, const char *, uint16_t);
char *kv8rt_strcat(char *, const char *);
char *kv8rt_strncat(char *, const char *, uint16_t);
int kv8rt_strcmp(const char *, const char *);
int kv8rt_strncmp(const char *, const char *, uint16_t);
uint16_t kv8rt_strlen(const char *);
char *kv8rt_strchr(const char *, int);
char *kv8rt_strrchr(const char *, int);
char *kv8rt_strstr(const char *, const char *);
char *kv8rt_strpbrk(const char *, const char *);
uint16_t kv8rt_strspn(const char *, const char *);
uint16_t kv8rt_strcspn(const char *, const char *);
// A null first argument continues the previous string, so the position is kept between calls and
// two strings cannot be split in turns.
char *kv8rt_strtok(char *, const char *);
int kv8rt_isalnum(int);
int kv8rt_isalpha(int);
int kv8rt_iscntrl(int);
int kv8rt_isdigit(int);
int kv8rt_isgraph(int);
int kv8rt_islower(int);
int kv8rt_isprint(int);
int kv8rt_ispunct(int);
int kv8rt_isspace(int);
int kv8rt_isupper(int);
int kv8rt_isxdigit(int);
int kv8rt_tolower(int);
int kv8rt_toupper(int);
// long is 32 bits on the device: the host build's long functions are
// called through these types only with values that fit.
int kv8rt_atoi(const char *);
long kv8rt_atol(const char *);
double kv8rt_atof(const char *);
long kv8rt_strtol(const char *, char **, int);
unsigned long kv8rt_strtoul(const char *, char **, int);
double kv8rt_strtod(const char *, char **);
int kv8rt_abs(int);
long kv8rt_labs(long);
// Returned by value across the C boundary, so its members must keep the order and types used by
// the runtime's own definition.
struct kv8rt_div_t {
  int quot, rem;
};
kv8rt_div_t kv8rt_div(int, int);
void kv8rt_srand(unsigned);
int kv8rt_rand(void);
void kv8rt_qsort(void *, uint16_t, uint16_t, int (*)(const void *, const void *));
void *kv8rt_bsearch(const void *, const void *, uint16_t, uint16_t, int (*)(const void *, const void *));
}
