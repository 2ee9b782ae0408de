// The -P option of binder parsed into placement entries, before anything is
// placed.  Parsing only splits the text: which words name psects, classes
// or numbers is decided when the entry is placed (place.cpp), against the
// psects and classes the link has by then.
//
// A syntax error is not reported here: it is kept in the entry where it was
// found, and placement reports it when it reaches that point, so that the
// entries before it are placed first and messages come in the order the
// text gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace binder {

// Where an address of an entry comes from.
enum class PlaceFrom {
  None,    // no address given: the cursor goes on as before
  Dot,     // ".": link at the load address, or load at the link address
  Word,    // a psect, a class or a number, decided when placed
  Align,   // load only: "%" <align>, the load cursor rounded up
};

struct PlacementEntry {
  size_t at = 0;                    // offset of the entry in the option text
  std::string name;                 // the psect or class placed
  std::vector<std::string> joined;  // "+" psects appended to it

  PlaceFrom link = PlaceFrom::None;  // after "="
  bool downward = false;             // "=-": placed below the address
  std::string linkWord;
  size_t linkWordAt = 0;
  bool hasMin = false;  // "+" <min>: the link cursor at least this
  uint32_t min = 0;
  bool hasAlign = false;  // "%" <align>: link cursor aligned, both cursors catenate
  uint32_t align = 0;

  bool hasLoad = false;  // "/" seen
  PlaceFrom load = PlaceFrom::None;
  std::string loadWord;
  size_t loadWordAt = 0;
  uint32_t loadAlign = 0;
  bool hasLoadMin = false;  // "/" ... "+" <min>
  uint32_t loadMin = 0;
  // A "/" stands somewhere in the rest of the entry (up to its ","), so the
  // link address does not set the load address as well.
  bool slash = false;

  // The syntax error that ends the option in this entry, after the parts
  // above: a message number (451 to 453, 494, or 2083 for a number that
  // does not fit in 32 bits) and the offset where the bad text starts; 0
  // for none.
  uint32_t error = 0;
  size_t errorAt = 0;
};

struct PlacementOption {
  std::string text;
  bool trailingComma = false;  // empty, or ending in ",": bad as a whole (494)
  std::vector<PlacementEntry> entries;
};

// option := entry {"," entry}
// entry  := name {"+" name} ["=" ["-"] ("." | word)] ["+" number] ["%" number]
//           ["/" ("." | "%" number | word) ["+" number]]
// name, word := any characters but "%", "+", ",", "/" and "="
// A "+" followed by a letter right after the name joins a psect; any other
// "+" gives a minimum address.  Numbers are in linker syntax.
PlacementOption placement_parse(const std::string &text);

}  // namespace binder
