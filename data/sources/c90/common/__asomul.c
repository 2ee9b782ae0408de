/* __asomul: the long long multiplication that assigns, *p *= v; the
 * product is stored and returned. */
#include "__rt.h"

extern rt_u64 __omul(rt_u64 a, rt_u64 b);

rt_u64 __asomul(rt_u64 v, rt_u64 *p) {
  *p = __omul(*p, v);
  return *p;
}
