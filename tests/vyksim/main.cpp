// vyksim: runs an Intel HEX image on a simulated VYK core, for the tests.
//
//   vyksim --chip=NAME [options] IMAGE.hex
//
// A byte written to the output address is printed on stdout; a write to
// the exit address ends the run with that byte as the exit status.  `sleep`
// ends the run with status 0.  A failure (stack overflow or underflow,
// undefined instruction, trap, cycle limit, a read of never-written RAM
// with --uninit=fail) ends it with status 70.  Bad options: 64; an image
// that cannot be read: 66; a malformed image: 65.  A summary line (how the
// run ended, cycles, instructions, deepest stack use) goes to stderr.
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/registry.h"
#include "tests/vyksim/sim.h"

#ifndef VYKSIM_FAMILY_DIR
#define VYKSIM_FAMILY_DIR ""
#endif

namespace {

using namespace vyksim;

// A program's own exit byte becomes the status too, so a status of 70 can also come from the
// program; the summary line on stderr tells the two apart.
constexpr int kExitFailure = 70, kExitUsage = 64, kExitBadImage = 65, kExitNoImage = 66;

const char kUsage[] =
    "usage: vyksim --chip=NAME [options] IMAGE.hex\n"
    "  --chip=NAME              the device (from the device database)\n"
    "  --family=DIR             family directory holding dat/ (default: the build's installation)\n"
    "  --io=OUT,EXIT            data addresses of the output and exit registers (hex)\n"
    "  --max-cycles=N           stop a run that takes N cycles as a failure (default 100000000)\n"
    "  --ram=poison|zero|random[:SEED]  how RAM starts (default poison)\n"
    "  --uninit[=report|fail]   report (or fail on) reads of never-written RAM\n"
    "  --interrupt=C[,C...]     request an interrupt at these cycle counts\n"
    "  --trace                  print every instruction with PC, W and STATUS on stderr\n";

// Does not return, so the checks in parse and main need no error path after calling it.
[[noreturn]] void usage(const std::string &why) {
  std::fprintf(stderr, "vyksim: %s\n%s", why.c_str(), kUsage);
  std::exit(kExitUsage);
}

// Accepts the text only if all of it is one number that fits 64 bits: "12z" fails on the leftover
// character, and a lone "0x" has no digits after the prefix. A leading minus is refused because
// strtoull would turn "-1" into the largest value instead of failing. v may have been changed even
// when the result is false.
bool number(const std::string &s, uint64_t &v, int base) {
  if (s.empty()) return false;
  const char *p = s.c_str();
  if (base == 16 && (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0)) p += 2;
  if (*p == '\0') return false;
  errno = 0;
  char *end;
  v = std::strtoull(p, &end, base);
  return errno == 0 && *end == '\0' && *p != '-';
}

// ioOut and ioExit count only when ioGiven is set; otherwise main takes the core's default
// addresses. opt is handed to the machine by reference, so this object has to live as long as the
// run.
struct CommandLine {
  std::string chip, family = VYKSIM_FAMILY_DIR, image;
  bool ioGiven = false;
  uint32_t ioOut = 0, ioExit = 0;
  Options opt;
};

CommandLine parse(int argc, char **argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Returns the text after "NAME=", or null when the argument is another option. The '=' must
    // follow the name directly, so "--io=6,1" gives "6,1" while a bare "--io" matches nothing here
    // and ends as an unknown option. The pointer leads into argv and so outlasts the local string
    // a.
    auto value = [&](const char *name) -> const char * {
      size_t n = std::strlen(name);
      if (a.compare(0, n, name) == 0 && a.size() > n && a[n] == '=') return argv[i] + n + 1;
      return nullptr;
    };
    uint64_t v;
    if (const char *s = value("--chip")) {
      cl.chip = s;
    } else if (const char *s = value("--family")) {
      cl.family = s;
    } else if (const char *s = value("--io")) {
      std::string t = s;
      size_t comma = t.find(',');
      uint64_t o, e;
      // The split is at the first comma, so a second comma lands in the EXIT part and number
      // refuses it.
      if (comma == std::string::npos || !number(t.substr(0, comma), o, 16) || !number(t.substr(comma + 1), e, 16) ||
          o > 0xFFFF || e > 0xFFFF)
        usage("--io needs two hex data addresses, OUT,EXIT");
      cl.ioGiven = true;
      cl.ioOut = static_cast<uint32_t>(o);
      cl.ioExit = static_cast<uint32_t>(e);
    } else if (const char *s = value("--max-cycles")) {
      if (!number(s, v, 10) || v == 0) usage("--max-cycles needs a positive number");
      cl.opt.maxCycles = v;
    } else if (const char *s = value("--ram")) {
      std::string t = s;
      if (t == "poison") {
        cl.opt.ramInit = RamInit::Poison;
      } else if (t == "zero") {
        cl.opt.ramInit = RamInit::Zero;
      } else if (t.rfind("random", 0) == 0) {
        cl.opt.ramInit = RamInit::Random;
        // "random" alone is 6 characters long and keeps the default seed. In "random:7" the colon
        // is at index 6 and the seed starts at index 7; "random:" fails because number refuses an
        // empty string.
        if (t.size() > 6) {
          if (t[6] != ':' || !number(t.substr(7), v, 10) || v > UINT32_MAX) usage("--ram=random:SEED needs a number");
          cl.opt.seed = static_cast<uint32_t>(v);
        }
      } else {
        usage("--ram takes poison, zero or random[:SEED]");
      }
    } else if (a == "--uninit" || a == "--uninit=report") {
      cl.opt.uninit = Uninit::Report;
    } else if (a == "--uninit=fail") {
      cl.opt.uninit = Uninit::Fail;
    } else if (const char *s = value("--interrupt")) {
      std::stringstream ss(s);
      std::string item;
      while (std::getline(ss, item, ',')) {
        if (!number(item, v, 10)) usage("--interrupt needs cycle counts");
        // The machine walks this list forward with a single index, so it has to be in order. The
        // check also covers a repeated --interrupt, whose counts are appended to the earlier ones;
        // equal counts are allowed and stay separate requests.
        if (!cl.opt.interrupts.empty() && v < cl.opt.interrupts.back()) usage("--interrupt cycles must not decrease");
        cl.opt.interrupts.push_back(v);
      }
    } else if (a == "--trace") {
      cl.opt.trace = true;
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (!a.empty() && a[0] == '-') {
      // Reached after every known option has been tried, so a known name with a missing or
      // unsupported value, such as "--uninit=x", is reported here as well.
      usage("unknown option " + a);
    } else if (cl.image.empty()) {
      cl.image = a;
    } else {
      usage("only one image can be run");
    }
  }
  if (cl.chip.empty()) usage("no device given (--chip=NAME)");
  if (cl.image.empty()) usage("no image given");
  return cl;
}

}  // namespace

int main(int argc, char **argv) {
  CommandLine cl = parse(argc, argv);
  // The registry path is set before loadDevice, which looks the device up in the database. An
  // empty family leaves the path as it is.
  if (!cl.family.empty() && !reg_set_path(REG_DAT, cl.family.c_str())) usage("no such directory: " + cl.family);

  std::ifstream in(cl.image, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vyksim: cannot open %s\n", cl.image.c_str());
    return kExitNoImage;
  }
  std::stringstream text;
  text << in.rdbuf();

  Device dev = loadDevice(cl.chip.c_str());
  std::vector<std::pair<uint32_t, uint8_t>> bytes;
  std::string error;
  if (!readHex(text.str(), bytes, error)) {
    std::fprintf(stderr, "vyksim: %s: %s\n", cl.image.c_str(), error.c_str());
    return kExitBadImage;
  }

  // The addresses go into the options before the machine is made and loaded, because initData
  // reads them there when it marks the I/O kinds.
  IoAddresses io = cl.ioGiven ? IoAddresses{cl.ioOut, cl.ioExit} : defaultIo(dev.core);
  cl.opt.ioOut = static_cast<int32_t>(io.out);
  cl.opt.ioExit = static_cast<int32_t>(io.exit);

  // dev and cl are declared earlier in this function, so they are destroyed after the machine that
  // refers to them.
  std::unique_ptr<Machine> m(makeMachine(dev, cl.opt));
  m->load(imageWords(dev, bytes));
  // Filled separately because load receives only program words: imageWords drops the bytes past
  // program memory, where the EEPROM's image lies.
  m->eeprom = imageEeprom(dev, bytes);
  // Both addresses must be plain data bytes of the device (a core register
  // keeps its own meaning and would never print or stop the run).
  for (uint32_t a : {io.out, io.exit}) {
    // The size test guards the index into kind. Equal addresses are refused because initData marks
    // the exit kind last, which would replace the output kind at that byte, and nothing could be
    // printed.
    if (a >= m->kind.size() || (m->kind[a] != KIND_IO_OUT && m->kind[a] != KIND_IO_EXIT) || io.out == io.exit) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "0x%X cannot be a test I/O address on the %s", a, dev.name.c_str());
      usage(buf);
    }
  }
  const Result &r = m->run();
  // Pushes out the program's buffered output before the summary goes to stderr, so that the two
  // appear in that order when they share a terminal.
  std::fflush(stdout);

  char buf[64];
  std::string how;
  int status;
  switch (r.stop) {
    case Stop::Exit:
      std::snprintf(buf, sizeof buf, "exit %d at PC 0x%04X", r.exitByte, r.pc);
      how = buf;
      status = r.exitByte;
      break;
    case Stop::Sleep:
      std::snprintf(buf, sizeof buf, "sleep at PC 0x%04X", r.pc);
      how = buf;
      status = 0;
      break;
    // This is the failure case, since the run loop does not return while the state is still
    // Running. r.why holds the whole message, with the PC where the failure gave one.
    default:
      how = "FAILED: " + r.why;
      status = kExitFailure;
      break;
  }
  std::fprintf(stderr, "vyksim: %s: %" PRIu64 " cycles, %" PRIu64 " instructions, deepest stack %u of %u\n",
               how.c_str(), r.cycles, r.instructions, r.deepestStack, dev.stackDepth);
  return status;
}
