// BitSet: a set of small numbers held in one or two 64-bit words, with the
// nested-iteration protocol of the vector.  The code generators need members
// 0 to 127 (two words); every other program uses 0 to 63 (one word).  The
// library is shared by all programs, so the width is chosen at run time:
// a program that needs 128 calls bitset_setMemberLimit(128) at start-up,
// before its first set is made.  The default is 64.
//
// A set is held through a handle that stays null until a member is first
// added: null always means the empty set.  Operations that may create the
// set, or that change it, take the handle's address; queries take its value.
// The end value N (bitset_memberLimit()) also stands for "no member".
#pragma once

#include <cstdint>

struct Vector;

constexpr uint32_t BITSET_MAX_WORDS = 2;

struct BitSetIterator {
  uint32_t position;     // next number to examine; N at the end
  BitSetIterator *next;  // the iteration below this one
};

struct BitSet {
  uint64_t words[BITSET_MAX_WORDS];  // number m is bit m%64 of word m/64
  uint32_t id;                       // from a program-wide counter, first is 1
  BitSetIterator *iterator;          // innermost open iteration
};

// 64 (one word) or 128 (two words).
void bitset_setMemberLimit(uint32_t n);
uint32_t bitset_memberLimit();

BitSet *bitset_new();
void bitset_destroy(BitSet *s);
int bitset_canContain(uint32_t m);

void bitset_add(BitSet **h, uint32_t m);
void bitset_addMask(BitSet **h, uint64_t mask);
int bitset_remove(BitSet **h, uint32_t m);
void bitset_empty(BitSet **h);
void bitset_copy(BitSet **h, const BitSet *s);
BitSet *bitset_clone(const BitSet *s);
void bitset_union(BitSet **h, const BitSet *s);
void bitset_intersect(BitSet **h, const BitSet *s);
void bitset_complement(BitSet **h, const BitSet *s);
void bitset_difference(BitSet **h, const BitSet *s);  // symmetric difference
BitSet *bitset_unionNew(const BitSet *s, const BitSet *t);
BitSet *bitset_intersectNew(const BitSet *s, const BitSet *t);
BitSet *bitset_complementNew(const BitSet *s, const BitSet *t);

int bitset_queryComplement(const BitSet *s, const BitSet *t);  // s has a member t lacks
int bitset_queryIntersect(const BitSet *s, const BitSet *t);
int bitset_querySubset(const BitSet *s, const BitSet *t);      // t is within s
int bitset_queryEqual(const BitSet *s, const BitSet *t);
int bitset_contains(const BitSet *s, uint32_t m);
int bitset_isEmpty(const BitSet *s);
uint32_t bitset_size(const BitSet *s);
uint32_t bitset_anyMember(const BitSet *s);
uint32_t bitset_hash(const BitSet *s);
Vector *bitset_vector(const BitSet *s);
uint32_t bitset_id(const BitSet *s);
const char *bitset_print(const BitSet *s);

void bitset_iterReset(BitSet *s);
uint32_t bitset_iterFirst(BitSet *s);
int bitset_iterHasNext(BitSet *s);
uint32_t bitset_iterNext(BitSet *s);
uint32_t bitset_iterLook(BitSet *s);
int bitset_iterDone(BitSet *s, int more);
