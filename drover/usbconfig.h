// USB descriptor compiler: a ".usb" source describes a program's USB
// devices in a small keyword language (DEVICE ... ENDDEVICE blocks holding
// configurations, interfaces, endpoints and DFU function descriptors).  The
// driver turns it into a C source of constant descriptor tables with their
// access tables and compiles that C file in the source's place.
#pragma once

#include <cstdint>
#include <cstdio>

struct HashTable;
struct Vector;

struct UsbEndpoint {
  uint32_t number;
  uint32_t direction;  // 0x80 in, 0 out
  uint32_t type;       // 0 control, 1 isochronous, 2 bulk, 3 interrupt
  uint32_t packetSize;
  uint32_t interval;
};

// A DFU function descriptor: length 9, type 0x21 and seven data bytes.
struct UsbFunction {
  uint32_t attributes;  // DETACH 8, TOLERANT 4, UPLOAD 2, DOWNLOAD 1
  uint32_t timeout;
  uint32_t transfer;
  uint32_t version;  // major * 256 + minor
};

struct UsbInterface {
  uint32_t id;    // counted over all configurations of the device
  uint32_t name;  // string index
  uint32_t cls, subclass, protocol;
  Vector *endpoints;  // UsbEndpoint *
  Vector *functions;  // UsbFunction *
};

struct UsbConfig {
  uint32_t id;          // 1, 2, ... per device
  uint32_t name;        // string index
  uint32_t attributes;  // 0x80, +0x40 self-powered, +0x20 remote wakeup
  uint32_t power;       // 2 mA units
  uint32_t totalSize;   // this descriptor and everything below it
  Vector *interfaces;   // UsbInterface *
  uint32_t offset;      // in the device's byte table
};

struct UsbDevice {
  const char *name;  // interned
  uint32_t cls, subclass, protocol;
  uint32_t packetSize;  // 64 unless given
  uint32_t version;     // major * 256 + minor
  uint32_t vendor, product, release;
  uint32_t manufacturerIndex, productIndex, serialIndex;  // 0: none
  Vector *configs;  // UsbConfig *
  Vector *strings;  // interned texts; string index i is element i - 1
  HashTable *stringIndex;  // text -> its string index
};

struct UsbDescription {
  Vector *devices;  // UsbDevice *, in file order
};

// Reads a description.  Messages carry `name` and the current line; errors
// are reported and reading goes on.  The result is never null.
UsbDescription *usb_read(FILE *in, const char *name);

// Writes the C source of a description.
void usb_writeC(UsbDescription *d, FILE *out);

void usb_destroy(UsbDescription *d);

// Reads `input` and writes the C file `output` (through a temporary name
// beside it, renamed when complete).  Returns 1 on success, 0 when a file
// cannot be opened (message 140).
int compile_usb(const char *input, const char *output);
