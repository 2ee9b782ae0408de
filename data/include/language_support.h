/* language_support.h: read by the driver before every C source
 * (--include=language_support.h), ahead of the user's own text.
 *
 * Whatever every translation unit must see before its first line belongs
 * here.  The dialect's own words (__bit, __int24, __uint24, the qualifiers,
 * __at) are known to the parser itself, and the device's registers and the
 * built-ins come with <kv.h>, so today the header only marks that it has
 * been read: a source sees no name it did not ask for. */
#ifndef __LANGUAGE_SUPPORT_H
#define __LANGUAGE_SUPPORT_H
#endif
