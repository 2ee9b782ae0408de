// File identification: every input file gets a 64-bit word of kind bits,
// chosen from its extension and, where the extension is ambiguous, from its
// content (intermediate code, object records, libraries, ELF images).  The
// drivers sort their inputs by it.  Nothing here reports to the user: a
// missing, unreadable or short file simply fails the content tests.
#pragma once

#include <cstdint>
#include <cstdio>

typedef uint64_t FileId;

enum : uint64_t {
  FID_MISSING = 0x1000,  // added (except for .c and .usb) when the file does not exist
  FID_C_SOURCE = 0x2,
  FID_ASM_MASK = 0x4000e0020dull,
};

FileId fileid(const char *path);
FileId scan(const char *path);
int fileid_is_c_fid(FileId word);
int fileid_is_c(const char *path);
int fileid_is_asm_fid(FileId word);
int fileid_is_asm(const char *path);
int fileid_is_kind(FileId word, FileId mask);
// The item of the ',', ';' or ':' separated list equal (case counts) to the
// name's extension, interned; null when there is none.
const char *valid_ext(const char *name, const char *list);

int fileid_is_syntan(const char *path);
int fileid_is_syntan_fp(FILE *fp);
int fileid_is_obj(const char *path);
int fileid_is_obj_fp(FILE *fp);
// Reads one object record into a scratch buffer: 1 on success, else 0.
int getrec(FILE *fp);
// Type, body length and body of the record getrec read last.
uint8_t getrec_type();
uint32_t getrec_length();
const uint8_t *getrec_body();
// 0 neither, 1 objects only, 2 intermediate code only, 3 both.
int fileid_is_library(const char *path);
const char *getString(FILE *fp);
FileId which_elf(const char *path);
int fileid_is_elf(const char *path);

// The content tests on a file already open (the fuzz harness uses them on
// memory streams); each starts at the stream's current position.
int fileid_is_library_fp(FILE *fp);
FileId which_elf_fp(FILE *fp);

// Name of an object record type 1..24, "Unknown" otherwise.
const char *fileid_recordName(unsigned type);
