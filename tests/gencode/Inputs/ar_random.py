# Writes a random C program of 40 statements (+ - & | ^ ~, negation,
# compound assignments and conversions on every integer size, signed and
# unsigned), the bytes it must print and a FileCheck file of them:
# ar_random.py SEED OUTDIR.  Constants avoid bytes whose first hex digit
# is B.
import random, sys
def clean(v,n):
    out=0
    for k in range(n):
        x=(v>>(8*k))&0xFF
        if (x>>4)==0xB or x==0x0B: x^=0x40
        out|=x<<(8*k)
    return out
seed=int(sys.argv[1]); random.seed(seed)
T=[('unsigned char',1,False),('signed char',1,True),('unsigned int',2,False),('int',2,True),('__uint24',3,False),('__int24',3,True),('unsigned long',4,False),('long',4,True)]
def val(n,s):
    v=random.choice([0,1,0x7F,0x80,0xFF,0x7FFF,0x8000,0xFFFF,0x7FFFFF,0x800000,0xFFFFFF,0x7FFFFFFF,0x80000000,0xFFFFFFFF,random.getrandbits(32)])&((1<<(8*n))-1)
    return clean(v,n)
def cval(v,n,s):
    if s and v>=1<<(8*n-1): v-=1<<(8*n)
    return v
lines=[]; exp=[]
params=[]; args=[]
vals={}
for i,(t,n,s) in enumerate(T):
    for j in 'ab':
        nm='%s%d'%(j,i); params.append('%s %s'%(t,nm)); v=val(n,s); vals[nm]=v
        lit=cval(v,n,s)
        args.append(('(%s)%dL'%(t,lit)) if not s else '(%s)(%dL)'%(t,lit))
def outn(n,v):
    exp.extend([(v>>(8*k))&0xFF for k in range(n)])
    lines.append('  out%d();'%n)
for _ in range(40):
    i=random.randrange(8); t,n,s=T[i]; m=(1<<(8*n))-1
    a='a%d'%i; b='b%d'%i; va=vals[a]; vb=vals[b]
    k=random.randrange(9)
    res='r%d'%n
    if k<5:
        op='+-&|^'[k]
        v={'+':va+vb,'-':va-vb,'&':va&vb,'|':va|vb,'^':va^vb}[op]&m
        if random.random()<0.5:
            lines.append('  %s = %s %s %s;'%(res,a,op,b))
        else:
            c=clean(random.getrandbits(8*n),n); v={'+':va+c,'-':va-c,'&':va&c,'|':va|c,'^':va^c}[op]&m
            lines.append('  %s = %s %s 0x%XUL;'%(res,a,op,c) if not s else '  %s = %s %s (%s)0x%XUL;'%(res,a,op,t,c))
    elif k==5:
        v=(~va)&m; lines.append('  %s = ~%s;'%(res,a))
    elif k==6:
        v=(-va)&m; lines.append('  %s = -%s;'%(res,a))
    elif k==7:
        op=random.choice(['+=','-=','&=','|=','^='])
        v={'+=':va+vb,'-=':va-vb,'&=':va&vb,'|=':va|vb,'^=':va^vb}[op]&m
        vals[a]=v
        lines.append('  %s %s %s; %s = %s;'%(a,op,b,res,a))
    else:
        j=random.randrange(8); t2,n2,s2=T[j]; vb2=vals['b%d'%j]
        x=cval(vb2,n2,s2)&m
        v=x; lines.append('  %s = (%s)b%d;'%(res,t,j))
    outn(n,v)
prog='''#include "vyksim.h"
unsigned char r1 @ 0x20; unsigned int r2 @ 0x20; __uint24 r3 @ 0x20; unsigned long r4 @ 0x20;
unsigned char q0 @ 0x20, q1 @ 0x21, q2 @ 0x22, q3 @ 0x23;
void out1(void) { vyksim_putc(q0); }
void out2(void) { vyksim_putc(q0); vyksim_putc(q1); }
void out3(void) { vyksim_putc(q0); vyksim_putc(q1); vyksim_putc(q2); }
void out4(void) { vyksim_putc(q0); vyksim_putc(q1); vyksim_putc(q2); vyksim_putc(q3); }
void t(%s) {
%s
}
void main(void) { t(%s); vyksim_exit(0); }
'''%(', '.join(params),'\n'.join(lines),', '.join(args))
open('%s/p%d.c'%(sys.argv[2],seed),'w').write(prog)
bytes_=' '.join('%02x'%x for x in exp)+' 76 79 6b 73 69 6d 3a 20 65 78 69 74 20 30'
open('%s/p%d.exp'%(sys.argv[2],seed),'w').write(bytes_)
open('%s/p%d.check'%(sys.argv[2],seed),'w').write('CHECK: '+bytes_+'\n')
