// The librarian's reading of module files.
#include "shelver/obj.h"

#include "common/fileutils.h"
#include "shelver/io.h"

void obj_readModule(const std::string &path, LibIdentState &ident, ModuleFile &m) {
  m.path = path;
  if (!lib_readFile(path, m.bytes)) lib_fail(LIB_CANT_OPEN, "Can't open %s", path.c_str());
  LibScan s;
  size_t dot = path.rfind('.');
  bool syntan = dot != std::string::npos && lib_isSyntanName(path.substr(dot));
  if (syntan)
    s = lib_scanSyntan(m.bytes, m.scan);
  else
    s = lib_scanObject(m.bytes, ident, m.scan);
  if (s == LibScan::TooManySymbols) lib_fail(LIB_BAD, "Too many symbols in %s", path.c_str());
  if (s != LibScan::Ok) lib_badFormat(path, lib_scanFailureText(s, m.scan));
  if (!m.scan.defines) lib_warning("module %s defines no symbols", path.c_str());
  // Identified by the support library as an object file: never scrambled.
  m.isObjectFile = fileid_is_kind(fileid(path.c_str()), 0x10020) != 0;
}
