/* Ordinary embedded code: a ring buffer, a CRC, fixed-point arithmetic
   and a protocol state machine. */
typedef unsigned char uint8_t;
/* The widths in these names hold where int is 16 bits and long is 32; the CRC and fixed-point code
   below depends on them. */
typedef unsigned int uint16_t;
typedef unsigned long uint32_t;
typedef signed int int16_t;
typedef long int32_t;

#define RB_SIZE 32

/* head is the next slot to write and tail the next to read. They are equal both when the buffer is
   empty and when it is full, so count tells the two apart and all 32 slots can be used. */
typedef struct {
  uint8_t data[RB_SIZE];
  uint8_t head;
  uint8_t tail;
  uint8_t count;
} ringbuf_t;

typedef enum { ST_IDLE, ST_SYNC, ST_LEN, ST_BODY, ST_CRC_HI, ST_CRC_LO, ST_DONE, ST_ERROR } state_t;

/* A value is stored times 256, so 384 stands for 1.5. */
typedef int16_t fix_t; /* Q8.8 */

struct frame {
  uint8_t len;
  uint8_t body[16];
  uint16_t crc;
};

static ringbuf_t rx;
static ringbuf_t tx;
static state_t state = ST_IDLE;
static struct frame cur;
/* Next free index in cur.body while a frame body is being received. */
static uint8_t pos;
static const uint16_t crc_poly = 0x1021;
static const char banner[] = "kv8 demo";
volatile uint8_t port_a;
volatile uint16_t ticks;
uint32_t errors;

static const uint8_t table[8] = { 1, 2, 4, 8, 16, 32, 64, 128 };

void rb_init(ringbuf_t *rb)
{
  rb->head = 0;
  rb->tail = 0;
  rb->count = 0;
}

/* Returns 0 and drops the byte when the buffer is full, leaving the stored data as it was. */
int rb_put(ringbuf_t *rb, uint8_t c)
{
  if (rb->count >= RB_SIZE)
    return 0;
  rb->data[rb->head] = c;
  rb->head = (uint8_t)((rb->head + 1) % RB_SIZE);
  rb->count++;
  return 1;
}

/* Returns 0 when the buffer is empty, and *c is then not written. */
int rb_get(ringbuf_t *rb, uint8_t *c)
{
  if (rb->count == 0)
    return 0;
  *c = rb->data[rb->tail];
  rb->tail = (uint8_t)((rb->tail + 1) % RB_SIZE);
  --rb->count;
  return 1;
}

uint8_t rb_count(const ringbuf_t *rb)
{
  return rb->count;
}

/* Folds one byte into a running CRC, highest bit first: the byte is XORed into the upper half,
   then each of eight shifts applies crc_poly if the bit shifted out was 1. */
uint16_t crc16_update(uint16_t crc, uint8_t b)
{
  int i;
  crc ^= (uint16_t)b << 8;
  for (i = 0; i < 8; i++) {
    if (crc & 0x8000)
      crc = (crc << 1) ^ crc_poly;
    else
      crc <<= 1;
  }
  return crc;
}

/* The CRC starts at 0xFFFF, which is also the result for n = 0. */
uint16_t crc16(const uint8_t *p, uint8_t n)
{
  uint16_t crc = 0xFFFF;
  while (n--)
    crc = crc16_update(crc, *p++);
  return crc;
}

fix_t fix_mul(fix_t a, fix_t b)
{
  /* Widening a first keeps the full product, which carries 16 fraction bits; the shift returns to
     8. For 1.5 * 2.0: 384 * 512 = 196608, and >> 8 gives 768, which is 3.0. */
  int32_t r = (int32_t)a * b;
  return (fix_t)(r >> 8);
}

fix_t fix_div(fix_t a, fix_t b)
{
  int32_t r;
  /* Division by zero yields the largest magnitude with the sign of a; 0 / 0 counts as positive. */
  if (b == 0)
    return a < 0 ? -32767 : 32767;
  /* Scaling a by 256 beforehand keeps 8 fraction bits in the quotient: fix_div(1, 3) is 256 / 3 =
     85. */
  r = ((int32_t)a << 8) / b;
  return (fix_t)r;
}

fix_t fix_from_int(int16_t i)
{
  return (fix_t)(i << 8);
}

int16_t fix_to_int(fix_t f)
{
  /* Negating around the shift truncates toward zero: -384 (-1.5) becomes -1, where a plain
     arithmetic shift would give -2. */
  return f >= 0 ? f >> 8 : -((-f) >> 8);
}

/* t is a Q8.8 weight: 0 returns a, 256 returns b, and 32 moves one eighth of the way. */
fix_t fix_lerp(fix_t a, fix_t b, fix_t t)
{
  return a + fix_mul(b - a, t);
}

/* The body is not cleared; cur.len marks how much of it belongs to the current frame. */
static void frame_reset(void)
{
  pos = 0;
  cur.len = 0;
  cur.crc = 0;
}

static void on_error(void)
{
  errors++;
  state = ST_ERROR;
}

/* Advances the receiver by one byte. Returns 1 on the byte that completes a frame with a matching
   CRC, 0 for other bytes taken in, and -1 when called in the done or error state, which only goes
   back to idle. */
int parse_byte(uint8_t c)
{
  switch (state) {
  case ST_IDLE:
    if (c == 0x7E) {
      frame_reset();
      state = ST_SYNC;
    }
    break;
  case ST_SYNC:
    /* Repeated start bytes are skipped. The first different byte is already the length, so it
       falls through and is handled in the same call. */
    if (c == 0x7E)
      break;
    state = ST_LEN;
    /* fall through */
  case ST_LEN:
    /* Only lengths 1 to 16 pass. This bound is what keeps pos inside cur.body in the next state. */
    if (c == 0 || c > sizeof cur.body) {
      on_error();
      break;
    }
    cur.len = c;
    state = ST_BODY;
    break;
  case ST_BODY:
    cur.body[pos++] = c;
    if (pos >= cur.len)
      state = ST_CRC_HI;
    break;
  case ST_CRC_HI:
    /* The high byte comes first, the order in which send_frame queues it. */
    cur.crc = (uint16_t)c << 8;
    state = ST_CRC_LO;
    break;
  case ST_CRC_LO:
    cur.crc |= c;
    state = crc16(cur.body, cur.len) == cur.crc ? ST_DONE : ST_ERROR;
    if (state == ST_ERROR)
      errors++;
    break;
  case ST_DONE:
  case ST_ERROR:
  default:
    state = ST_IDLE;
    return -1;
  }
  return state == ST_DONE;
}

/* Queues start byte, length, body and CRC in the layout that parse_byte expects. The CRC covers
   the body alone, so a change here must be mirrored there. */
void send_frame(const uint8_t *p, uint8_t n)
{
  uint16_t crc = crc16(p, n);
  uint8_t i;
  rb_put(&tx, 0x7E);
  rb_put(&tx, n);
  for (i = 0; i < n; i++)
    rb_put(&tx, p[i]);
  rb_put(&tx, (uint8_t)(crc >> 8));
  rb_put(&tx, (uint8_t)crc);
}

uint8_t bit_count(uint8_t v)
{
  uint8_t n = 0;
  do {
    n += v & 1;
    v >>= 1;
  } while (v);
  return n;
}

/* Index of the lowest set bit, or -1 for 0; 0x28 gives 3. */
int find_bit(uint8_t v)
{
  int i;
  for (i = 0; i < 8; i++)
    if (v & table[i])
      return i;
  return -1;
}

void delay(uint16_t n)
{
  uint16_t start = ticks;
  /* The unsigned 16-bit difference stays right when ticks wraps: from 65530 to 4 is 10. */
  while ((uint16_t)(ticks - start) < n)
    ;
}

/* Finds the root rounded down, one bit at a time, with b stepping through powers of four. For x =
   10, b = 4 leaves x = 6 and r = 4, then b = 1 leaves x = 1 and r = 3. For x = 0 the first loop
   takes b to 0 and the result is 0. */
uint16_t isqrt(uint32_t x)
{
  uint32_t r = 0, b = 1UL << 30;
  while (b > x)
    b >>= 2;
  while (b != 0) {
    if (x >= r + b) {
      x -= r + b;
      r = (r >> 1) + b;
    } else {
      r >>= 1;
    }
    b >>= 2;
  }
  return (uint16_t)r;
}

/* Drains rx through the parser, sends each completed frame back through tx, and returns how many
   there were. */
int poll(void)
{
  uint8_t c;
  int frames = 0;
  while (rb_get(&rx, &c)) {
    int r = parse_byte(c);
    /* -1 is nonzero, so without this test it would be counted as a frame. */
    if (r < 0)
      continue;
    if (r) {
      frames++;
      send_frame(cur.body, cur.len);
    }
  }
  return frames;
}

static fix_t filt0_state;
static fix_t filt0_hist[4];

/* Averages the last four inputs, moves the state 32/256 of the way to that average, and limits it
   to the range -100.0 to 100.0. A first input of 256 gives an average of 64 and a state of 8. */
fix_t filt0_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  /* Runs from the oldest entry down so that no sample is overwritten before it has been moved. */
  for (i = 3; i > 0; i--)
    filt0_hist[i] = filt0_hist[i - 1];
  filt0_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt0_hist[i] >> 2;
  filt0_state = fix_lerp(filt0_state, acc, 32);
  if (filt0_state > fix_from_int(100) || filt0_state < -fix_from_int(100))
    goto clamp;
  return filt0_state;
clamp:
  filt0_state = filt0_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt0_state;
}

static fix_t filt1_state;
static fix_t filt1_hist[4];

/* Same steps as filt0_step on its own state and history, with weight 33. The weight rises by one
   per filter, up to 43 in filt11_step. */
fix_t filt1_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt1_hist[i] = filt1_hist[i - 1];
  filt1_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt1_hist[i] >> 2;
  filt1_state = fix_lerp(filt1_state, acc, 33);
  if (filt1_state > fix_from_int(100) || filt1_state < -fix_from_int(100))
    goto clamp;
  return filt1_state;
clamp:
  filt1_state = filt1_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt1_state;
}

static fix_t filt2_state;
static fix_t filt2_hist[4];

fix_t filt2_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt2_hist[i] = filt2_hist[i - 1];
  filt2_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt2_hist[i] >> 2;
  filt2_state = fix_lerp(filt2_state, acc, 34);
  if (filt2_state > fix_from_int(100) || filt2_state < -fix_from_int(100))
    goto clamp;
  return filt2_state;
clamp:
  filt2_state = filt2_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt2_state;
}

static fix_t filt3_state;
static fix_t filt3_hist[4];

fix_t filt3_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt3_hist[i] = filt3_hist[i - 1];
  filt3_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt3_hist[i] >> 2;
  filt3_state = fix_lerp(filt3_state, acc, 35);
  if (filt3_state > fix_from_int(100) || filt3_state < -fix_from_int(100))
    goto clamp;
  return filt3_state;
clamp:
  filt3_state = filt3_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt3_state;
}

static fix_t filt4_state;
static fix_t filt4_hist[4];

fix_t filt4_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt4_hist[i] = filt4_hist[i - 1];
  filt4_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt4_hist[i] >> 2;
  filt4_state = fix_lerp(filt4_state, acc, 36);
  if (filt4_state > fix_from_int(100) || filt4_state < -fix_from_int(100))
    goto clamp;
  return filt4_state;
clamp:
  filt4_state = filt4_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt4_state;
}

static fix_t filt5_state;
static fix_t filt5_hist[4];

fix_t filt5_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt5_hist[i] = filt5_hist[i - 1];
  filt5_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt5_hist[i] >> 2;
  filt5_state = fix_lerp(filt5_state, acc, 37);
  if (filt5_state > fix_from_int(100) || filt5_state < -fix_from_int(100))
    goto clamp;
  return filt5_state;
clamp:
  filt5_state = filt5_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt5_state;
}

static fix_t filt6_state;
static fix_t filt6_hist[4];

fix_t filt6_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt6_hist[i] = filt6_hist[i - 1];
  filt6_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt6_hist[i] >> 2;
  filt6_state = fix_lerp(filt6_state, acc, 38);
  if (filt6_state > fix_from_int(100) || filt6_state < -fix_from_int(100))
    goto clamp;
  return filt6_state;
clamp:
  filt6_state = filt6_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt6_state;
}

static fix_t filt7_state;
static fix_t filt7_hist[4];

fix_t filt7_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt7_hist[i] = filt7_hist[i - 1];
  filt7_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt7_hist[i] >> 2;
  filt7_state = fix_lerp(filt7_state, acc, 39);
  if (filt7_state > fix_from_int(100) || filt7_state < -fix_from_int(100))
    goto clamp;
  return filt7_state;
clamp:
  filt7_state = filt7_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt7_state;
}

static fix_t filt8_state;
static fix_t filt8_hist[4];

fix_t filt8_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt8_hist[i] = filt8_hist[i - 1];
  filt8_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt8_hist[i] >> 2;
  filt8_state = fix_lerp(filt8_state, acc, 40);
  if (filt8_state > fix_from_int(100) || filt8_state < -fix_from_int(100))
    goto clamp;
  return filt8_state;
clamp:
  filt8_state = filt8_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt8_state;
}

static fix_t filt9_state;
static fix_t filt9_hist[4];

fix_t filt9_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt9_hist[i] = filt9_hist[i - 1];
  filt9_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt9_hist[i] >> 2;
  filt9_state = fix_lerp(filt9_state, acc, 41);
  if (filt9_state > fix_from_int(100) || filt9_state < -fix_from_int(100))
    goto clamp;
  return filt9_state;
clamp:
  filt9_state = filt9_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt9_state;
}

static fix_t filt10_state;
static fix_t filt10_hist[4];

fix_t filt10_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt10_hist[i] = filt10_hist[i - 1];
  filt10_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt10_hist[i] >> 2;
  filt10_state = fix_lerp(filt10_state, acc, 42);
  if (filt10_state > fix_from_int(100) || filt10_state < -fix_from_int(100))
    goto clamp;
  return filt10_state;
clamp:
  filt10_state = filt10_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt10_state;
}

static fix_t filt11_state;
static fix_t filt11_hist[4];

fix_t filt11_step(fix_t in)
{
  int i;
  fix_t acc = 0;
  for (i = 3; i > 0; i--)
    filt11_hist[i] = filt11_hist[i - 1];
  filt11_hist[0] = in;
  for (i = 0; i < 4; i++)
    acc += filt11_hist[i] >> 2;
  /* With weight 43, a first input of 256 moves the state to 64 * 43 >> 8 = 10. */
  filt11_state = fix_lerp(filt11_state, acc, 43);
  if (filt11_state > fix_from_int(100) || filt11_state < -fix_from_int(100))
    goto clamp;
  return filt11_state;
clamp:
  filt11_state = filt11_state > 0 ? fix_from_int(100) : -fix_from_int(100);
  return filt11_state;
}

int main(void)
{
  uint8_t msg[4];
  int i;
  rb_init(&rx);
  rb_init(&tx);
  /* Copies four characters without a terminator; the frame carries its own length. */
  for (i = 0; i < 4; i++)
    msg[i] = (uint8_t)banner[i];
  send_frame(msg, sizeof msg);
  for (;;) {
    /* Replaces port_a by the parity of its bits, so it holds 1 for an odd number of ones and 0
       otherwise. */
    port_a = bit_count(port_a) & 1 ? 0x01 : 0x00;
    if (poll() > 0)
      delay(10);
    /* The only way out of the loop; errors is raised by parse_byte, called from poll. */
    if (errors > 100UL)
      break;
  }
  return (int)isqrt(errors) + find_bit(port_a) + fix_to_int(filt0_step(fix_div(1, 3)));
}
