// Driver utilities (see util.h).
#include "drover/util.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <strings.h>
#include <vector>

#include "c/common/lkm/linereader.h"
#include "c/common/lkm/lkm.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/arglist.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

// Supplies the driver with file names, linker options and the function tables of the map file.
// Paths are put together from a base name, an extension and the directories in opts, then made
// relative, and the resulting names are interned, so callers hold them without freeing them.
// Default linker options pass through add_driver_option, which compares them with the user's own
// in opts.linkerOptions and drops or shortens those that would place the same item.
// append_function_info copies the function data file into an open map, remembers which module each
// function came from and prints a size table by module.
const char *relative(const char *path) {
  char *rel = osdep_relativePath(path);
  if (!rel) return cache_string(path);
  return cache_adopt(rel);
}

// A null or empty directory leaves the name alone, so optional directories can be passed without a
// test. The result is interned in both cases.
const char *joined(const char *dir, const char *name) {
  return dir && *dir ? cache_pathJoin(dir, name) : cache_string(name);
}

// The cast is needed because isalnum is undefined for negative values, which a plain char above
// 127 may have.
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '?' || c == '_';
}

// The name that begins at `p`.
std::string nameAt(const char *p) {
  // Stops at the first other character, so "text=0" gives "text"; if p does not start with a name
  // character the result is empty.
  const char *e = p;
  while (*e && isNameChar(*e)) ++e;
  return std::string(p, static_cast<size_t>(e - p));
}

// The item names of the user's linker options of one letter: the name after
// the letter and after every ','.
std::vector<std::string> userItemNames(char letter) {
  std::vector<std::string> names;
  Vector *user = opts.linkerOptions;
  for (uint32_t i = 0; user && i < vec_size(user); ++i) {
    auto *opt = static_cast<const char *>(vec_elementAt(user, i));
    if (!opt || opt[0] != '-' || opt[1] != letter) continue;
    names.push_back(nameAt(opt + 2));
    // For the letter p, "-ptext=0,data" gives "text" and "data". Whatever follows a comma is taken
    // as a name, so a number there enters the list too.
    for (const char *c = std::strchr(opt + 2, ','); c; c = std::strchr(c + 1, ',')) names.push_back(nameAt(c + 1));
  }
  return names;
}

// Ignores case but wants the whole name: comparing the sizes first keeps "text" from matching
// "text2".
bool userNamed(const std::vector<std::string> &names, const std::string &name) {
  for (const std::string &n : names)
    if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0) return true;
  return false;
}

}  // namespace

// ---- temporary files ---------------------------------------------------------------

const char *add_temp_file(const char *name) {
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  if (!name) return nullptr;
  const char *interned = cache_string(name);
  // Registers the interned copy, which outlives the caller's buffer.
  osdep_registerTemp(interned);
  return interned;
}

const char *new_temp_file() {
  char *name = osdep_tmpFile();  // registered by the operating-system layer
  if (!name) msg_fatal(141, "temporary", "kv*");
  return cache_adopt(name);
}

const char *replace_extension(const char *name, const char *ext) {
  // The last dot anywhere in the text counts, even one in a directory name, so output_name passes
  // only the base name. "main.c" with "p1" gives "main.p1"; a name without a dot just gets the
  // extension added.
  const char *dot = std::strrchr(name, '.');
  int keep = static_cast<int>(dot ? dot - name : static_cast<long>(std::strlen(name)));
  // Width and precision are equal, so exactly keep characters are written.
  return cache_sprintf("%*.*s.%s", keep, keep, name, ext);
}

// Does nothing if the file is absent or opts.nodel is set, so callers can use it on files that may
// never have been made.
void remove_file(const char *name) {
  if (!name || opts.nodel || !osdep_exists(name)) return;
  if (opts.verbose) msg_print("rm %s", name);
  std::remove(name);
}

// ---- names of outputs ----------------------------------------------------------------

const char *output_name(const char *path, const char *ext) {
  return replace_extension(osdep_basename(path), ext);
}

const char *listing_path(const char *path, const char *ext, const char *dir, const char *subdir) {
  // Built from the inside out: "src/main.c" with extension "lst", subdir "s" and dir "out" becomes
  // out/s/main.lst. A null ext keeps the file's own extension.
  const char *name = ext ? output_name(path, ext) : cache_string(osdep_basename(path));
  if (subdir && *subdir) name = joined(subdir, name);
  if (dir && *dir) name = joined(dir, name);
  return relative(name);
}

const char *intermediate_path(const char *path, const char *ext) {
  // Only with a single source may the intermediate file take its name from the given output; with
  // several, they would all get the same name. In this case the output directory is used even if
  // an object directory is set.
  bool single = opts.compileOnly && opts.outputGiven && opts.outputBase && drv.fileArgs &&
                vec_size(drv.fileArgs) == 1;
  if (single) return relative(joined(opts.outputDir, output_name(opts.outputBase, ext)));
  return relative(joined(opts.objDir ? opts.objDir : opts.outputDir, output_name(path, ext)));
}

const char *output_path(const char *ext) {
  const char *base = opts.outputBase ? opts.outputBase : "a";
  return relative(joined(opts.outputDir, output_name(base, ext)));
}

int is_assembly_name(const char *name) {
  if (!name) return 0;
  for (const char *ext : {".as", ".asm", ".s", ".sx"})
    if (cache_hasSuffixNoCase(name, ext)) return 1;
  return 0;
}

// ---- the driver's linker options -------------------------------------------------

void add_driver_option(ArgList *args, const char *option) {
  DB_CHECK_TEXT(option && option[0] == '-', "option[0] == '-'");
  if (!option || option[0] != '-') return;
  Vector *user = opts.linkerOptions;
  // Only an option with "=" can clash with a placement by the user; others, and all options when
  // the user gave none, go through unchanged.
  if (!std::strchr(option, '=') || !user || vec_size(user) == 0 || option[1] == 0) {
    arglist_addFlagged(args, PASSARG_CONFIGURABLE, cache_string(option));
    return;
  }
  char letter = option[1];
  std::vector<std::string> names = userItemNames(letter);
  if (letter != 'p') {
    // Options of other letters are judged by their first name only and are kept or dropped as a
    // whole.
    if (!userNamed(names, nameAt(option + 2))) arglist_addFlagged(args, PASSARG_CONFIGURABLE, cache_string(option));
    return;
  }
  // -p<item>[,<item>]...: cut before the first item the user placed.
  const char *item = option + 2;
  while (true) {
    if (userNamed(names, nameAt(item))) {
      // With "-pa=1,b=2,c=3" and a user option that places b, item is at offset 6 and keep becomes
      // 5, which leaves "-pa=1". The items after b go too, even if the user did not name them. A
      // match on the first item leaves nothing to add.
      size_t keep = static_cast<size_t>(item - option);
      if (item != option + 2) --keep;  // the ',' before the item
      else keep = 1;                   // just the '-'
      if (keep > 1) arglist_addFlagged(args, PASSARG_CONFIGURABLE, cache_stringN(option, static_cast<uint32_t>(keep)));
      return;
    }
    const char *comma = std::strchr(item, ',');
    if (!comma) break;
    item = comma + 1;
  }
  arglist_addFlagged(args, PASSARG_CONFIGURABLE, cache_string(option));
}

void add_driver_option_text(ArgList *args, const char *text) { add_driver_option(args, cache_string(text)); }

void add_driver_optionf(ArgList *args, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *text = cache_vsprintf(format, ap);
  va_end(ap);
  add_driver_option(args, text);
}

// ---- the map file ----------------------------------------------------------------

namespace {

// A text as "%-*s" writes it: padded with blanks on the right to `width`.
void appendPadded(std::string &out, std::string_view text, size_t width) {
  // A text longer than width is not cut, so a caller that wants a limit must shorten it first, as
  // is done for the class column.
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// A number as "%4.4lX" writes it: upper-case hexadecimal of at least four
// digits.
void appendHex4(std::string &out, uint64_t v) {
  // Sixteen digits are enough for any 64-bit value. They are produced lowest first and taken out
  // in reverse, so 0x1F becomes "001F"; the do loop makes 0 yield a digit as well.
  char digits[16];
  size_t n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n < 4) digits[n++] = '0';
  while (n != 0) out.push_back(digits[--n]);
}

}  // namespace

// Takes over map and closes it on every path, so the caller must not use it afterwards.
void append_function_info(FILE *map, const char *funcdat) {
  if (!map) return;
  if (!funcdat || !osdep_exists(funcdat)) {
    std::fclose(map);
    return;
  }
  FILE *in = std::fopen(funcdat, "r");
  if (!in) {
    msg_print("can't open function data file (%s)", funcdat);
    std::fclose(map);
    return;
  }
  std::fputs("\n\nFUNCTION INFORMATION:\n", map);
  HashTable *moduleOf = hash_new_func(199, hash_strHash, hash_strCompare, __FILE__, __LINE__);
  // Used as a set: each module name is its own value, so hash_values can later list the modules.
  HashTable *modules = hash_new_func(199, hash_strHash, hash_strCompare, __FILE__, __LINE__);
  const char *current = nullptr;
  // The file is read whole and taken in the pieces that reading it a line
  // at a time into a buffer of kPiece bytes gives (a line with its newline,
  // or the first kPiece - 1 bytes of a longer one); a piece's text ends at
  // its first NUL byte.  The texts are copied to the map in one write.
  constexpr size_t kPiece = 1048;
  size_t size = 0;
  std::unique_ptr<char[]> data = read_rest(in, &size);
  std::fclose(in);
  std::string copied;
  copied.reserve(size);
  for (size_t pos = 0; pos < size;) {
    const char *piece = data.get() + pos;
    const size_t limit = std::min(size - pos, kPiece - 1);
    const void *nl = std::memchr(piece, '\n', limit);
    const size_t taken = nl ? static_cast<size_t>(static_cast<const char *>(nl) - piece) + 1 : limit;
    pos += taken;
    // pos has already moved by the full piece, so bytes between a NUL and the end of the piece are
    // skipped and not read as a new piece.
    std::string_view text(piece, strnlen(piece, taken));
    if (text.size() >= 2 && text[0] == ';' && text[1] == ';') text.remove_prefix(2);
    copied.append(text);
    if (text.find("*** function") != std::string_view::npos) {
      // The name starts at the first underscore and keeps it: "*** function _main ***" gives
      // "_main". It stays current for the "in file" text, which may come in a later piece.
      const size_t u = text.find('_');
      if (u != std::string_view::npos) {
        size_t end = text.find_first_of(" \t\r\n", u);
        if (end == std::string_view::npos) end = text.size();
        current = cache_stringN(text.data() + u, static_cast<uint32_t>(end - u));
      }
    }
    if (text.find("in file") != std::string_view::npos) {
      const size_t first = text.find('"');
      const size_t last = text.rfind('"');
      // last > first makes sure that there are two separate quotes; the module is the text between
      // the outermost ones.
      if (current && first != std::string_view::npos && last > first) {
        const char *module = cache_stringN(text.data() + first + 1, static_cast<uint32_t>(last - first - 1));
        hash_replace(moduleOf, current, module);
        if (!hash_haskey(modules, module)) hash_insert_func(modules, module, module, __FILE__, __LINE__);
      }
    }
  }
  std::fwrite(copied.data(), 1, copied.size(), map);

  if (symt_function_count() != 0) {
    std::fputs("\n\nMODULE INFORMATION\n\nModule\t\tFunction\t\tClass\t\tLink\tLoad\tSize\n", map);
    Vector *functions = symt_functions();
    // Each function's module, in the order of the symbol file's list.
    std::unordered_map<std::string, std::vector<uint32_t>> members;
    const char *shared = cache_string("shared");
    for (uint32_t i = 0; i < vec_size(functions); ++i) {
      auto *f = static_cast<SymtFunction *>(vec_elementAt(functions, i));
      auto *m = static_cast<const char *>(hash_lookup(moduleOf, f->name));
      if (!m) {
        // A function without a recorded module is listed under "shared". That name must be entered
        // in modules too, since the table below walks modules and would otherwise leave these
        // functions out.
        m = shared;
        if (!hash_haskey(modules, m)) hash_insert_func(modules, m, m, __FILE__, __LINE__);
      }
      members[m].push_back(i);
    }
    Vector *order = hash_values(modules);
    std::string table;
    for (uint32_t k = 0; k < vec_size(order); ++k) {
      auto *module = static_cast<const char *>(vec_elementAt(order, k));
      table.append(module).push_back('\n');
      uint64_t total = 0;
      // A module without functions in the symbol list gets an empty group here and is printed with
      // a total of 0.
      for (uint32_t i : members[module]) {
        auto *f = static_cast<SymtFunction *>(vec_elementAt(functions, i));
        // Addresses come from the linker's symbol if there is one and otherwise from the symbol
        // file. In both cases load is link plus the adjustment: 0x1000 with 0x200 gives 0x1200.
        LkmSymbol *sym = lkm_initialised() ? lkm_find_symbol(f->name) : nullptr;
        const char *cls = sym && sym->lkmsym_class ? sym->lkmsym_class : "";
        uint64_t link = sym ? sym->lkmsym_value : f->start;
        uint64_t load = sym ? sym->lkmsym_value + static_cast<uint64_t>(sym->lkmsym_adjust) : f->start + f->adjust;
        uint64_t size = lkm_initialised() ? lkm_function_size(f->name) : f->size;
        total += size;
        // "\t\t%-15s\t\t%-15.15s\t%4.4lX\t%4.4lX\t%lu\n"
        table.append("\t\t");
        appendPadded(table, f->name, 15);
        table.append("\t\t");
        // The class may be at most 15 characters wide, and strnlen does not look further than
        // that.
        appendPadded(table, std::string_view(cls, strnlen(cls, 15)), 15);
        table.push_back('\t');
        appendHex4(table, link);
        table.push_back('\t');
        appendHex4(table, load);
        table.push_back('\t');
        table.append(std::to_string(size)).push_back('\n');
      }
      table.append("\n").append(module).append(" estimated size: ").append(std::to_string(total)).append("\n\n");
    }
    std::fwrite(table.data(), 1, table.size(), map);
    vec_destroy(order);
  }
  hash_destroy(moduleOf);
  hash_destroy(modules);
  std::fclose(map);
}

// Expects a vector that is not null and holds texts; the cast is not checked.
const char *text_at(const Vector *v, uint32_t i) { return static_cast<const char *>(vec_elementAt(v, i)); }
// Counts a null vector as empty, so loops over optional lists need no test of their own.
uint32_t count_of(const Vector *v) { return v ? vec_size(v) : 0; }
const char *output_ext(const char *objectStyle, const char *gccStyle) { return drv.gccStyle ? gccStyle : objectStyle; }
bool file_present(const char *path) { return path && osdep_exists(path); }
