/* stddef.h: common definitions. */
#ifndef _STDDEF_H_
#define _STDDEF_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef _WCHAR_T_DEFINED
#define _WCHAR_T_DEFINED
typedef unsigned short wchar_t;
#endif
typedef int ptrdiff_t;

#ifndef NULL
#define NULL ((void *)0)
#endif

/* Takes the member's address in a structure imagined at address 0, so that address equals the
   offset; no object is accessed. */
#define offsetof(type, member) ((size_t)&(((type *)0)->member))

#endif
