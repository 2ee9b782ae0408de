/* fcheck.h: comparison of floating results for the self-checking
 * programs.  float may be 24 bits (a 16-bit mantissa) or 32 bits on the
 * target: exact values compare with ==, others within NEAR_REL of the
 * expected value, which either format meets after a few operations. */
#ifndef FCHECK_H
#define FCHECK_H

#define NEAR_REL 5e-4f

static int close_to(float got, float want)
{
    float d = got - want;
    float m = want < 0 ? -want : want;
    if (d < 0)
        d = -d;
    return m < 1e-6f ? d < 1e-6f : d <= m * NEAR_REL;
}

#endif
