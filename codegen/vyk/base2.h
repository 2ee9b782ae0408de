// Checks of the baseline devices' program-memory reads.
#ifndef KV8_CODEGEN_VYK_BASE2_H
#define KV8_CODEGEN_VYK_BASE2_H

struct CodeGen;

struct Base2State {
  bool strtabRefused = false;  // message 2370 was given
};

// A function reads constants through the string table: on a baseline
// device the reads are written for the small table (an offset in FSR),
// so constant data that needs the large one is refused (message 2370).
void b2_checkStringTable(CodeGen &cg);

#endif
