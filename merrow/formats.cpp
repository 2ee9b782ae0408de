// The format table of merrow: the order in which inputs are identified and
// the operations of every format.
#include "merrow/coff.h"
#include "merrow/elf.h"
#include "merrow/merrow.h"

const FormatDescriptor format_table[FORMAT_COUNT] = {
    {lkm_identify, process_lkm_segments, nullptr, nullptr, "Vantrel KV8 Merrow Map File", "merrowsym", "lkm", 0},
    {symfile_identify, symfile_read, symfile_write, nullptr, "Tandrel Software", "tandrel", "sym", 0},
    {ihex_identify, ihex_read, ihex_write, nullptr, "Intel HEX", "ihex", "hex", 0},
    {srec_identify, srec_read, srec_write, nullptr, "Motorola HEX", "s19", "hex", 0},
    {qcoff_identify, qcoff_read, qcoff_write, qcoff_dump, "Quorvane COFF", "qcoff", "cof", 1},
    {elf_identify, elf_read, elf_write, elf_dump, "ELF/DWARF", "elf", "elf", 1},
    {ubrof_identify, ubrof_read, ubrof_write, ubrof_dump, "UBROF", "ubrof", "d43", 1},
};
