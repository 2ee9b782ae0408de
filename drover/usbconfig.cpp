// USB descriptor compiler: reads the keyword language of a ".usb" source
// into devices, configurations, interfaces, endpoints and DFU function
// descriptors, and writes them as C byte tables (device descriptor, then per
// configuration its configuration, interface, endpoint and function
// descriptors, then the string descriptors) with the access tables that the
// USB runtime walks.
#include "drover/usbconfig.h"

#include <strings.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/hash.h"
#include "common/outfile.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// Compiles in two passes over one tree of records. usb_read feeds each line to a Reader, whose
// current block decides which handler sees the keyword, and the handlers fill UsbDevice,
// UsbConfig, UsbInterface, UsbEndpoint and UsbFunction records hanging in vectors from one
// UsbDescription. usb_writeC then walks that tree and prints the tables, keeping a running byte
// count from which the access tables get their offsets. Texts are shared per device through
// addString, so records hold only string indexes. compile_usb runs the passes in that order and
// frees the tree with usb_destroy whether or not the output can be written.
const unsigned kCantOpen = 140;
const unsigned kWriteError = 413;
const unsigned kUnknownKeyword = 1235;
const unsigned kBadArgument = 1236;
const unsigned kEndpointZero = 1237;

const char kExpectVersion[] = "expected version number";
const char kExpectBusSelf[] = "expected \"bus\" or \"self\"";
const char kExpectCurrent[] = "expected current draw in mA > 0";
const char kExpectYesNo[] = "expected \"yes\" or \"no\"";
const char kExpectInOut[] = "expected \"in\" or \"out\"";
const char kAtMost1024[] = "must be <= 1024";
const char kAtMost255[] = "must be <= 255";

// Fields that a source never sets are expected to read as 0, for instance serialIndex, where 0
// means no string. No constructor runs and usb_destroy releases the record with std::free, so T
// must stay a plain struct without members that need construction.
template <class T> T *newRecord() { return static_cast<T *>(safe_calloc(sizeof(T))); }

// ---- values ------------------------------------------------------------------

// A C number (decimal, octal with 0, hexadecimal with 0x); text that is no
// number reads as 0.
unsigned long number(const char *v) { return std::strtoul(v, nullptr, 0); }

// The value without trailing blanks, for comparing with a word.
std::string word(const char *v) {
  // Works on a copy because the handlers get the value as read-only text. Only the end is trimmed;
  // blanks at the front stay and count in the comparison.
  std::string s(v);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}
bool is(const std::string &w, const char *text) { return strcasecmp(w.c_str(), text) == 0; }

// major.minor (as "%u.%u" reads it) into major * 256 + minor.
bool version(const char *v, uint32_t &out) {
  // Scans by hand so that both numbers must be present: "2" and "2." fail, while blanks before
  // either number and text after the minor number are accepted. On failure out keeps its earlier
  // value, and the caller reports the message.
  const char *p = v;
  while (*p == ' ' || *p == '\t') ++p;
  uint32_t major = 0, minor = 0;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') major = major * 10 + static_cast<uint32_t>(*p++ - '0');
  if (*p++ != '.') return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') minor = minor * 10 + static_cast<uint32_t>(*p++ - '0');
  // For example "2.0" gives 512 (0x0200) and "1.1" gives 257 (0x0101). The minor number is added
  // as a plain binary value, so "1.10" gives 266 (0x010A).
  out = major * 256 + minor;
  return true;
}

// "yes" or "no"; anything else gives message 1236 with the key.
bool yesNo(const char *key, const char *v, bool &out) {
  // out is written only when the result is true. Callers pass an uninitialised bool, so they must
  // test the result before using it.
  std::string w = word(v);
  if (is(w, "yes")) {
    out = true;
  } else if (is(w, "no")) {
    out = false;
  } else {
    msg(kBadArgument, key, kExpectYesNo);
    return false;
  }
  return true;
}

// class[,subclass[,protocol]]
void classTriple(const char *v, uint32_t &cls, uint32_t &sub, uint32_t &proto) {
  // An empty value is reported and leaves the three fields as they were, unlike a short list,
  // which sets the missing parts to 0.
  if (!*v) {
    msg(kBadArgument, "CLASS", "");
    return;
  }
  Vector *parts = cache_split(v, ",");
  uint32_t *fields[] = {&cls, &sub, &proto};
  // "3,1" gives class 3, subclass 1 and protocol 0. The zero is stored explicitly, so a second
  // CLASS line leaves nothing over from the first.
  for (uint32_t i = 0; i < 3; ++i)
    *fields[i] = i < vec_size(parts)
                     ? static_cast<uint32_t>(number(static_cast<const char *>(vec_elementAt(parts, i))))
                     : 0;
  vec_destroy(parts);
}

// The string table of a device: each text once, indexes from 1; an empty
// text is no string (index 0).
uint32_t addString(UsbDevice *d, const char *text) {
  // Index 0 doubles as "no string" in the descriptors, which is why an empty text must not take up
  // a place in the table.
  if (!text || !*text) return 0;
  // The text passed in may belong to a line that is about to be discarded; the interned copy is
  // what the vector and the hash table keep.
  text = cache_string(text);
  // The index itself is stored in the table's pointer value, not the address of something. As
  // indexes start at 1, a null result can only mean that the text is new.
  if (void *known = hash_lookup(d->stringIndex, text))
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(known));
  // The size after appending is the new index: the first text becomes 1 and sits at element 0,
  // which is the shift stringText undoes.
  vec_add(d->strings, text);
  uint32_t index = vec_size(d->strings);
  hash_insert(d->stringIndex, text, reinterpret_cast<void *>(static_cast<uintptr_t>(index)));
  return index;
}

// Gives "" for index 0 and for an index past the end, so the writer can put the text into a
// comment without testing whether a string was given.
const char *stringText(const UsbDevice *d, uint32_t index) {
  if (index == 0 || index > vec_size(d->strings)) return "";
  return static_cast<const char *>(vec_elementAt(d->strings, index - 1));
}

// ---- reader ------------------------------------------------------------------

enum Block { B_FILE, B_DEVICE, B_CONFIG, B_INTERFACE, B_ENDPOINT, B_FUNCTION };

// A state machine over the nesting of blocks. The pointers name the record opened last at each
// level, and a handler uses its pointer without a null test because the block is entered only by
// the keyword that sets that pointer. Each record joins its parent's vector when it is opened, so
// a block that is never closed still belongs to the description. Closing a block only changes the
// state back to the enclosing one.
struct Reader {
  UsbDescription *desc;
  Block block = B_FILE;
  // Set by SERIAL outside any device. It holds for devices that end after that line, until another
  // such line replaces it.
  const char *defaultSerial = nullptr;
  UsbDevice *dev = nullptr;
  UsbConfig *cfg = nullptr;
  UsbInterface *ifc = nullptr;
  UsbEndpoint *ep = nullptr;
  UsbFunction *fn = nullptr;
  uint32_t configSelf = 0, configWakeup = 0;
  uint32_t interfaceCount = 0;

  // The block stays as it is after an unknown keyword. A misspelt opening keyword therefore leaves
  // the reader in the outer block, and the keys meant for the inner one are judged there.
  void unknown(const char *key) { msg(kUnknownKeyword, key); }

  void fileKey(const char *key, const char *v) {
    if (!strcasecmp(key, "DEVICE")) {
      dev = newRecord<UsbDevice>();
      dev->name = cache_string(v);
      // Set before any key of the block is read, so that PACKETSIZE simply replaces it.
      dev->packetSize = 64;
      dev->configs = vec_new();
      dev->strings = vec_new();
      dev->stringIndex = hash_new(1021, hash_strHash, hash_strCompare);
      vec_add(desc->devices, dev);
      // Restarted per device and not per configuration: two configurations with one interface each
      // get the interface ids 0 and 1.
      interfaceCount = 0;
      block = B_DEVICE;
    } else if (!strcasecmp(key, "SERIAL")) {
      defaultSerial = cache_string(v);
    } else {
      unknown(key);
    }
  }

  void deviceKey(const char *key, const char *v) {
    if (!strcasecmp(key, "USB")) {
      if (!version(v, dev->version)) msg(kBadArgument, "USB", kExpectVersion);
    } else if (!strcasecmp(key, "CLASS")) {
      classTriple(v, dev->cls, dev->subclass, dev->protocol);
    } else if (!strcasecmp(key, "PACKETSIZE")) {
      unsigned long n = number(v);
      if (n > 1024) msg(kBadArgument, "PACKETSIZE", kAtMost1024);
      dev->packetSize = static_cast<uint32_t>(n);
    } else if (!strcasecmp(key, "VID")) {
      dev->vendor = static_cast<uint32_t>(number(v));
    } else if (!strcasecmp(key, "PID")) {
      dev->product = static_cast<uint32_t>(number(v));
    } else if (!strcasecmp(key, "RELEASE")) {
      dev->release = static_cast<uint32_t>(number(v));
    } else if (!strcasecmp(key, "MANUFACTURER")) {
      dev->manufacturerIndex = addString(dev, v);
    } else if (!strcasecmp(key, "PRODUCT")) {
      dev->productIndex = addString(dev, v);
    } else if (!strcasecmp(key, "SERIAL")) {
      dev->serialIndex = addString(dev, v);
    } else if (!strcasecmp(key, "CONFIG")) {
      cfg = newRecord<UsbConfig>();
      // Taken before the record is appended, so the first configuration gets 1. USB reserves the
      // value 0 for the unconfigured state.
      cfg->id = vec_size(dev->configs) + 1;
      cfg->name = addString(dev, v);
      // USB requires bit 0x80 in the attributes of every configuration. POWER and WAKEUP change
      // only bits 0x40 and 0x20, so it survives them.
      cfg->attributes = 0x80;
      cfg->interfaces = vec_new();
      vec_add(dev->configs, cfg);
      block = B_CONFIG;
    } else if (!strcasecmp(key, "ENDDEVICE")) {
      // Decided at the end of the block so that the device's own SERIAL wins wherever it stands.
      // If there is no default either, serialIndex stays 0 and the writer leaves a place for a
      // serial that the program supplies.
      if (!dev->serialIndex && defaultSerial) dev->serialIndex = addString(dev, defaultSerial);
      block = B_FILE;
    } else {
      unknown(key);
    }
  }

  void configKey(const char *key, const char *v) {
    if (!strcasecmp(key, "POWER")) {
      Vector *parts = cache_split(v, ",");
      // The value has the form source,current, as in "bus,100". A part that is missing reads as ""
      // or 0 and is then reported by the tests below.
      std::string first = word(vec_size(parts) ? static_cast<const char *>(vec_elementAt(parts, 0)) : "");
      if (is(first, "bus")) {
        cfg->attributes &= ~0x40u;
      } else if (is(first, "self")) {
        cfg->attributes |= 0x40u;
      } else {
        msg(kBadArgument, "POWER", kExpectBusSelf);
      }
      unsigned long ma = vec_size(parts) > 1 ? number(static_cast<const char *>(vec_elementAt(parts, 1))) : 0;
      if (ma != 0) {
        // Stored in units of 2 mA and rounded up so that the descriptor does not ask for less than
        // the source does: 100 gives 50, and 75 gives 38, which the writer shows as 76 mA.
        cfg->power = static_cast<uint32_t>((ma + 1) / 2);
      } else {
        msg(kBadArgument, "POWER", kExpectCurrent);
      }
      vec_destroy(parts);
    } else if (!strcasecmp(key, "WAKEUP")) {
      bool on;
      // on has a value only if yesNo succeeded; with a bad word the attribute bit stays as it was.
      if (yesNo("WAKEUP", v, on)) cfg->attributes = on ? cfg->attributes | 0x20u : cfg->attributes & ~0x20u;
    } else if (!strcasecmp(key, "INTERFACE")) {
      ifc = newRecord<UsbInterface>();
      // The id comes from the device-wide counter, not from the position in this configuration's
      // vector.
      ifc->id = interfaceCount++;
      ifc->name = addString(dev, v);
      ifc->endpoints = vec_new();
      ifc->functions = vec_new();
      vec_add(cfg->interfaces, ifc);
      block = B_INTERFACE;
    } else if (!strcasecmp(key, "ENDCONFIG")) {
      block = B_DEVICE;
    } else {
      unknown(key);
    }
  }

  void interfaceKey(const char *key, const char *v) {
    if (!strcasecmp(key, "ENDPOINT")) {
      ep = newRecord<UsbEndpoint>();
      ep->number = static_cast<uint32_t>(number(v));
      // USB gives the default control endpoint 0 no endpoint descriptor. The record is still
      // added, so that the keys up to ENDENDPOINT have something to write to and do not cause
      // further messages.
      if (ep->number == 0) msg(kEndpointZero);
      vec_add(ifc->endpoints, ep);
      block = B_ENDPOINT;
    } else if (!strcasecmp(key, "DFU_FUNCTION")) {
      fn = newRecord<UsbFunction>();
      vec_add(ifc->functions, fn);
      block = B_FUNCTION;
    } else if (!strcasecmp(key, "CLASS")) {
      classTriple(v, ifc->cls, ifc->subclass, ifc->protocol);
    } else if (!strcasecmp(key, "ENDINTERFACE")) {
      block = B_CONFIG;
    } else {
      unknown(key);
    }
  }

  void endpointKey(const char *key, const char *v) {
    std::string w = word(v);
    if (!strcasecmp(key, "DIR")) {
      if (is(w, "in")) {
        // The direction is kept as bit 7 of the endpoint address, ready to be combined with the
        // number by the writer.
        ep->direction = 0x80;
      } else if (is(w, "out")) {
        ep->direction = 0;
      } else {
        msg(kBadArgument, "DIR", kExpectInOut);
      }
    } else if (!strcasecmp(key, "TYPE")) {
      if (is(w, "control")) {
        ep->type = 0;
      } else if (is(w, "iso") || is(w, "isosynchronous")) {
        ep->type = 1;
      } else if (is(w, "bulk")) {
        ep->type = 2;
      } else if (is(w, "interrupt")) {
        ep->type = 3;
      } else {
        msg(kBadArgument, "TYPE", "");
      }
    } else if (!strcasecmp(key, "PACKETSIZE")) {
      unsigned long n = number(v);
      if (n > 1024) msg(kBadArgument, "PACKETSIZE", kAtMost1024);
      ep->packetSize = static_cast<uint32_t>(n);
    } else if (!strcasecmp(key, "INTERVAL")) {
      unsigned long n = number(v);
      if (n >= 256) msg(kBadArgument, "INTERVAL", kAtMost255);
      ep->interval = static_cast<uint32_t>(n);
    } else if (!strcasecmp(key, "ENDENDPOINT")) {
      block = B_INTERFACE;
    } else {
      unknown(key);
    }
  }

  void functionKey(const char *key, const char *v) {
    // The bits of the attribute byte by keyword. DETACH=yes with DOWNLOAD=yes gives 8 | 1 = 9, and
    // the record starts with no bit set, so a key that is left out means no.
    static const struct {
      const char *key;
      uint32_t bit;
    } flags[] = {{"DETACH", 8}, {"TOLERANT", 4}, {"UPLOAD", 2}, {"DOWNLOAD", 1}};
    for (const auto &f : flags) {
      if (strcasecmp(key, f.key)) continue;
      bool on;
      if (yesNo(f.key, v, on)) fn->attributes = on ? fn->attributes | f.bit : fn->attributes & ~f.bit;
      // Leaves even if the value was bad, because the keyword was known and must not be reported a
      // second time as unknown.
      return;
    }
    if (!strcasecmp(key, "TIMEOUT")) {
      fn->timeout = static_cast<uint32_t>(number(v));
    } else if (!strcasecmp(key, "TRANSFER")) {
      unsigned long n = number(v);
      // Compares with the device's packet size as read so far, so a PACKETSIZE in the device block
      // must stand before the configuration to count here.
      if (n > dev->packetSize) msg(kBadArgument, "TRANSFER", "");
      fn->transfer = static_cast<uint32_t>(n);
    } else if (!strcasecmp(key, "VERSION")) {
      if (!version(v, fn->version)) msg(kBadArgument, "VERSION", kExpectVersion);
    } else if (!strcasecmp(key, "ENDFUNCTION")) {
      // Goes back to the interface, where more functions or endpoints may follow.
      block = B_INTERFACE;
    } else {
      unknown(key);
    }
  }

  // One line: leading white space skipped; empty, "#" and ";" lines
  // ignored; the key runs to the first blank or "="; the value starts after
  // that character at its first character that is not "=" and runs to the
  // next "=" or the end of the line.
  void line(std::string &text) {
    // Cutting at the first of the two characters also removes the carriage return of files with CR
    // LF line ends, which would otherwise end up in values and strings.
    size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos) text.resize(cut);
    size_t start = text.find_first_not_of(" \t\f\v");
    if (start == std::string::npos) return;
    const char *p = text.c_str() + start;
    if (*p == '#' || *p == ';') return;
    size_t keyLen = std::strcspn(p, " \t=");
    std::string key(p, keyLen);
    std::string value;
    if (p[keyLen]) {
      // Steps over the one character that ended the key and then over any "=", so "WAKEUP yes",
      // "WAKEUP=yes" and "WAKEUP =yes" all give the value "yes".
      const char *v = p + keyLen + 1;
      while (*v == '=') ++v;
      // A later "=" ends the value: "PRODUCT=a=b" gives "a". If the key ended the line, value
      // stays empty.
      value.assign(v, std::strcspn(v, "="));
    }
    // Both pointers die with this call, so a handler that wants to keep a text must intern it, as
    // addString and the names do.
    const char *k = key.c_str(), *v = value.c_str();
    // The same keyword can mean different things by block: SERIAL sets the default at file level
    // but the device's own string inside DEVICE, and PACKETSIZE belongs to either the device or an
    // endpoint.
    switch (block) {
      case B_FILE: fileKey(k, v); break;
      case B_DEVICE: deviceKey(k, v); break;
      case B_CONFIG: configKey(k, v); break;
      case B_INTERFACE: interfaceKey(k, v); break;
      case B_ENDPOINT: endpointKey(k, v); break;
      case B_FUNCTION: functionKey(k, v); break;
    }
  }
};

// Reads one line of any length (the line feed kept); false at the end.
bool readLine(FILE *in, std::string &line) {
  line.clear();
  char buf[4096];
  // fgets delivers at most 4095 characters at a time, so a longer line is joined from several
  // pieces and still counts as one line for the messages.
  while (std::fgets(buf, sizeof buf, in)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') return true;
  }
  // A last line without a line feed is still delivered; the call after it finds nothing and
  // returns false.
  return !line.empty();
}

// ---- writer ------------------------------------------------------------------

void put(FILE *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Does not look at the result of the write. compile_usb learns of a failure only through
// outfile_commit.
void put(FILE *out, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vfprintf(out, format, ap);
  va_end(ap);
}

// Vectors hold untyped pointers and the cast checks nothing, so T must be the type that was added
// to that vector.
template <class T> T *at(const Vector *v, uint32_t i) { return static_cast<T *>(vec_elementAt(v, i)); }

// Written through "%s", so it is not read as a format. The guard in the generated text lets a
// program define USB_CONST itself, even as empty, before this point.
const char kPrologue[] =
    "#ifndef USB_CONST\n#define\tUSB_CONST\tconst\n#endif\n\n\n"
    "#include\t<jrusb.h>\n\n"
    "/* This structure is defined in jrusb.h, here for reference only\n\n"
    "typedef struct\n{\n\tUSB_CONST unsigned char *\t\t\t\tdevice,\n"
    "\t\t\t\t\t\t\t* USB_CONST *\tconfigurations,\n"
    "\t\t\t\t\t\t\t* USB_CONST *\tstrings;\n"
    "\tUSB_CONST unsigned short*\t\t\t\tconf_sizes;\n"
    "\tunsigned char\t\t\t\t\t\t\tconf_cnt, string_cnt;\n"
    "}\tUSB_descriptor_table;\n"
    "*/\n\n";

// Indexed by the type value, so the order must match the numbers that endpointKey assigns: 0
// control to 3 interrupt.
const char *const kEndpointTypes[] = {" control", " isosynchronous", " bulk", " interrupt"};

// counter is the number of table bytes the finished descriptors take. The offsets in the access
// tables are read from it, so whoever adds bytes to a descriptor must change its length byte, its
// step of counter and, below a configuration, the sum in totalSize together.
void writeDevice(UsbDevice *d, FILE *out) {
  const char *n = d->name;
  unsigned long counter = 18;
  put(out, "// USB Device \"%s\"\n\n", n);
  put(out, "static USB_CONST unsigned char %s_data[] = {\n", n);

  // Device descriptor.
  put(out, "\t%d, 1,\t\t\t// %d byte device descriptor \n", 18, 18);
  // USB stores 16-bit values low byte first: version 2.0, held as 0x0200, is written as 0x00,
  // 0x02. The same split is used for the ids, sizes and timeouts below.
  put(out, "\t0x%2.2X, 0x%2.2X,\t\t// USB version\n", d->version & 0xFF, (d->version >> 8) & 0xFF);
  put(out, "\t0x%2.2X,0x%2.2X,0x%2.2X,\t\t// class,subclass,protocol\n", d->cls, d->subclass, d->protocol);
  put(out, "\t%d,\t\t\t// max packet size\n", static_cast<int>(d->packetSize));
  struct {
    const char *format;
    uint32_t value;
  } ids[] = {{"\t0x%2.2X, 0x%2.2X,\t\t// Vendor ID: 0x%X/%d\n", d->vendor},
             {"\t0x%2.2X, 0x%2.2X,\t\t// Product ID: 0x%X/%d\n", d->product},
             {"\t0x%2.2X, 0x%2.2X,\t\t// Product release: 0x%X/%d\n", d->release}};
  for (const auto &id : ids)
    put(out, id.format, id.value & 0xFF, (id.value >> 8) & 0xFF, id.value, static_cast<int>(id.value));
  put(out, "\t%d,\t\t\t// manufacturer: \"%s\"\n", static_cast<int>(d->manufacturerIndex),
      stringText(d, d->manufacturerIndex));
  put(out, "\t%d,\t\t\t// product: \"%s\"\n", static_cast<int>(d->productIndex), stringText(d, d->productIndex));
  uint32_t strings = vec_size(d->strings);
  // Without a serial the device refers to the index after the last text, for example 4 when there
  // are three strings. That is the place of the 0 entry that ends the string list below.
  if (d->serialIndex)
    put(out, "\t%d,\t\t\t// serial: \"%s\"\n", static_cast<int>(d->serialIndex), stringText(d, d->serialIndex));
  else
    put(out, "\t%d,\t\t\t// Custom serial\n", static_cast<int>(strings + 1));
  put(out, "\t%d,\t\t\t// number of configurations\n\n", static_cast<int>(vec_size(d->configs)));

  for (uint32_t c = 0; c < vec_size(d->configs); ++c) {
    auto *cfg = at<UsbConfig>(d->configs, c);
    cfg->offset = static_cast<uint32_t>(counter);
    // The total stands in the configuration descriptor, ahead of the descriptors it covers, so it
    // has to be summed before they are written. One interface with two endpoints and one function
    // gives 9 + 9 + 2 * 7 + 9 = 41.
    cfg->totalSize = 9;
    for (uint32_t i = 0; i < vec_size(cfg->interfaces); ++i) {
      auto *ifc = at<UsbInterface>(cfg->interfaces, i);
      cfg->totalSize += 9 + 7 * vec_size(ifc->endpoints) + 9 * vec_size(ifc->functions);
    }
    put(out, "\t// Configuration %d\n\n", static_cast<int>(cfg->id));
    put(out, "\t\t%d, 2,\t\t// %d byte configuration descriptor \n", 9, 9);
    put(out, "\t\t0x%2.2X, 0x%2.2X,\t// total size of conf/interface/endpoint descriptors = %d\n",
        cfg->totalSize & 0xFF, (cfg->totalSize >> 8) & 0xFF, static_cast<int>(cfg->totalSize));
    put(out, "\t\t%d,\t\t// number of interfaces in this configuration\n", static_cast<int>(vec_size(cfg->interfaces)));
    put(out, "\t\t%d,\t\t// configuration identifier\n", static_cast<int>(cfg->id));
    put(out, "\t\t%d,\t\t// configuration name: \"%s\"\n", static_cast<int>(cfg->name), stringText(d, cfg->name));
    put(out, "\t\t0x%2.2X,\t\t// attributes: ", cfg->attributes);
    put(out, "%s", cfg->attributes & 0x20 ? "Wakeup=yes; " : "Wakeup=no; ");
    put(out, "%s", cfg->attributes & 0x40 ? "self powered\n" : "bus powered\n");
    put(out, "\t\t0x%2.2X,\t\t// power=%dmA\n\n", cfg->power, static_cast<int>(cfg->power * 2));
    counter += 9;

    for (uint32_t i = 0; i < vec_size(cfg->interfaces); ++i) {
      auto *ifc = at<UsbInterface>(cfg->interfaces, i);
      put(out, "\t\t// Interface %d\n", static_cast<int>(ifc->id));
      put(out, "\t\t\t%d, 4,\t\t// %d byte interface descriptor \n", 9, 9);
      put(out, "\t\t\t%d,\t\t// interface identifier\n", static_cast<int>(ifc->id));
      put(out, "\t\t\t0,\t\t// alternate identifier\n");
      put(out, "\t\t\t%d,\t\t// number of endpoints\n", static_cast<int>(vec_size(ifc->endpoints)));
      put(out, "\t\t\t0x%2.2X,0x%2.2X,0x%2.2X,\t// class,subclass,protocol\n", ifc->cls, ifc->subclass,
          ifc->protocol);
      put(out, "\t\t\t%d,\t\t// interface name: \"%s\"\n", static_cast<int>(ifc->name), stringText(d, ifc->name));
      counter += 9;
      for (uint32_t e = 0; e < vec_size(ifc->endpoints); ++e) {
        auto *ep = at<UsbEndpoint>(ifc->endpoints, e);
        put(out, "\t\t\t// Endpoint %d\n", static_cast<int>(ep->number));
        put(out, "\t\t\t\t%d, 5,\t\t// %d byte endpoint descriptor \n", 7, 7);
        // An "in" endpoint with number 1 becomes 0x80 | 1 = 0x81, the same number for "out" 0x01.
        put(out, "\t\t\t\t0x%2.2X,\t\t// Endpoint number (%s)\n", ep->direction | ep->number,
            ep->direction ? "in" : "out");
        put(out, "\t\t\t\t0x%2.2X,\t\t//", ep->type);
        // The mask keeps the index within the four names.
        put(out, "%s\n", kEndpointTypes[ep->type & 3]);
        put(out, "\t\t\t\t0x%2.2X, 0x%2.2X,\t// Max packet size %d\n", ep->packetSize & 0xFF,
            (ep->packetSize >> 8) & 0xFF, static_cast<int>(ep->packetSize));
        put(out, "\t\t\t\t%d,\t\t// Latency/polling interval\n", static_cast<int>(ep->interval));
        counter += 7;
      }
      for (uint32_t f = 0; f < vec_size(ifc->functions); ++f) {
        auto *fn = at<UsbFunction>(ifc->functions, f);
        put(out, "\n\t\t\t// Function descriptor\n");
        put(out, "\t\t\t\t%d, 0x%X,\t// length and type\n\t\t\t", 9, 0x21);
        // These seven bytes and the length and type before them make up the 9 that counter
        // advances by. A timeout of 1000 (0x03E8) gives 0xE8, 0x03.
        const uint32_t bytes[7] = {fn->attributes,          fn->timeout & 0xFF, (fn->timeout >> 8) & 0xFF,
                                   fn->transfer & 0xFF,     (fn->transfer >> 8) & 0xFF,
                                   fn->version & 0xFF,      (fn->version >> 8) & 0xFF};
        for (uint32_t b : bytes) put(out, "0x%2.2X, ", b & 0xFF);
        put(out, "\n\n");
        counter += 9;
      }
    }
  }

  // String descriptors; the list of their offsets starts with the language ids.
  put(out, "\t// string descriptor 0: language ids\n");
  // Length 4, type 3 for a string descriptor, then the language id 0x0409, U.S. English, low byte
  // first.
  put(out, "\t4, 3, 9, 4,\n");
  std::string offsetLines;
  // The offsets are known while the byte table is being written, but the list of them is a C array
  // of its own. Its lines, such as "+59," after the table's name, are therefore collected and
  // written once the byte table is closed.
  auto addOffset = [&](unsigned long offset) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "+%lu,\n", offset);
    offsetLines += std::string("\t") + n + "_data" + buf;
  };
  // Must be called before counter moves on, since an entry points at the first byte of its
  // descriptor.
  addOffset(counter);
  counter += 4;
  for (uint32_t i = 1; i <= strings; ++i) {
    const char *text = stringText(d, i);
    size_t len = std::strlen(text);
    put(out, "\t// string descriptor %d: \"%s\"\n", static_cast<int>(i), text);
    // Each character takes two bytes in the descriptor, after a length and a type byte: "ab" is
    // written as 6, 3, 97, 0, 98, 0.
    put(out, "\t%d, 3, ", static_cast<int>(2 * len + 2));
    for (size_t k = 0; k < len; ++k) put(out, "%d, 0, ", static_cast<int>(static_cast<signed char>(text[k])));
    put(out, "\n");
    addOffset(counter);
    counter += 2 * len + 2;
  }
  // One more than the texts, for the language descriptor at place 0. Thanks to it, string index i
  // is also the place i in the list.
  uint32_t listEntries = strings + 1;
  if (!d->serialIndex) {
    offsetLines += "\t0,\n";  // the serial the program supplies
    ++listEntries;
  }

  put(out, "\n};\n");
  // Lets a reader of the generated file compare the offsets' final count with the real size of the
  // array.
  put(out, "// sizeof table above should be %lu\n\n", counter);
  put(out, "// Access tables for this device\n");

  put(out, "\nstatic USB_CONST unsigned char * USB_CONST\t%s_configurations[] =\n{\n", n);
  for (uint32_t c = 0; c < vec_size(d->configs); ++c)
    put(out, "\t%s_data+%u,\n", n, at<UsbConfig>(d->configs, c)->offset);
  put(out, "};\n");

  put(out, "\nstatic USB_CONST unsigned short %s_conf_sizes[] =\n{\n", n);
  for (uint32_t c = 0; c < vec_size(d->configs); ++c) put(out, "\t%u,\n", at<UsbConfig>(d->configs, c)->totalSize);
  put(out, "};\n");

  put(out, "\nstatic USB_CONST unsigned char * USB_CONST\t%s_strings[] =\n{\n", n);
  put(out, "%s", offsetLines.c_str());
  put(out, "};\n");

  // The initialisers must follow the member order of USB_descriptor_table as the prologue shows
  // it: device, configurations, strings, conf_sizes and then the two counts.
  put(out, "USB_CONST USB_descriptor_table\t%s_table =\n{\n", n);
  put(out, "\t%s_data,\n\t%s_configurations,\n\t%s_strings,\n\t%s_conf_sizes,", n, n, n, n);
  put(out, "\t%u, %u,\n};\n", vec_size(d->configs), listEntries);
}

}  // namespace

UsbDescription *usb_read(FILE *in, const char *name) {
  auto *d = newRecord<UsbDescription>();
  d->devices = vec_new();
  Reader r{d};
  uint32_t lineNo = 0;
  // The message layer is handed the address of lineNo, a local variable, so that messages show the
  // line being read.
  msg_setPosition(cache_string(name), &lineNo, nullptr, nullptr);
  std::string text;
  while (readLine(in, text)) {
    ++lineNo;
    r.line(text);
  }
  // Withdraws that address before lineNo goes out of scope.
  msg_setPosition(nullptr, nullptr);
  return d;
}

// Also fills offset and totalSize in the configurations, so the description is changed by writing.
// Both are set afresh each time, so writing twice gives the same text.
void usb_writeC(UsbDescription *d, FILE *out) {
  put(out, "%s", kPrologue);
  for (uint32_t i = 0; i < vec_size(d->devices); ++i) writeDevice(at<UsbDevice>(d->devices, i), out);
}

// Frees from the innermost records outwards, because each vector is needed to find the records in
// it. Names and string texts are interned and are not freed here. A null description is accepted.
void usb_destroy(UsbDescription *d) {
  if (!d) return;
  for (uint32_t i = 0; i < vec_size(d->devices); ++i) {
    auto *dev = at<UsbDevice>(d->devices, i);
    for (uint32_t c = 0; c < vec_size(dev->configs); ++c) {
      auto *cfg = at<UsbConfig>(dev->configs, c);
      for (uint32_t k = 0; k < vec_size(cfg->interfaces); ++k) {
        auto *ifc = at<UsbInterface>(cfg->interfaces, k);
        for (uint32_t e = 0; e < vec_size(ifc->endpoints); ++e) std::free(vec_elementAt(ifc->endpoints, e));
        for (uint32_t f = 0; f < vec_size(ifc->functions); ++f) std::free(vec_elementAt(ifc->functions, f));
        vec_destroy(ifc->endpoints);
        vec_destroy(ifc->functions);
        std::free(ifc);
      }
      vec_destroy(cfg->interfaces);
      std::free(cfg);
    }
    vec_destroy(dev->configs);
    vec_destroy(dev->strings);
    hash_destroy(dev->stringIndex);
    std::free(dev);
  }
  vec_destroy(d->devices);
  std::free(d);
}

// The result tells only whether the files could be opened and written; errors in the description
// are reported while reading and do not change it.
int compile_usb(const char *input, const char *output) {
  FILE *in = std::fopen(input, "r");
  if (!in) {
    msg(kCantOpen, "USB", input);
    return 0;
  }
  UsbDescription *d = usb_read(in, input);
  std::fclose(in);

  // Written beside the output and renamed into place when complete.
  OutputFile out;
  // The description already exists at this point, so this path has to free it as well.
  if (!outfile_open(out, output)) {
    msg(kCantOpen, "USB output", output);
    usb_destroy(d);
    return 0;
  }
  usb_writeC(d, out.fp);
  usb_destroy(d);
  // Until this succeeds, the finished text exists only under the temporary name.
  if (!outfile_commit(out)) {
    msg(kWriteError, output);  // fatal
    return 0;
  }
  return 1;
}
