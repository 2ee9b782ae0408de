/* compiler_support.c: routines the code generator may call on the
 * enhanced 14-bit cores, built into every program for such a device.
 * Today's code generator needs none beyond the arithmetic helpers of the
 * common library, so the unit holds only a declaration (a C translation
 * unit may not be empty). */
#include "../common/__rt.h"

typedef rt_u8 __compiler_support_unit;
