// Configuration data (see cfgdata.h): the reader of the cfgdata file, the
// register, setting and value lookups, programming of settings and whole
// words with the configuration messages, and the `#pragma config` parser.
#include "c/common/cfgdata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// ---- module state ----------------------------------------------------------------
const char *fileName = nullptr;  // interned
// Set once readText has run or the data file could not be opened. It makes cfg_load a no-op, and
// cfg_set_filename clears it so that the next query loads the new file.
bool ready = false;
// Overrides `ready`: the lookups return null or 0 once this is set, even if the data was loaded
// before. Nothing here clears it again.
bool disabled = false;
Vector *registers = nullptr;     // of CfgRegister, file order until sorted
// Taken from the vector at the end of readText, so it stays 0 while records are still being read.
uint32_t registerCount = 0;
HashTable *addressTab = nullptr;  // address -> CfgRegister
HashTable *nameTab = nullptr;     // register name -> CfgRegister
Vector *messages = nullptr;       // of CfgMessage
// The single cursor of cfg_rewind and cfg_next_register. Two nested walks over the registers would
// share it and disturb each other.
uint32_t iterIndex = 0;
bool ignoreCmsgs = true;          // configuration messages suppressed

// The address value itself is the key, not a pointer to stored data. Insertion in readCword and
// lookup in cfg_find_register_at must both build the key here.
const void *addrKey(uint64_t address) {
  return reinterpret_cast<const void *>(static_cast<uintptr_t>(address));
}

void freeNames(Vector *names) {
  if (names) vec_destroy(names);  // the strings are interned
}

// Frees the values along with the setting, so a CfgValue or CfgSetting pointer held by a caller is
// dead after freeData. The vector and the table are tested because a setting without CVALUE
// records has neither.
void freeSetting(CfgSetting *s) {
  for (uint32_t i = 0; s->cs_values && i < vec_size(s->cs_values); ++i) {
    auto *v = static_cast<CfgValue *>(vec_elementAt(s->cs_values, i));
    freeNames(v->cv_names);
    free(v);
  }
  if (s->cs_values) vec_destroy(s->cs_values);
  if (s->cs_valuesTab) hash_destroy(s->cs_valuesTab);
  freeNames(s->cs_names);
  free(s);
}

void freeRegister(CfgRegister *r) {
  for (uint32_t i = 0; r->cr_settings && i < vec_size(r->cr_settings); ++i)
    freeSetting(static_cast<CfgSetting *>(vec_elementAt(r->cr_settings, i)));
  if (r->cr_settings) vec_destroy(r->cr_settings);
  if (r->cr_settingsTab) hash_destroy(r->cr_settingsTab);
  freeNames(r->cr_names);
  free(r);
}

void freeMessages() {
  for (uint32_t i = 0; messages && i < vec_size(messages); ++i) {
    auto *m = static_cast<CfgMessage *>(vec_elementAt(messages, i));
    vec_destroy(m->cm_settings);
    vec_destroy(m->cm_values);
    free(m);
  }
  if (messages) vec_destroy(messages);
  messages = nullptr;
}

// Leaves `ready`, `disabled` and `fileName` alone: the caller decides what state follows. Each
// global is nulled after its release, so a second call does nothing.
void freeData() {
  for (uint32_t i = 0; registers && i < vec_size(registers); ++i)
    freeRegister(static_cast<CfgRegister *>(vec_elementAt(registers, i)));
  if (registers) vec_destroy(registers);
  if (addressTab) hash_destroy(addressTab);
  if (nameTab) hash_destroy(nameTab);
  registers = nullptr;
  addressTab = nullptr;
  nameTab = nullptr;
  registerCount = 0;
  iterIndex = 0;
  // The messages point at the settings just freed, so they go with them.
  freeMessages();
}

// The trailing zero bits of a mask (a mask is never 0).
uint32_t shiftOf(const CfgSetting *s) {
  // A mask of 0x18 gives 3. The zero test is needed because __builtin_ctzll has no defined result
  // for 0.
  return s->cs_mask == 0 ? 0 : static_cast<uint32_t>(__builtin_ctzll(s->cs_mask));
}

// The first name in the record is the one shown in messages; the others are aliases that serve
// lookup only. Null when the record has no names.
const char *firstName(Vector *names) {
  return names && vec_size(names) ? static_cast<const char *>(vec_elementAt(names, 0)) : nullptr;
}

std::string hexText(uint64_t n) {
  // Room enough: "0x", at most 16 digits and the terminating NUL take 19 bytes.
  char buf[24];
  snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(n));
  return buf;
}

// ---- reading ----------------------------------------------------------------------

// The reader works on the file's text, read whole, and cuts it into views:
// no line, field or name is copied before it is interned.
using View = std::string_view;

uint32_t lineNumber = 0;

const char *fileText() { return fileName ? fileName : ""; }

// Callers return right after this, so the bad record is dropped and readText goes on with the next
// line.
void syntaxError() { msg_typedText("E", "Syntax error in \"%s\" line %u", fileText(), lineNumber); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

View trim(View s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  // For a text of blanks only, the first loop takes b up to e, and the result is an empty view.
  return s.substr(b, e - b);
}

// The value of a hexadecimal digit, -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The fields of a record after its keyword: at most `count` (four at most),
// the last one taking the rest of the line.  Returns how many there are.
constexpr size_t kMaxFields = 4;
size_t fieldsOf(View rest, size_t count, View *f) {
  // "1:2:3:a:b" with a count of 4 gives "1", "2", "3" and "a:b", so the last field may itself hold
  // colons. An empty rest still counts as one empty field; the record readers check n before they
  // touch the later fields.
  size_t n = 0;
  while (n + 1 < count) {
    size_t colon = rest.find(':');
    if (colon == View::npos) break;
    f[n++] = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
  }
  f[n++] = rest;
  return n;
}

// A hexadecimal field (an optional 0x accepted), surrounded by blanks at
// most; a value beyond 64 bits reads as the largest one.
bool hexField(View field, uint64_t *value) {
  View t = trim(field);
  if (t.empty() || hexDigit(t[0]) < 0) return false;
  // The prefix is skipped only when a hexadecimal digit follows it. A bare "0x" therefore starts
  // at index 0 and fails on the "x".
  size_t i = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && hexDigit(t[2]) >= 0 ? 2 : 0;
  uint64_t v = 0;
  bool over = false;
  for (; i < t.size(); ++i) {
    int d = hexDigit(t[i]);
    if (d < 0) return false;
    // Tested before the shift: if v is above UINT64_MAX >> 4, its top digit would be shifted out.
    // The loop still runs to the end, so a bad character after the overflow makes the field
    // invalid.
    if (v > (UINT64_MAX >> 4)) over = true;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  *value = over ? UINT64_MAX : v;
  return true;
}

// An empty view may carry a null data pointer, so it is interned through the literal instead.
const char *intern(View v) { return v.empty() ? cache_string("") : cache_view(v.data(), v.size()); }

// A comma-separated list of names, kept exactly; empty names are dropped.
Vector *namesOf(View text) {
  // "a,,b" gives "a" and "b", while "a, b" keeps the blank in " b". The vector is returned even
  // when it is empty, so the name vector of a record that was read is not null.
  Vector *v = vec_new();
  for (;;) {
    size_t comma = text.find(',');
    View name = text.substr(0, comma);
    if (!name.empty()) vec_add(v, intern(name));
    if (comma == View::npos) break;
    text.remove_prefix(comma + 1);
  }
  return v;
}

// Every alias leads to the same record, so a lookup by any of the names finds it.
void enterNames(HashTable *tab, Vector *names, void *record) {
  for (uint32_t i = 0; i < vec_size(names); ++i) hash_insert(tab, vec_elementAt(names, i), record);
}

// The records nest by order alone: a CSETTING belongs to the last CWORD accepted, a CVALUE to the
// last CSETTING. Both pointers matter only during readText, which clears them before and after.
CfgRegister *currentRegister = nullptr;
CfgSetting *currentSetting = nullptr;

void readCword(const View *f, size_t n) {
  uint64_t address, mask, def;
  // hexField runs only once n >= 3 is known, since the views beyond n were not filled. The names
  // are optional: "300:FF:1F" is a complete register.
  if (n < 3 || !hexField(f[0], &address) || !hexField(f[1], &mask) || !hexField(f[2], &def)) {
    syntaxError();
    return;
  }
  DB_CHECK_TEXT(address != UINT64_MAX, "reg->address != ULONG_MAX");
  DB_CHECK_TEXT(mask != UINT64_MAX, "reg->mask != ULONG_MAX");
  DB_CHECK_TEXT(def != UINT64_MAX, "reg->default != ULONG_MAX");
  auto *r = static_cast<CfgRegister *>(safe_calloc(sizeof(CfgRegister)));
  r->cr_address = address;
  r->cr_mask = mask;
  r->cr_default = def;
  // The current word starts as the default, so bits that no setting programs keep their default
  // value.
  r->cr_current = def;
  r->cr_state = CFG_REG_UNSET;
  r->cr_names = namesOf(n > 3 ? trim(f[3]) : View());
  vec_add(registers, r);
  hash_insert(addressTab, addrKey(address), r);
  if (vec_size(r->cr_names)) {
    // Created by the first register that has a name. If none has one, the table stays null, which
    // cfg_find_register tests for.
    if (nameTab == nullptr) nameTab = hash_new(23, hash_strHash, hash_strCompare);
    enterNames(nameTab, r->cr_names, r);
  }
  currentRegister = r;
  // Cleared so that a CVALUE placed before the new register's first CSETTING is a syntax error and
  // does not join a setting of the previous register.
  currentSetting = nullptr;
}

void readCsetting(const View *f, size_t n) {
  uint64_t mask;
  DB_CHECK_TEXT(currentRegister != nullptr, "reg != NULL");
  // A zero mask is refused because the shift between a setting's number and its bits in the word
  // is derived from the mask's lowest set bit.
  if (currentRegister == nullptr || n < 3 || !hexField(f[0], &mask) || mask == 0) {
    syntaxError();
    return;
  }
  DB_CHECK_TEXT(mask != UINT64_MAX, "setting->mask != ULONG_MAX");
  auto *s = static_cast<CfgSetting *>(safe_calloc(sizeof(CfgSetting)));
  s->cs_mask = mask;
  s->cs_names = namesOf(f[1]);
  s->cs_description = intern(trim(f[2]));
  s->cs_state = CFG_UNSET;
  s->cs_register = currentRegister;
  // Table and vector are made together by the first setting. A register without settings keeps
  // both null, and findSettingRead and cfg_num_settings rely on that.
  if (currentRegister->cr_settingsTab == nullptr) {
    currentRegister->cr_settingsTab = hash_new(31, hash_strHash, hash_strCompare);
    currentRegister->cr_settings = vec_new();
  }
  enterNames(currentRegister->cr_settingsTab, s->cs_names, s);
  vec_add(currentRegister->cr_settings, s);
  currentSetting = s;
}

void readCvalue(const View *f, size_t n) {
  uint64_t value;
  DB_CHECK_TEXT(currentSetting != nullptr, "setting != NULL");
  if (currentSetting == nullptr || n < 3 || !hexField(f[0], &value)) {
    syntaxError();
    return;
  }
  auto *v = static_cast<CfgValue *>(safe_calloc(sizeof(CfgValue)));
  // The value is kept as it stands in the register word, not shifted down. With mask 0x18, the
  // setting's number 2 is stored as 0x10, and the comparisons in cfg_find_value_num, holds and
  // cfg_set_register_value depend on this.
  v->cv_value = value;
  v->cv_names = namesOf(f[1]);
  v->cv_description = intern(trim(f[2]));
  v->cv_setting = currentSetting;
  if (currentSetting->cs_valuesTab == nullptr) {
    currentSetting->cs_valuesTab = hash_new(7, hash_strHash, hash_strCompare);
    currentSetting->cs_values = vec_new();
  }
  enterNames(currentSetting->cs_valuesTab, v->cv_names, v);
  vec_add(currentSetting->cs_values, v);
}

CfgSetting *findSettingRead(const char *name);

void readCmsg(const View *f, size_t n) {
  if (n < 2) {
    syntaxError();
    return;
  }
  // setting=value pairs, cut at ',' and '='.
  std::vector<std::string> names;
  {
    View text = f[0];
    for (;;) {
      // "A=B, C=D" becomes A, B, C, D: settings at even indexes, their values at the odd ones. The
      // two separators are treated alike, and empty pieces are dropped before the count is
      // checked.
      size_t cut = text.find_first_of(",=");
      View name = trim(text.substr(0, cut));
      if (!name.empty()) names.emplace_back(name);
      if (cut == View::npos) break;
      text.remove_prefix(cut + 1);
    }
  }
  DB_CHECK_TEXT(names.size() % 2 == 0, "(names % 2) == 0");
  if (names.size() % 2 != 0) {
    syntaxError();
    return;
  }
  auto *m = static_cast<CfgMessage *>(safe_calloc(sizeof(CfgMessage)));
  m->cm_settings = vec_new();
  m->cm_values = vec_new();
  // The loop continues after a failed pair, so each bad reference in the record gets its own
  // error.
  bool resolved = true;
  for (size_t i = 0; i < names.size(); i += 2) {
    // cfg_find_setting would not do here: it calls cfg_load, and `ready` is still false while the
    // file is being read, so the load would start again. It also means a CMSG must come after the
    // records it names.
    CfgSetting *s = findSettingRead(names[i].c_str());
    if (s == nullptr) {
      msg_typedText("E", "CMSG record (at %s:%u) references undefined CSETTING (%s)", fileText(), lineNumber,
                    names[i].c_str());
      resolved = false;
      continue;
    }
    CfgValue *v = cfg_find_value(s, names[i + 1].c_str());
    if (v == nullptr) {
      msg_typedText("E", "CMSG record (at %s:%u) references undefined CVALUE (%s)", fileText(), lineNumber,
                    names[i + 1].c_str());
      resolved = false;
      continue;
    }
    // Both vectors grow in step: entry k of cm_values is the value expected of entry k of
    // cm_settings.
    vec_add(m->cm_settings, s);
    vec_add(m->cm_values, v);
  }
  std::string number(trim(f[1]));
  unsigned long num = 0;
  // The digit test keeps out signs, which strtoul would accept. Text without a leading digit and
  // numbers beyond 32 bits end as 0, the mark for a record to discard.
  if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0]))) {
    errno = 0;
    num = std::strtoul(number.c_str(), nullptr, 10);
    if (errno == ERANGE || num > UINT32_MAX) num = 0;
  }
  m->cm_number = static_cast<uint32_t>(num);
  // A message with an unresolved pair is not kept: with fewer conditions, it would apply in cases
  // the record excludes.
  if (resolved && m->cm_number != 0) {
    vec_add(messages, m);
  } else {
    vec_destroy(m->cm_settings);
    vec_destroy(m->cm_values);
    free(m);
  }
}

// A setting by name over the registers read so far, without loading.
CfgSetting *findSettingRead(const char *name) {
  // Registers are searched in vector order, so if two of them have a setting of the same name, the
  // first one is found.
  for (uint32_t i = 0; registers && i < vec_size(registers); ++i) {
    auto *r = static_cast<CfgRegister *>(vec_elementAt(registers, i));
    if (r->cr_settingsTab == nullptr) continue;
    if (auto *s = static_cast<CfgSetting *>(hash_lookup(r->cr_settingsTab, name))) return s;
  }
  return nullptr;
}

void readLine(View line) {
  size_t b = 0;
  while (b < line.size() && isBlank(line[b])) ++b;
  // Only leading blanks go here. The newline is still at the end of the last field, which is why
  // the record readers trim that one.
  line.remove_prefix(b);
  if (line.empty() || line[0] == '#') return;
  size_t colon = line.find(':');
  if (colon == View::npos) {
    syntaxError();
    return;
  }
  View keyword = line.substr(0, colon), rest = line.substr(colon + 1);
  View f[kMaxFields];
  if (keyword == "CWORD")
    readCword(f, fieldsOf(rest, 4, f));
  else if (keyword == "CSETTING")
    readCsetting(f, fieldsOf(rest, 3, f));
  else if (keyword == "CVALUE")
    readCvalue(f, fieldsOf(rest, 3, f));
  else if (keyword == "CMSG")
    readCmsg(f, fieldsOf(rest, 2, f));
  else
    syntaxError();
}

// Reads the records of a whole file's text.  Lines are taken as a line
// reader with a 1024-byte buffer gives them: up to and with the newline, a
// longer line in pieces of at most 1023 characters, each piece a line of
// its own; a line's text ends at a zero byte in it.
void readText(const char *text, size_t size) {
  // The old records are released before new tables are made, so pointers handed out by earlier
  // lookups do not survive a read.
  freeData();
  registers = vec_new();
  addressTab = hash_new(23, hash_uintKey, hash_uintCompare);
  messages = vec_new();
  currentRegister = nullptr;
  currentSetting = nullptr;
  lineNumber = 0;
  constexpr size_t kPiece = 1023;
  for (size_t pos = 0; pos < size;) {
    const char *p = text + pos;
    // A line of 2000 characters with its newline is read as pieces of 1023 and 977. Each piece
    // raises lineNumber, so later line numbers in messages are ahead of an editor's count.
    size_t max = std::min(size - pos, kPiece);
    const void *nl = std::memchr(p, '\n', max);
    size_t n = nl != nullptr ? static_cast<size_t>(static_cast<const char *>(nl) - p) + 1 : max;
    pos += n;
    ++lineNumber;
    const void *zero = std::memchr(p, '\0', n);
    readLine(View(p, zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - p) : n));
  }
  // Set even when some records were bad: those that could be read are used, and the errors are not
  // reported again at each query.
  ready = true;
  registerCount = vec_size(registers);
  currentRegister = nullptr;
  currentSetting = nullptr;
}

}  // namespace

// ---- the data set ----------------------------------------------------------------

void cfg_read(FILE *file) {
  // Reads from an open stream, with no need for cfg_set_filename; without a name, errors show an
  // empty file name. The stream is left open for the caller.
  DB_CHECK_TEXT(file != nullptr, "fp != NULL");
  DB_CHECK_TEXT(!ready, "!cfg_ready");
  if (file == nullptr) return;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  readText(text.data(), text.size());
}

void cfg_set_filename(const char *name) {
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  // Frees all registers, settings, values and messages at once, along with what was programmed
  // into them. The new file is not opened until the first query that calls cfg_load.
  freeData();
  ready = false;
  fileName = cache_string(name);
}

void cfg_disable() { disabled = true; }
int cfg_is_available() { return disabled ? 0 : 1; }

void cfg_load() {
  if (ready || disabled) return;
  DB_CHECK_TEXT(fileName != nullptr, "cfg_filename != NULL");
  if (fileName == nullptr) return;
  int fd = ::open(fileName, O_RDONLY);
  if (fd < 0) {
    msg_fatal(141, "configuration registers data", fileName);
    // Only reached when the catalogue makes the message non-fatal: go on
    // without data rather than opening the file again at every query.
    freeData();
    registers = vec_new();
    ready = true;
    return;
  }
  std::string text;
  osdep_readAll(fd, text);  // a read error ends the text where it happened
  ::close(fd);
  readText(text.data(), text.size());
}

int cfg_is_ready() {
  cfg_load();
  return ready && !disabled ? 1 : 0;
}

uint32_t cfg_num_registers() {
  cfg_load();
  return ready && !disabled ? registerCount : 0;
}

void cfg_rewind() {
  cfg_load();
  iterIndex = 0;
}

CfgRegister *cfg_next_register() {
  DB_CHECK_TEXT(ready, "cfg_ready");
  // Does not load by itself, so a walk begins with cfg_rewind, which both loads the data and
  // resets the index. Null marks the end of the walk.
  if (!ready || disabled || registers == nullptr || iterIndex >= vec_size(registers)) return nullptr;
  return static_cast<CfgRegister *>(vec_elementAt(registers, iterIndex++));
}

void cfg_sort_registers() {
  if (registers == nullptr) return;
  std::vector<CfgRegister *> v;
  for (uint32_t i = 0; i < vec_size(registers); ++i)
    v.push_back(static_cast<CfgRegister *>(vec_elementAt(registers, i)));
  // Stable, so registers whose keys compare equal keep their order. The key is the low 32 bits of
  // the address.
  std::stable_sort(v.begin(), v.end(), [](const CfgRegister *a, const CfgRegister *b) {
    return static_cast<uint32_t>(a->cr_address) < static_cast<uint32_t>(b->cr_address);
  });
  // Only the order in the vector changes. The hash tables hold the same record pointers and need
  // no update.
  for (uint32_t i = 0; i < v.size(); ++i) vec_setAt(registers, v[i], i);
}

CfgRegister *cfg_find_register(const char *name) {
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  cfg_load();
  if (name == nullptr || disabled || nameTab == nullptr) return nullptr;
  return static_cast<CfgRegister *>(hash_lookup(nameTab, name));
}

CfgRegister *cfg_find_register_at(uint64_t address) {
  cfg_load();
  if (disabled || addressTab == nullptr) return nullptr;
  return static_cast<CfgRegister *>(hash_lookup(addressTab, addrKey(address)));
}

CfgSetting *cfg_find_setting(const char *name) {
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  cfg_load();
  if (name == nullptr || disabled) return nullptr;
  return findSettingRead(name);
}

uint32_t cfg_num_settings(const CfgRegister *reg) {
  return reg && reg->cr_settings ? vec_size(reg->cr_settings) : 0;
}

Vector *cfg_get_settings(const CfgRegister *reg) { return reg ? reg->cr_settings : nullptr; }

// Does not call cfg_load: a CfgSetting exists only once data has been read, and readCmsg uses this
// in the middle of a read.
CfgValue *cfg_find_value(const CfgSetting *setting, const char *name) {
  DB_CHECK_TEXT(setting != nullptr, "setting != NULL");
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  if (setting == nullptr || name == nullptr || setting->cs_valuesTab == nullptr) return nullptr;
  return static_cast<CfgValue *>(hash_lookup(setting->cs_valuesTab, name));
}

uint32_t cfg_num_values(const CfgSetting *setting) {
  return setting && setting->cs_values ? vec_size(setting->cs_values) : 0;
}

CfgValue *cfg_find_value_num(const CfgSetting *setting, uint64_t number) {
  if (setting == nullptr || setting->cs_values == nullptr) return nullptr;
  // The number is moved to the setting's position first, because cv_value is held there: with mask
  // 0x18, 2 is looked up as 0x10.
  uint64_t word = cfg_value_to_word(setting, number);
  for (uint32_t i = 0; i < vec_size(setting->cs_values); ++i) {
    auto *v = static_cast<CfgValue *>(vec_elementAt(setting->cs_values, i));
    if (v->cv_value == word) return v;
  }
  return nullptr;
}

// Shifts only; bits too high for the setting are not cut off, so callers mask the result or the
// number.
uint64_t cfg_value_to_word(const CfgSetting *setting, uint64_t number) { return number << shiftOf(setting); }
uint64_t cfg_word_to_value(const CfgSetting *setting, uint64_t number) { return number >> shiftOf(setting); }
// Takes a number already shifted down and keeps the bits the setting has room for: with mask 0x18
// the limit is 3, so 6 gives 2.
uint64_t cfg_extract_value(const CfgSetting *setting, uint64_t number) {
  return number & (setting->cs_mask >> shiftOf(setting));
}
uint64_t cfg_get_setting_value(const CfgSetting *setting) {
  // Reads the register's word and not the setting's own state, so an unset setting yields its part
  // of the default: 0xFF under mask 0x18 gives 3.
  return (setting->cs_register->cr_current & setting->cs_mask) >> shiftOf(setting);
}

int cfg_parse_number(const char *text, uint64_t *result) {
  DB_CHECK_TEXT(text != nullptr, "str != NULL");
  cfg_load();
  if (text == nullptr) return 0;
  const char *p = text;
  unsigned base = 10;
  // "0x1F" gives 31, "017" gives 15 and "0" takes the octal path to 0. Without a digit after the
  // "x", the prefix is not taken as hexadecimal.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  bool overflow = false;
  const char *start = p;
  for (;; ++p) {
    unsigned d;
    char c = *p;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      break;
    if (d >= base) break;
    // Equivalent to value * base + d > UINT64_MAX, but cannot wrap itself. Once value is
    // UINT64_MAX the test holds for each further digit, so the result stays there.
    if (value > (UINT64_MAX - d) / base) {
      overflow = true;
      value = UINT64_MAX;
    } else if (!overflow) {
      value = value * base + d;
    }
  }
  // Written on failure too: UINT64_MAX after an overflow, 0 if there was no digit. The return
  // value tells whether to use it.
  if (result) *result = value;
  return p > start && !overflow ? 1 : 0;
}

const char *cfg_get_register_name(const CfgRegister *reg) {
  DB_CHECK_TEXT(reg != nullptr, "reg != NULL");
  if (reg == nullptr) return nullptr;
  return reg->cr_sourceName ? reg->cr_sourceName : firstName(reg->cr_names);
}

const char *cfg_get_setting_name(const CfgSetting *setting) {
  DB_CHECK_TEXT(setting != nullptr, "setting != NULL");
  if (setting == nullptr) return nullptr;
  // cfg_set_setting records the name the setting was given by, so messages show that alias and not
  // the first name of the record.
  return setting->cs_sourceName ? setting->cs_sourceName : firstName(setting->cs_names);
}

const char *cfg_get_value_name(const CfgValue *value) {
  DB_CHECK_TEXT(value != nullptr, "value != NULL");
  if (value == nullptr) return nullptr;
  return value->cv_sourceName ? value->cv_sourceName : firstName(value->cv_names);
}

Vector *cfg_messages() {
  cfg_load();
  return messages;
}

// ---- programming ------------------------------------------------------------------

namespace {

const char *orEmpty(const char *s) { return s ? s : ""; }

// Whether the setting now holds the expected value of a message pair.
bool holds(const CfgSetting *t, const CfgValue *w) {
  if (t->cs_state == CFG_NAME) return t->cs_currentValue == w;
  // A setting given by number satisfies a pair too, if its bits match: literal 2 under mask 0x18
  // equals a value stored as 0x10.
  if (t->cs_state == CFG_LITERAL) return cfg_value_to_word(t, t->cs_currentNumber) == w->cv_value;
  return false;
}

void issueMessages() {
  // All messages are tested again after each accepted setting, because the last missing pair may
  // come from any register. A combination completed while messages were suppressed is thus
  // reported at the next accepted setting after they are enabled.
  for (uint32_t i = 0; messages && i < vec_size(messages); ++i) {
    auto *m = static_cast<CfgMessage *>(vec_elementAt(messages, i));
    if (m->cm_issued) continue;
    bool applies = true;
    for (uint32_t k = 0; applies && k < vec_size(m->cm_settings); ++k)
      applies = holds(static_cast<CfgSetting *>(vec_elementAt(m->cm_settings, k)),
                      static_cast<CfgValue *>(vec_elementAt(m->cm_values, k)));
    if (!applies) continue;
    // Each CMSG record is reported at most once per load of the data, however many settings are
    // programmed afterwards.
    m->cm_issued = 1;
    msg_once(m->cm_number);
  }
}

}  // namespace

void cfg_set_ignore_cmsgs(int flag) { ignoreCmsgs = flag != 0; }

// Every change of a setting comes through here. `what` is a CfgValue for CFG_NAME and a pointer to
// a uint64_t, shifted down, for CFG_LITERAL. The first value given stays: repeating it is
// accepted, while a different one gives message 1389 and returns 0.
int do_cmsgs(CfgSetting *s, uint32_t kind, const void *what) {
  DB_CHECK_TEXT(s != nullptr, "setting != NULL");
  DB_CHECK_TEXT(what != nullptr, "value != NULL");
  DB_CHECK_TEXT(kind == CFG_NAME || kind == CFG_LITERAL, "kind == CFG_NAME || kind == CFG_LITERAL");
  if (s == nullptr || what == nullptr || (kind != CFG_NAME && kind != CFG_LITERAL)) return 0;
  const CfgValue *v = kind == CFG_NAME ? static_cast<const CfgValue *>(what) : nullptr;
  const uint64_t n = kind == CFG_LITERAL ? *static_cast<const uint64_t *>(what) : 0;
  const char *name = orEmpty(cfg_get_setting_name(s));

  if (s->cs_state == CFG_UNSET) {
    uint64_t bits = v ? v->cv_value : cfg_value_to_word(s, n);
    CfgRegister *r = s->cs_register;
    // Replaces only the setting's bits: a word of 0xFF with mask 0x18 and bits 0x10 becomes 0xF7.
    // Masking `bits` keeps an oversized number out of the neighbouring settings.
    r->cr_current = (r->cr_current & ~s->cs_mask) | (bits & s->cs_mask);
    s->cs_state = kind;
    if (v)
      s->cs_currentValue = const_cast<CfgValue *>(v);
    else
      s->cs_currentNumber = n;
  } else if (s->cs_state == CFG_LITERAL) {
    std::string old = hexText(s->cs_currentNumber);
    // A name after a number counts as a conflict even if both mean the same bits; the two kinds
    // are not compared.
    if (v) {
      msg(1389, "setting", name, orEmpty(cfg_get_value_name(v)), old);
      return 0;
    }
    if (n != s->cs_currentNumber) {
      msg(1389, "setting", name, hexText(n), old);
      return 0;
    }
  } else {
    const char *old = orEmpty(cfg_get_value_name(s->cs_currentValue));
    if (!v) {
      msg(1389, "setting", name, hexText(n), old);
      return 0;
    }
    if (v != s->cs_currentValue) {
      msg(1389, "setting", name, orEmpty(cfg_get_value_name(v)), old);
      return 0;
    }
  }
  if (!ignoreCmsgs) issueMessages();
  return 1;
}

int cfg_set_setting_literal(CfgSetting *setting, uint64_t number) {
  DB_CHECK_TEXT(setting != nullptr, "setting != NULL");
  return do_cmsgs(setting, CFG_LITERAL, &number);
}

int cfg_set_value_name(CfgSetting *setting, const char *name) {
  DB_CHECK_TEXT(setting != nullptr, "setting != NULL");
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  CfgValue *v = setting && name ? cfg_find_value(setting, name) : nullptr;
  if (v == nullptr) return 0;
  do_cmsgs(setting, CFG_NAME, v);
  // Tells that the name exists for this setting, not that it was programmed: the result of
  // do_cmsgs is not passed on.
  return 1;
}

int cfg_set_register_value(CfgRegister *r, uint64_t x) {
  DB_CHECK_TEXT(r != nullptr, "reg != NULL");
  if (r == nullptr) return 0;
  const char *name = orEmpty(cfg_get_register_name(r));
  if (x & ~r->cr_mask) msg(1388, name, x, r->cr_mask);
  uint64_t w = x & r->cr_mask;
  // Only a register without settings is checked for a conflict as a whole word. Otherwise do_cmsgs
  // makes the check setting by setting.
  if (r->cr_state == CFG_REG_PROGRAMMED && w != r->cr_current && cfg_num_settings(r) == 0) {
    msg(1389, "register", name, hexText(w), hexText(r->cr_current));
    return 0;
  }
  r->cr_current = w;
  r->cr_state = CFG_REG_PROGRAMMED;
  for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
    auto *s = static_cast<CfgSetting *>(vec_elementAt(r->cr_settings, i));
    uint64_t f = w & s->cs_mask;
    CfgValue *match = nullptr;
    for (uint32_t k = 0; k < cfg_num_values(s) && match == nullptr; ++k) {
      auto *v = static_cast<CfgValue *>(vec_elementAt(s->cs_values, k));
      if (v->cv_value == f) match = v;
    }
    if (match) {
      do_cmsgs(s, CFG_NAME, match);
    } else if (f != (r->cr_default & s->cs_mask)) {
      msg(1386, orEmpty(cfg_get_setting_name(s)), name);
      // Shifted down because do_cmsgs expects the setting's own number and shifts it up again.
      uint64_t n = cfg_word_to_value(s, f);
      do_cmsgs(s, CFG_LITERAL, &n);
    }
  }
  return 1;
}

int cfg_set_register(CfgRegister *reg, const char *text) {
  DB_CHECK_TEXT(reg != nullptr, "reg != NULL");
  DB_CHECK_TEXT(text != nullptr, "value != NULL");
  if (reg == nullptr || text == nullptr) return 0;
  uint64_t n;
  if (cfg_parse_number(text, &n)) {
    cfg_set_register_value(reg, n);
    return 1;
  }
  msg_once(1363, orEmpty(cfg_get_register_name(reg)), text);
  return 0;
}

CfgSetting *cfg_set_setting(const char *a, const char *b) {
  DB_CHECK_TEXT(a != nullptr, "name != NULL");
  DB_CHECK_TEXT(b != nullptr, "value != NULL");
  if (a == nullptr || b == nullptr) return nullptr;
  CfgSetting *s = cfg_find_setting(a);
  if (s == nullptr) {
    msg_once(1363, a, b);
    return nullptr;
  }
  s->cs_sourceName = cache_string(a);
  // Names are tried before numbers, so a value whose name consists of digits is found by that
  // name.
  if (CfgValue *v = cfg_find_value(s, b)) {
    v->cv_sourceName = cache_string(b);
    do_cmsgs(s, CFG_NAME, v);
    return s;
  }
  uint64_t n;
  if (cfg_parse_number(b, &n)) {
    // The largest number the setting can hold: mask 0x18 gives 3, so 6 is reported with message
    // 1388 and cut to 2. If the mask has gaps, they are cut out too.
    uint64_t width = s->cs_mask >> shiftOf(s);
    if (n != (n & width)) {
      msg(1388, a, n, width);
      n &= width;
    }
    // A number that has a named value is programmed as that name, so giving the setting by number
    // and then by name is no conflict.
    if (CfgValue *v = cfg_find_value_num(s, n)) {
      do_cmsgs(s, CFG_NAME, v);
    } else {
      do_cmsgs(s, CFG_LITERAL, &n);
      msg(1386, a, orEmpty(cfg_get_register_name(s->cs_register)));
    }
    return s;
  }
  msg_once(1363, a, b);
  return nullptr;
}

// ---- #pragma config -------------------------------------------------------------

// pragma-config := ( name "=" value )*   (each token cut at every '=' first)
void cfg_parse_pragma(Vector *tokens, CfgPragmaCallback callback) {
  DB_CHECK_TEXT(tokens != nullptr, "tokens != NULL");
  DB_CHECK_TEXT(callback != nullptr, "callback != NULL");
  if (tokens == nullptr || callback == nullptr) return;
  // lex_pragma_config: "=" becomes a token of its own; empty pieces go.
  std::vector<std::string> toks;
  for (uint32_t i = 0; i < vec_size(tokens); ++i) {
    const char *t = static_cast<const char *>(vec_elementAt(tokens, i));
    if (t == nullptr) continue;
    // The token "A=B" gives "A", "=", "B", the same as three separate tokens. No empty piece is
    // stored, so t[0] below is a real character.
    std::string piece;
    for (const char *p = t; *p; ++p) {
      if (*p == '=') {
        if (!piece.empty()) toks.push_back(piece);
        piece.clear();
        toks.emplace_back("=");
      } else {
        piece += *p;
      }
    }
    if (!piece.empty()) toks.push_back(piece);
  }
  // A misplaced token gives message 1361 and leaves the state as it is, so the parser skips it and
  // waits for the one it needs: "A B = C" reports B and still calls back with A and C.
  enum { EXPECT_NAME, EXPECT_EQUALS, EXPECT_VALUE } state = EXPECT_NAME;
  std::string name;
  for (const std::string &t : toks) {
    bool equals = t[0] == '=';
    switch (state) {
      case EXPECT_NAME:
        if (equals) {
          msg(1361);
        } else {
          name = t;
          state = EXPECT_EQUALS;
        }
        break;
      case EXPECT_EQUALS:
        if (equals)
          state = EXPECT_VALUE;
        else
          msg(1361);
        break;
      case EXPECT_VALUE:
        if (equals) {
          msg(1361);
        } else {
          callback(name.c_str(), t.c_str());
          state = EXPECT_NAME;
        }
        break;
    }
  }
  // The tokens ended after a name or after its "=", so the last entry is incomplete and no
  // callback was made for it.
  if (state != EXPECT_NAME) msg(1361);
}
