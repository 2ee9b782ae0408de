// romform: turns the absolute object written by the linker into a loadable
// image: Intel HEX by default, or Motorola S-records, TEKHEX, extended
// TEKHEX, a binary image, UBROF, COFF, DOS, CP/M-86 and program images, or
// the segmented executables.
//
//   romform [options] [input [output]]
//
// The output and the symbol file are built in memory and written to a
// temporary file beside their final names; only a run that reported no
// error renames them into place.  Exit status 1 after a fatal message or
// when an error was reported, else 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "romform/convert.h"
#include "romform/options.h"
#include "romform/run.h"

namespace {

struct PendingFile {
  std::string name, temp;
  int fd = -1;
};
PendingFile g_outFile, g_symFile;

void dropPending(PendingFile &f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) std::remove(f.temp.c_str());
  f.temp.clear();
}

void cleanup(int status) {
  std::fflush(stdout);
  dropPending(g_outFile);
  dropPending(g_symFile);
  kvdebug_finish();
  std::exit(status);
}

// Creates the temporary file beside `name` that becomes it at the end.
void openPending(PendingFile &f, const std::string &name, const char *kind) {
  f.name = name;
  std::string tmpl = name + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) msg(141, kind, name);
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  f.fd = fd;
  f.temp = buf.data();
  // Removed at exit, also after a fatal signal (a no-op once renamed).
  osdep_registerTemp(f.temp.c_str());
}

bool writeAll(int fd, const uint8_t *p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Writes the bytes into the temporary file; false after a write error.
void fillPending(PendingFile &f, const OutBuf &b) {
  if (!writeAll(f.fd, b.data.data(), b.data.size())) msg(413, f.name);
  if (::close(f.fd) != 0) {
    f.fd = -1;
    msg(739);
  }
  f.fd = -1;
}

void commitPending(PendingFile &f) {
  if (f.temp.empty()) return;
  if (std::rename(f.temp.c_str(), f.name.c_str()) != 0) msg(413, f.name);
  f.temp.clear();
  kvdebug_zipAddFile(f.name.c_str());
}

std::string readAll(FILE *f) {
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("romform");
  msg_setExitHook(cleanup);
  kvdebug_setProgramLabel("romform");
  romform_reset();
  if (argc == 2 && argv[1][0] == '@') romform_setCommandFile(argv[1] + 1);
  osdep_passArgs(&argc, &argv, "romform");
  romform_parseArgs(std::vector<std::string>(argv + 1, argv + argc));
  msg_setErrorLimit(g.errorLimit);
  msg_setPosition(g.inName.c_str(), static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  romform_checkOptions();

  if (g.checksums) {
    FILE *f = stdin;
    if (!g.checksumStdin) {
      f = std::fopen(g.checksumFile.c_str(), "r");
      if (!f) msg(141, "checksum", g.checksumFile);
    }
    std::string text = readAll(f);
    if (f != stdin) std::fclose(f);
    romform_parseChecksums(text);
  }
  if (!g.symFile.empty() && !g.xout) {
    openPending(g_symFile, g.symFile, "symbol");
    g.symOpen = true;
  }

  FILE *in = std::fopen(g.inName.c_str(), "rb");
  if (!in) msg(141, "input", g.inName);
  openPending(g_outFile, g.outName, "output");

  romform_convert(in);
  std::fclose(in);
  kvdebug_zipAddFile(g.inName.c_str());

  fillPending(g_outFile, g.out);
  if (g.symOpen) fillPending(g_symFile, g.sym);
  if (msg_hasErrors()) cleanup(1);
  commitPending(g_outFile);
  commitPending(g_symFile);
  cleanup(0);
}
