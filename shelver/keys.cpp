// The librarian's keys.
//
// The library is read whole; a rewriting key (r, d, o) builds the new
// directory and bodies, checks that pass 1 counted no errors, and writes the
// new library to a temporary file beside the old one, which is renamed over
// it only when complete, so a run that fails leaves the library as it was.
#include "shelver/keys.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/alert.h"
#include "common/fileutils.h"
#include "shelver/io.h"
#include "shelver/obj.h"

namespace {

const char *baseName(const std::string &p) {
  size_t s = p.rfind('/');
  return p.c_str() + (s == std::string::npos ? 0 : s + 1);
}

// The command-line name an entry is compared with.
std::string compareName(const LibRun &run, const ModuleName &m) {
  return run.lastComponent ? std::string(baseName(m.name)) : m.name;
}

std::string lowered(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The position of the module name that names an entry, compared without
// regard to ASCII case; of equal names the last one given matches.  -1 when
// none does.  Sets that name's found flag.
long findModule(LibRun &run, const std::string &entry) {
  if (!run.indexed) {
    for (size_t i = 0; i < run.modules.size(); i++)
      run.moduleIndex[lowered(compareName(run, run.modules[i]))] = i;
    run.indexed = true;
  }
  auto it = run.moduleIndex.find(lowered(entry));
  if (it == run.moduleIndex.end()) return -1;
  run.modules[it->second].found = true;
  return static_cast<long>(it->second);
}

// The body of an existing entry; the library must hold every body.
std::span<const uint8_t> body(const LibRun &run, const LibraryDirectoryEntry &e) {
  return std::span<const uint8_t>(run.file).subspan(e.bodyOffset, e.length);
}

void needBodies(const LibRun &run) {
  if (run.image.bodiesEnd > run.file.size()) lib_badFormat(run.libName, "unexpected end of file");
}

// The new library being assembled: directory and bodies apart, joined when
// written.
struct NewLibrary {
  std::vector<uint8_t> dir;
  std::vector<uint8_t> bodies;
  uint64_t count = 0;

  void copyEntry(const LibRun &run, const LibraryDirectoryEntry &e) {
    const uint8_t *p = run.file.data() + e.entryOffset;
    dir.insert(dir.end(), p, p + e.entrySize);
    std::span<const uint8_t> b = body(run, e);
    bodies.insert(bodies.end(), b.begin(), b.end());
    count++;
  }

  void addModule(const LibRun &run, const std::string &name, const ModuleFile &m) {
    if (!lib_entryFits(name, m.scan.symbols))
      lib_fail(LIB_BAD, "Too many symbols in %s", m.path.c_str());
    lib_appendEntry(dir, name, m.scan.length, run.stamp, m.scan.symbols);
    size_t at = bodies.size();
    bodies.insert(bodies.end(), m.bytes.begin(), m.bytes.begin() + m.scan.length);
    if (run.intermediateKind && !m.isObjectFile) {
      LibScrambler s;
      s.apply(bodies.data() + at, m.scan.length);
    }
    count++;
  }

  void write(const LibRun &run) {
    if (lib_errorCount()) msg_exit(LIB_PASS1_ERRORS);
    if (dir.size() > LIB_MAX_FIELD || count > LIB_MAX_FIELD)
      lib_fail(LIB_BAD, "Library directory too large: %s", run.libName.c_str());
    LibOutput out;
    if (!out.open(run.libName, "temp")) lib_fail(LIB_CANT_OPEN, "Can't open %s", "temp");
    uint8_t head[LIB_HEADER_SIZE];
    lib_putHeader(head, static_cast<uint16_t>(dir.size()), static_cast<uint16_t>(count));
    out.write(head, sizeof head);
    out.write(dir);
    out.write(bodies);
    out.commit();
  }
};

void reportNotFound(const LibRun &run) {
  for (const ModuleName &m : run.modules)
    if (!m.found) lib_error("no such module: %s", m.name.c_str());
}

// Whether an entry is listed or extracted: named, or no names given.
bool selected(LibRun &run, const LibraryDirectoryEntry &e, long &which) {
  which = -1;
  if (run.modules.empty()) return true;
  which = findModule(run, e.name);
  return which >= 0;
}

void printStamp(uint32_t stamp, uint32_t &last) {
  if (stamp == 0 || stamp == last) return;
  last = stamp;
  time_t t = static_cast<int32_t>(stamp);
  const char *text = std::ctime(&t);
  std::fputs(text ? text : "\n", stdout);
}

}  // namespace

namespace {

// Holds an exclusive lock on the library's directory until the program
// ends, so that rewriting keys started at the same time on one library run
// one after the other and none loses another's modules.  The directory is
// locked, not the library: the library is replaced by a rename (a lock on
// the old file would not stop a reader of the new one) and may not exist
// yet.  Nothing is locked where the directory cannot be opened.
void lockForRewrite(const std::string &libName) {
  std::string path = libName;
  if (char *real = realpath(libName.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // The descriptor stays open (and the lock held) until exit.
}

}  // namespace

void lib_open(LibRun &run, char key) {
  if (key == 'r' || key == 'd' || key == 'o') lockForRewrite(run.libName);
  run.stamp = static_cast<uint32_t>(time(nullptr));
  if (!lib_readFile(run.libName, run.file)) {
    if (key != 'r' || errno != ENOENT) lib_fail(LIB_CANT_OPEN, "Can't open %s", run.libName.c_str());
    if (!lib_endsWithNoCase(run.libName, ".lib") && !lib_endsWithNoCase(run.libName, ".lpp") &&
        !lib_endsWithNoCase(run.libName, ".a"))
      lib_warning("library file names should have .lib, .lpp or .a extension: %s",
                  run.libName.c_str());
    run.exists = false;
  } else {
    run.exists = true;
    switch (lib_readDirectory(run.file, run.image)) {
      case LibRead::ShortHeader: lib_badFormat(run.libName, "unexpected end of file");
      case LibRead::ShortDirectory: msg_fatal(300);
      case LibRead::Ok: break;
    }
  }
  if (lib_endsWithNoCase(run.libName, ".lpp"))
    run.intermediateKind = true;
  else if (lib_endsWithNoCase(run.libName, ".a"))
    run.intermediateKind =
        run.syntanInputs || (run.exists && fileid_is_library(run.libName.c_str()) == 2);
}

void key_replace(LibRun &run) {
  needBodies(run);
  LibIdentState ident;
  std::vector<ModuleFile> files(run.modules.size());
  auto module = [&](size_t i) -> const ModuleFile & {
    // A name matched by several entries is read for each of them, so its
    // symbols are checked (and reported) as the directory is written.
    obj_readModule(run.modules[i].name, ident, files[i]);
    return files[i];
  };
  NewLibrary nl;
  for (const LibraryDirectoryEntry &e : run.image.entries) {
    long i = findModule(run, e.name);
    if (i < 0) {
      nl.copyEntry(run, e);
      continue;
    }
    const ModuleFile &m = module(static_cast<size_t>(i));
    std::string name = run.lastComponent ? std::string(baseName(m.path)) : e.name;
    nl.addModule(run, name, m);
  }
  for (size_t i = 0; i < run.modules.size(); i++) {
    if (run.modules[i].found) continue;
    const ModuleFile &m = module(i);
    nl.addModule(run, compareName(run, run.modules[i]), m);
  }
  nl.write(run);
}

void key_delete(LibRun &run) {
  needBodies(run);
  NewLibrary nl;
  for (const LibraryDirectoryEntry &e : run.image.entries)
    if (findModule(run, e.name) < 0) nl.copyEntry(run, e);
  reportNotFound(run);
  nl.write(run);
}

void key_reorder(LibRun &run) {
  needBodies(run);
  // Walk i copies the entries named by the i-th name; the last walk the
  // entries no name matches, in library order.
  std::vector<std::vector<size_t>> walks(run.modules.size() + 1);
  for (size_t k = 0; k < run.image.entries.size(); k++) {
    long i = findModule(run, run.image.entries[k].name);
    walks[i < 0 ? run.modules.size() : static_cast<size_t>(i)].push_back(k);
  }
  NewLibrary nl;
  for (const std::vector<size_t> &w : walks)
    for (size_t k : w) nl.copyEntry(run, run.image.entries[k]);
  nl.write(run);
}

void key_extract(LibRun &run) {
  needBodies(run);
  for (const LibraryDirectoryEntry &e : run.image.entries) {
    long which;
    if (!selected(run, e, which)) continue;
    // A module is written under its base name only: into the directory of
    // the name the user gave for it, or the current directory.  A name
    // stored in the library never chooses where a file goes.
    std::string base = baseName(e.name);
    if (base.empty() || base == "." || base == "..")
      lib_fail(LIB_CANT_OPEN, "Can't open %s", e.name.c_str());
    std::string dir;
    if (which >= 0) {
      const std::string &given = run.modules[which].name;
      size_t s = given.rfind('/');
      if (s != std::string::npos) dir = given.substr(0, s + 1);
    }
    if (!dir.empty() && !lib_makeDirs(dir)) lib_fail(LIB_CANT_OPEN, "Can't open %s", dir.c_str());
    std::string path = dir + base;
    // A member named like the library (or a link to it) would replace the
    // library being read.
    struct stat lib, target;
    if (stat(run.libName.c_str(), &lib) == 0 && stat(path.c_str(), &target) == 0 &&
        lib.st_dev == target.st_dev && lib.st_ino == target.st_ino)
      msg_fatal(2081, path, run.libName);
    std::span<const uint8_t> b = body(run, e);
    std::vector<uint8_t> data(b.begin(), b.end());
    bool asStored = lib_endsWithNoCase(e.name, ".obj") || lib_endsWithNoCase(e.name, ".o");
    if (!asStored && run.unscramble && run.intermediateKind) {
      LibScrambler s;
      s.apply(data);
    }
    LibOutput out;
    if (!out.open(path, "output")) lib_fail(LIB_CANT_OPEN, "Can't open %s", path.c_str());
    out.write(data);
    out.commit();
  }
  reportNotFound(run);
}

void key_modules(LibRun &run) {
  uint32_t last = 0;
  for (const LibraryDirectoryEntry &e : run.image.entries) {
    long which;
    if (!selected(run, e, which)) continue;
    if (!run.hasSubkeys) {
      printStamp(e.stamp, last);
      std::printf("%*s%s\n", 16, "", e.name.c_str());
      continue;
    }
    const LibSymbol *match = nullptr;
    for (const LibSymbol &s : e.symbols) {
      bool kind = s.type == LIBSYM_DEFINED ? run.subDefined : run.subUndefined;
      if (kind && (s.name == run.symbol || (s.name[0] == '_' && s.name.substr(1) == run.symbol)))
        match = &s;
    }
    if (!match) continue;
    printStamp(e.stamp, last);
    std::printf("%*s%s\n", 16, "", e.name.c_str());
    std::printf("%*s %c\n", 16, "", lib_symbolLetter(match->type));
  }
}

void key_symbols(LibRun &run) {
  const int perLine = run.width >= 68 ? (run.width - 32) / 36 : 1;
  for (const LibraryDirectoryEntry &e : run.image.entries) {
    long which;
    if (!selected(run, e, which)) continue;
    std::printf("%s\n%16s", e.name.c_str(), "");
    size_t n = e.symbols.size();
    for (size_t j = 0; j < n; j++) {
      std::printf("%c %s", lib_symbolLetter(e.symbols[j].type), e.symbols[j].name.c_str());
      if ((j + 1) % perLine == 0) {
        std::fputs("\n", stdout);
        if (j + 1 < n) std::printf("%16s", "");
      } else {
        std::fputs("  ", stdout);
      }
    }
    if (n % perLine != 0) std::fputs("\n", stdout);
  }
  reportNotFound(run);
}
