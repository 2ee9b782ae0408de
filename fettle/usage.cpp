// The usage table of fettle, in the order -HELP prints it.
#include "fettle/usage.h"

#include <cstdlib>

#include "common/alert.h"

namespace fettle {

// Rows are found by position, so their order has to match UsageRow exactly: kUsage[U_BREAK] is the
// third row because U_BREAK is 2. A row added here needs its enumerator at the same place before
// U_COUNT. One row too many does not compile, but one too few leaves null pointers in the last
// row, and a swapped pair makes messages quote the wrong option. Adjacent string literals join
// with nothing between them, so a piece that ends inside a sentence keeps its trailing space, and
// a lost comma would merge two fields into one.
const UsageEntry kUsage[U_COUNT] = {
    {"file.hex", "[r[start]-[end]][sOffset],",
     "Specify a hex input file. Optionally restrict input to r[start]-[end] range. Optionally "
     "address-shift code by [Offset]",
     "r0-1FFs1F00,"},
    {"-ADDRESSING", "=addrFormat",
     "Specify the native input format for all address components in fettle options. (1 = byte "
     "address, 2 = word address)",
     "=1"},
    {"-BREAK", "=addr1[,addr2,...,addr10]",
     "Continuous data will break and recommence with a new record at these addresses.",
     "=4000,8000"},
    {"-CK", "=start-end@dest[+offset][wWidth][tCode][gAlgorithm][pPolynomial][rWidth][sWidth[.Bytes]]",
     "Calculate a checksum between start and end addresses, store result at destination "
     "address.\n\tOptional controls are '+' add initial offset,\n\t'w' non-zero width of result "
     "(in bits for SHA, bytes for all other algorithms; use negative width for little-endian "
     "result),\n\t't' specify trailing hexcode for each byte in result and optionally the number "
     "of bytes to output before each trailing code (defaults to one),\n\t'g' select which "
     "algorithm to use when calculating a hash,\n\t'p' specify polynomial value when using CRC "
     "algorithms,\n\t'r' calculate hash with data reserved in word of this width,\n\t's' skip "
     "bytes in each word when calculating a hash, specify the word width and optionally the "
     "number of bytes to skip (defaults to one)",
     "=0-1FFF@5FFC+1234g5t34w-2p1021r2s4.2"},
    {",DELETE", "",
     "Only used in conjunction with -FIND and not with any other specification. If the find code "
     "is found, delete it\n\tSee also -FIND",
     "=5200FFFFMFF00FFFF"},
    {"-FILL", "=[wN:]fill_expr[@address:[end_address]]",
     "Specify a code for filling unused memory locations within an address range, where\n\t"
     "\"fill_expr\" can be a constant (e.g. 0x1234), a comma-separated list of constants\n\t"
     "(e.g. 5,076,0b1101) or a constant followed by an increment/decrement value\n\t"
     "(e.g. 0+=1 or 0xAA55-=0x1111),\n\t"
     "\"wN\" is the width of each constant in bytes, specified by the numeral N,\n\t"
     "an \"@address\" specification puts the fill expression at the address,\n\t"
     "an \"@address:end_address\" specification fills an address range,\n\t"
     "leaving off the \"@address\" specification entirely (or using the keyword @unused)\n\t"
     "fills all unused memory",
     "=0x1234+=0x78@1:0x7FF"},
    {"-FIND", "=findcode[Mbitmask]@start-end[/align][w][tTitle]([,REPLACE=...]|[,DELETE])",
     "Find occurances of an opcode within an address range, optionally masked with Mbitmask.\n\t"
     "The numeral following the '/' specifies the X byte boundary that matching op-codes must "
     "align with.\n\tBy adding 'w' fettle will issue a warning each time the opcode is found.\n\t"
     "Text trailing the optional 't' is an explanitory title for this search. (Titles make "
     "warnings/logs more descriptive)\n\t-FIND can be trailed with a ,REPLACE or DELETE "
     "specification.",
     "=C000FFE8MF000F000@0-FFFF/2wt\"ADD Instruction\",REPLACE..."},
    {"-FORMAT", "=INHXtype[,reclength]",
     "Specify what type of Intel HEX file to generate [INHX8M/INHX32/INHX032] and maximum number "
     "of bytes per record",
     "=INHX8M,16"},
    {"-HELP", "=option",
     "Display all command line options, or show usage of one specific option.", "=CK"},
    {"-LOGFILE", "=filename", "Save a descriptive report to this file", "=logfile.txt"},
    {"-MASK", "=hexcode@start-end",
     "This hexadecimal mask will be logically ANDed with data in the address range given",
     "=3FFF@0-1FFF"},
    {"-O", "filename", "Save the output to the file specified", "output.hex"},
    {"-SERIAL", "=value[+/-incr]@address[+/-interval][r<repetitions>]",
     "Store a hex code (or series of codes) at a fixed address. Eg. serial number", "=1234@3000"},
    {"-SIZE", "", "Calculate the total data size of the HEX file", ""},
    {"-STRING", "@address[tCode]=\"Some string\"",
     "Embed an ASCII string at a fixed address Eg. time stamp. Optional 't' control = trail each "
     "byte in string with this hexcode",
     "@3000=\"My favourite string\\n\""},
    {"-STRPACK", "@address=\"Some string\"",
     "Embed and string-pack an ASCII string at a fixed address",
     "@3000=\"My favourite packed string\\n\""},
    {",REPLACE", "=replacecode[Mbitmask]",
     "Only used in conjunction with -FIND and not with any other specification. If the find code "
     "is found, replace it with this code\n\tSee also -FIND",
     "=5200FFFFMFF00FFFF"},
    {"-W", "level[!]", "Adjust the sensitivity of warnings, add '!' to stop on warnings", "9!"},
    {"+", "<argument>",
     "Prepend an argument with '+' to use forced storage ie. Any overlapping data will be "
     "overwritten",
     "input.hex +-SERIAL=1234@1000"},
    {"--EDF", "=path", "Specify path and filename of the message description file",
     "=\"/opt/kv8/dat/en_msgs.txt\""},
    {"--EMAX", "=number", "Set the maximum number of error messages before exiting", "=8"},
    {"--MSGDISABLE", "=message list",
     "Specify a comma-seperated list of warning message to disable", "=962,1212"},
    {"--SLA", "=address", "Set type 5 record, Start Linear Address, to the given address",
     "=0x40000"},
    {"--VER", "", "Print version information and quit", ""},
};

// Callers rely on this not returning and carry no error path after it, so control must not reach
// the closing brace; in a noreturn function that would be undefined behaviour. It can still be
// left by an exception when the exit hook throws, so a caller that holds resources should release
// them through destructors. The row must be a real one: U_COUNT is the size of the table and would
// read past its end.
void bad_assignment(UsageRow row) {
  // The name is passed twice, followed by the syntax; the description and example are not used.
  // For U_BREAK the arguments are "-BREAK", "-BREAK" and "=addr1[,addr2,...,addr10]". The texts
  // come straight from the table, so changing a syntax string there changes this message as well
  // as the help. The number and order of the arguments have to stay in step with the text of
  // message 941 in the catalogue.
  msg_fatal(941, kUsage[row].name, kUsage[row].name, kUsage[row].syntax);
  msg_exit(1);  // 941 is fatal; this is only reached if the catalogue says otherwise
}

}  // namespace fettle
