// binder's option settings, read from the command line by options.cpp; every
// other module of the linker consults them through its link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace binder {

struct Link;

struct Options {
  bool relocatable = false;             // -R: addresses stay relocatable, undefined symbols allowed
  bool keepRelocations = false;         // -L: relocations of non-ABS psects go to the output too
  bool keepSegmentRelocations = false;  // -LM: as -L, for the segment kinds only
  bool noCode = false;                  // -F: no TEXT records in the output
  bool undefinedWarns = false;          // -I: undefined symbols are warnings, not errors
  bool noSymbols = false;               // -S: no PSECT, SYM or SIGNAT records, no globals in the symbol file
  bool noLocals = false;                // -X: no module-local symbols (implies noCompilerSymbols)
  bool noCompilerSymbols = false;       // -Z: no compiler-made symbols
  bool noStackSharing = false;          // -K: every sized function is a root of the call graph
  bool selectorAddresses = false;       // -8: map addresses as selector:address
  bool noListingRewrite = false;        // --norlf: assembler listings are left as they are
  int debugLevel = 0;                   // -Debug, once per level
  bool binaryOutput = false;            // -C[<base>]: the output is a raw image
  uint32_t binaryBase = 0;              // its first address
  std::string outName;                  // -O
  bool outNameGiven = false;
  bool mapWanted = false;               // -M
  std::string mapName;                  // empty: standard output
  std::string symbolName;               // -D or -H
  int symbolForm = 0;  // 0 none, 1 plain (-D), 2 extended (-H), 3 extended with segments (-H+)
  std::vector<std::string> placements;  // -P arguments, in order
  bool selectorGiven = false;           // -G
  std::string selector;                 // the segment selector expression
  std::string machineName;              // -Q: shown in the map instead of the IDENT record's
  int acfsmMessage = 0;                 // --acfsm=: issued once after a "can't find space" error
  bool wordMode = false;                // set by -D<class>=<delta>: ranges count in words
  std::string lkmName, htmlName, avmapName;  // --lkm=, --udf=, -V
  std::vector<std::string> memorySpaces;      // --ms= descriptions, in option order
  int callGraphForm = 1;  // 0 none (-Cn), 1 short (-Cs), 2 full (-Cf), 3 critical (-Cc)
  int mapWidth = 80;      // -W with 10 or more
  int mapSortOrder = 0;   // map symbol table: 1 -N, 2 -Nc, 3 -Ns
  std::string verField[3];  // -VER= product name, parenthesised detail, version
  bool verSet[3] = {false, false, false};
};

// Parses the options at the front of args into the link; returns the index
// of the first input (the first argument that does not begin with "-").
size_t options_parse(Link &lk, const std::vector<std::string> &args);

// The names the -P options mention, sorted into lk.pNames.
void options_placementNames(Link &lk);

}  // namespace binder
