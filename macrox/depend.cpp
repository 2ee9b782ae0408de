// Include search, the table of included files, the -H and -V listings and
// the dependency lists (-Llist, -Lgcc) written from that table at exit.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "c/common/cmode.h"
#include "common/hash.h"
#include "common/stringcache.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

// h = h*4 + byte over the path up to a final ".h".
uint32_t include_hash(const void *key) {
  const char *s = static_cast<const char *>(key);
  size_t n = std::strlen(s);
  // Only the hash ignores the ending. include_compare looks at the whole path, so "a" and "a.h"
  // share a hash value but remain two entries.
  if (n >= 2 && s[n - 2] == '.' && s[n - 1] == 'h') n -= 2;
  uint32_t h = 0;
  // For "ab.h" this gives 97 * 4 + 98 = 486. The cast through signed char makes bytes above 127
  // negative on every platform, whatever the sign of plain char.
  for (size_t i = 0; i < n; ++i) h = h * 4 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(s[i])));
  return h;
}

int include_compare(const void *a, const void *b) {
  return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

// Only regular files are included: a directory or a device (which may never
// end) does not count as found.
FILE *open_regular(const std::string &path) {
  FILE *fp = std::fopen(path.c_str(), "r");
  if (!fp) return nullptr;
  struct stat st{};
  // The check is made on the open stream, so it concerns the very file that will be read. errno is
  // set after fclose, which may change it.
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(fp);
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENOENT;
    return nullptr;
  }
  return fp;
}

bool try_path(Macrox &m, const std::string &path) {
  // When dependencies are listed, a file already in the table counts as found without being opened
  // again. So true does not always mean that a new source was pushed.
  if (m.depMode != DEP_NONE && hash_lookup(m.includeTable, path.c_str())) return true;
  FILE *fp = open_regular(path);
  std::string opened = path;
  bool exact = fp != nullptr;
  if (!fp) {
    std::string lower = path;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The second try is made with the whole path in lower case, directories included. Without
    // capitals it would be the same path again, so the search ends here.
    if (lower == path) return false;
    fp = open_regular(lower);
    if (!fp) return false;
    pmsg(m, 164, path);
    opened = lower;
  }
  if (m.listIncludes) {
    if (!m.listedTable) m.listedTable = hash_new(128, hash_strHash, hash_strCompare);
    const char *key = cache_string(opened.c_str());
    if (hash_insert(m.listedTable, key, key)) std::fprintf(stderr, "%s\n", opened.c_str());
  }
  if (!exact) pmsg(m, 165, path);
  if (m.includeDepth >= MAX_INCLUDE_DEPTH) {
    std::fclose(fp);
    pfatal(m, 2100, MAX_INCLUDE_DEPTH);
  }
  // The table keeps the pointer until write_one reads it at exit, long after the local string is
  // gone; hence the copy from cache_string.
  const char *key = cache_string(opened.c_str());
  hash_insert(m.includeTable, key, key);
  ++m.includeDepth;
  charge_work(m, 64);
  push_file(m, fp, opened);
  return true;
}

// A path as the dependency lists write it: blanks escaped, backslashes as "/".
std::string dep_path(const char *p) {
  std::string r;
  for (; *p; ++p) {
    if (*p == ' ') r += "\\ ";
    else if (*p == '\\') r += '/';
    else r += *p;
  }
  return r;
}

struct DepWriter {
  Macrox &m;
  FILE *fp;
};

int write_one(void *ctx, const void *key, void *) {
  DepWriter &w = *static_cast<DepWriter *>(ctx);
  Macrox &m = w.m;
  const char *path = static_cast<const char *>(key);
  // Counted before the filter, so depCount includes the files that the next line leaves out of the
  // list.
  ++m.depCount;
  if (m.depNoSys && !m.instDir.empty() && std::strncmp(path, m.instDir.c_str(), m.instDir.size()) == 0) return 0;
  std::string text;
  if (m.depMode == DEP_LIST) {
    text = " " + dep_path(path) + "\n";
  } else {
    // The head is written once, before the first path that passes the filter, and only if both
    // names have a dot. Target x.d and source src/x.c give " x.d  x.o:  x.c", or x.syntan in the
    // CM_JRN and CM_ZOT modes; a source not ending in .c gives x.obj.
    if (!m.depHeadWritten) {
      m.depHeadWritten = true;
      const std::string &t = m.depTarget;
      const std::string &src = m.mainName;
      size_t tdot = t.rfind('.'), sdot = src.rfind('.');
      if (tdot != std::string::npos && sdot != std::string::npos) {
        std::string ext = src.substr(sdot + 1);
        const char *obj = ext != "c" ? "obj" : (get_cmode() & (CM_JRN | CM_ZOT)) ? "syntan" : "o";
        size_t slash = src.rfind('/');
        std::string base = src.substr(slash == std::string::npos ? 0 : slash + 1);
        text = " " + t + "  " + t.substr(0, tdot) + "." + obj + ": " + " " + base;
      }
    }
    text += " " + dep_path(path);
  }
  std::fwrite(text.data(), 1, text.size(), w.fp);
  return 0;
}

}  // namespace

void include_table_init(Macrox &m) { m.includeTable = hash_new(237, include_hash, include_compare); }

bool include_search(Macrox &m, const std::string &name, bool quoted) {
  if (name.empty()) return false;
  if (quoted) {
    const InputSource *f = innermost_file(m);
    size_t slash = f ? f->name.rfind('/') : std::string::npos;
    // A relative name is tried beside the including file: "b.h" from src/a.c becomes src/b.h. An
    // absolute name, or an including file without a directory, leaves the name as it stands. If
    // that fails, the directory list follows, as for the <...> form.
    if (name[0] != '/' && slash != std::string::npos) {
      if (try_path(m, f->name.substr(0, slash + 1) + name)) return true;
    } else if (try_path(m, name)) {
      return true;
    }
  }
  for (const std::string &dir : m.includeDirs) {
    std::string path;
    if (name[0] == '/') path = name;
    else path = dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
    if (path.size() >= 32767) pfatal(m, 146);
    if (try_path(m, path)) return true;
  }
  return false;
}

void print_search_list(Macrox &m) {
  std::fputs("#include \"...\" search starts here:\n", stderr);
  std::fputs("#include <...> search starts here:\n", stderr);
  for (const std::string &d : m.includeDirs) std::fprintf(stderr, "%s\n", d.c_str());
  std::fputs("End of search list.\n", stderr);
}

void write_dependencies(Macrox &m) {
  // Without an output file or a table there is nothing to write, so the call is harmless at exit
  // even if no input was opened.
  if (m.depMode == DEP_NONE || !m.includeTable || !m.outFp) return;
  DepWriter w{m, m.outFp};
  hash_forEach(m.includeTable, &w, write_one);
}

}  // namespace macrox
