// Input and output of the linker.
//
// Input: each input is read whole into memory once and kept for the later
// passes; its records are checked and handed to the dispatch table;
// libraries are read through their directory, and in pass 0 only the
// modules that define a symbol still wanted are selected (the library is
// walked again until a walk selects nothing).  Output: the absolute object (or the raw binary image) is
// written to a temporary file beside its final name and renamed when the
// link succeeded; small records are grouped in the record buffer, and the
// relocated code of a TEXT record is written by text_write in pieces around
// the RELOC records that the output keeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "objfmt/records.h"
#include "common/outfile.h"
#include "objfmt/library.h"

namespace binder {



// The whole file: a regular file is read into a buffer one byte larger
// than its size, so one read that comes back short of the buffer has read
// it to its end (a regular file is read short only at its end); anything
// else is read until a read finds the end.
bool io_readFile(const std::string &name, std::vector<uint8_t> &out, FileId *id) {
  out.clear();
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  size_t cap = 65536;
  bool regular = false;
  if (::fstat(fd, &st) == 0) {
    regular = S_ISREG(st.st_mode);
    if (regular) cap = static_cast<size_t>(st.st_size) + 1;
    if (id) *id = FileId{true, regular, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == cap) cap *= 2;  // grew since, or not a regular file
    if (out.size() < cap) out.resize(cap);
    ssize_t n = ::read(fd, out.data() + got, cap - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (regular && got < cap) break;
  }
  ::close(fd);
  out.resize(ok ? got : 0);
  return ok;
}

void io_readInputs(Link &lk) {
  for (Input &in : lk.inputs) {
    if (in.memory) continue;
    in.readOk = io_readFile(in.name, in.image, &in.id);
    in.readErrno = in.readOk ? 0 : errno;
    in.read = true;
  }
}

void io_identPass0(Link &lk, std::span<const uint8_t> body) {
  ObjIdent id;
  bool ok = obj_parseIdent(body, id);
  if (!ok) {
    // A body too short for its fixed part or a name without its end: the
    // orders that are there are compared, the version stays 0.0.
    for (size_t i = 0; i < 6 && i < body.size(); i++) id.rawOrder[i] = body[i];
  }
  if (lk.identSeen) {
    for (int i = 0; i < 6; i++)
      if (id.rawOrder[i] != lk.identBytes[i]) msg(503);
  } else {
    lk.identSeen = true;
    std::memcpy(lk.identBytes, id.rawOrder, 6);
    if (ok) lk.byteOrder = id.order;
    if (!lk.opt.binaryOutput) out_write(lk, REC_IDENT, body);
    map_ident(lk, id.major, id.minor, id.machine.substr(0, 79));
  }
  lk.verMajor = id.major;
  lk.verMinor = id.minor;
  if (lk.pos.module) {
    lk.pos.module->verMajor = id.major;
    lk.pos.module->verMinor = id.minor;
  }
  if (lk.identSeen && (id.major > 3 || (id.major == 3 && id.minor >= 12))) msg(504, 3, 11);
  lk.machine = id.machine.substr(0, 79);
}

// The record loop of one object file or library module.
static void recordLoop(Link &lk, std::span<const uint8_t> image, bool symfile) {
  lk.pos.skip = false;
  memo_begin(lk, lk.pos.module, image);
  if (!symfile) module_begin(lk);
  ObjReader reader(image, OBJ_MAX_BODY);
  for (;;) {
    ObjRecord rec;
    ObjRead r = reader.next(rec);
    if (r == ObjRead::Eof || r == ObjRead::ShortHeader) {
      msg(505);
      break;
    }
    lk.pos.record++;
    if (r == ObjRead::BadType) msg_fatal(380, static_cast<int>(rec.type));
    if (r == ObjRead::TooLong) {
      msg(506, 3, static_cast<int>(rec.length));
      break;
    }
    if (r == ObjRead::ShortBody) {
      msg(1044);
      break;
    }
    if (rec.type == REC_END) {
      dispatch(lk, REC_END, rec.body);
      if (lk.pos.pass == 0 && lk.pos.module && !lk.pos.skip) lk.pos.module->allRead0 = true;
      break;
    }
    if (lk.pos.skip) continue;
    if (symfile && (rec.type == REC_TEXT || rec.type == REC_RELOC || rec.type == REC_XPSECT))
      continue;
    dispatch(lk, rec.type, rec.body);
  }
  memo_end(lk);
  lk.pos.record = 0;
}

void io_readObject(Link &lk, std::span<const uint8_t> image, bool symfile) {
  Input &in = lk.inputs[lk.pos.input];
  if (!in.object) {
    in.object = pool_module(lk);
    in.object->name = in.name;
    in.object->file = static_cast<uint16_t>(lk.pos.input);
  }
  lk.pos.module = in.object;
  recordLoop(lk, image, symfile);
  lk.pos.module = nullptr;
}

namespace {

bool bitSet(const Input &in, size_t i) { return in.selected[i / 32] & (1u << (i % 32)); }
void setBit(Input &in, size_t i) { in.selected[i / 32] |= 1u << (i % 32); }
void clearBit(Input &in, size_t i) { in.selected[i / 32] &= ~(1u << (i % 32)); }

// One walk of the directory selecting modules; true when one was selected.
bool selectionWalk(Link &lk, Input &in, const LibraryImage &lib) {
  bool any = false;
  for (size_t i = 0; i < lib.entries.size(); i++) {
    const LibraryDirectoryEntry &e = lib.entries[i];
    if (bitSet(in, i)) continue;
    bool wanted = false;
    for (const LibSymbol &s : e.symbols) {
      if (s.type != LIBSYM_DEFINED) continue;
      LinkSymbol *sym = sym_lookupGlobal(lk, s.name.substr(0, 99), 0);
      if (sym && sym->type() == SYM_EXTERN && !sym->libmark) {
        sym->libmark = true;
        wanted = true;
        break;
      }
    }
    if (!wanted) continue;
    setBit(in, i);
    any = true;
    if (in.modules.empty()) in.modules.assign(lib.entries.size(), nullptr);
    Module *m = pool_module(lk);
    m->name = e.name;
    m->file = static_cast<uint16_t>(lk.pos.input);
    m->index = static_cast<uint16_t>(i);
    in.modules[i] = m;
    for (const LibSymbol &s : e.symbols) {
      LinkSymbol *sym = sym_enter(lk, s.name, SF_GLOBAL);
      if (s.type == LIBSYM_DEFINED) sym->libmark = true;
    }
  }
  return any;
}

void loadWalk(Link &lk, Input &in, const LibraryImage &lib, std::span<const uint8_t> image) {
  for (size_t i = 0; i < lib.entries.size(); i++) {
    const LibraryDirectoryEntry &e = lib.entries[i];
    lk.pos.file = e.name;
    if (lib_isSyntanName(e.name)) clearBit(in, i);
    lk.pos.moduleIndex = static_cast<int>(i);
    if (bitSet(in, i)) {
      uint64_t end = e.bodyOffset + e.length;
      if (e.bodyOffset > image.size()) {
        msg(507);
        lk.pos.file.clear();
        return;
      }
      size_t len = end > image.size() ? image.size() - e.bodyOffset : e.length;
      lk.pos.module = in.modules[i];
      recordLoop(lk, image.subspan(e.bodyOffset, len), false);
      lk.pos.module = nullptr;
    }
    lk.pos.file.clear();
  }
  lk.pos.moduleIndex = -1;
}

}  // namespace

void io_readLibrary(Link &lk, std::span<const uint8_t> image) {
  Input &in = lk.inputs[lk.pos.input];
  lk.pos.library = in.name;
  lk.pos.file.clear();
  LibraryImage lib;
  if (lib_readDirectory(image, lib) != LibRead::Ok) {
    msg(507);
    lk.pos.library.clear();
    return;
  }
  if (lk.pos.pass == 0) {
    in.selected.assign((lib.entries.size() + 31) / 32, 0);
    unsigned walks = 0;
    while (true) {
      walks++;
      if (!selectionWalk(lk, in, lib)) break;
    }
    if (walks - 1 >= 10) msg(522, in.name);
  }
  if (in.selected.size() < (lib.entries.size() + 31) / 32) in.selected.resize((lib.entries.size() + 31) / 32, 0);
  loadWalk(lk, in, lib, image);
  lk.pos.library.clear();
}

// ---- output ------------------------------------------------------------------
// The output object: its file, and the record being collected.
struct OutputState {
  OutputFile file;
  FILE *fp = nullptr;  // file.fp while the output is open
  bool stopped = false;
  uint8_t recBuf[OBJ_BUFFER_SIZE];
  uint8_t recType = 0;
  size_t recLen = 0;
  // The stream's buffer, made when the output is opened: a link's early
  // records do not start on a page of their own beyond it.
  static constexpr size_t kStdioBuf = 28672;
  std::unique_ptr<char[]> stdioBuf;
};
// Default-initialised: the buffers are only read after they are written, so
// a link does not pay for zeroing (and faulting in) them.
OutputState *state_new(OutputState *) { return new OutputState; }
void state_free(OutputState *s) {
  outfile_abandon(s->file);
  delete s;
}

namespace {
void writeBytes(Link &lk, const void *p, size_t n) {
  if (n && std::fwrite(p, 1, n, lk.out->fp) != n) msg_fatal(413, lk.opt.outName);
}
}  // namespace

void out_open(Link &lk) {
  if (!outfile_open(lk.out->file, lk.opt.outName)) msg_fatal(378, "output", lk.opt.outName);
  lk.out->fp = lk.out->file.fp;
  if (!lk.out->stdioBuf) lk.out->stdioBuf.reset(new char[OutputState::kStdioBuf]);
  std::setvbuf(lk.out->fp, lk.out->stdioBuf.get(), _IOFBF, OutputState::kStdioBuf);
}

void out_finish(Link &lk, bool keep) {
  if (!lk.out->fp) return;
  lk.out->fp = nullptr;
  if (!keep) {
    outfile_abandon(lk.out->file);
    return;
  }
  if (std::fflush(lk.out->file.fp) != 0 || std::ferror(lk.out->file.fp)) {
    outfile_abandon(lk.out->file);
    msg_fatal(413, lk.opt.outName);
  }
  if (!outfile_commit(lk.out->file)) msg_fatal(378, "output", lk.opt.outName);
}

void out_stop(Link &lk) { lk.out->stopped = true; }
bool out_stopped(Link &lk) { return lk.out->stopped; }

void out_write(Link &lk, uint8_t type, std::span<const uint8_t> body) {
  if (lk.out->stopped || !lk.out->fp) return;
  uint8_t head[OBJ_HEADER_SIZE];
  le16_put(head, static_cast<uint16_t>(body.size()));
  head[2] = type;
  writeBytes(lk, head, sizeof head);
  writeBytes(lk, body.data(), body.size());
}

uint8_t *out_begin(Link &lk, uint8_t type, size_t need) {
  if (need > OBJ_MAX_BODY) return nullptr;
  if (!(lk.out->recType == type && OBJ_HEADER_SIZE + lk.out->recLen + need <= OBJ_BUFFER_SIZE)) {
    out_flush(lk);
    lk.out->recType = type;
  }
  uint8_t *p = lk.out->recBuf + OBJ_HEADER_SIZE + lk.out->recLen;
  lk.out->recLen += need;
  return p;
}

void out_flush(Link &lk) {
  if (lk.out->recType && lk.out->recLen && !lk.out->stopped) {
    bool drop = lk.opt.noCode && lk.out->recType != REC_SYM && lk.out->recType != REC_XSYM && lk.out->recType != REC_SIGNAT;
    if (!lk.opt.noCode && lk.out->recType == REC_RELOC) text_write(lk);
    if (!drop && !lk.opt.binaryOutput) out_write(lk, lk.out->recType, std::span<const uint8_t>(lk.out->recBuf + OBJ_HEADER_SIZE, lk.out->recLen));
  }
  lk.out->recType = 0;
  lk.out->recLen = 0;
}

void text_write(Link &lk) {
  TextImage &t = lk.text;
  if (!t.current) return;
  size_t len1 = t.tnext > t.tfirst ? t.tnext - t.tfirst : 0;
  if (len1 > 0) report_note(lk, t.psect, t.buf + t.tfirst, len1);
  if (len1 > 0 && !lk.out->stopped && !lk.opt.noCode && lk.out->fp) {
    size_t len2 = t.nameLen + 5;
    if (lk.opt.binaryOutput) {
      uint32_t addr = lk.byteOrder.get32(t.buf);
      if (lk.opt.binaryBase > addr) msg_fatal(989, lk.opt.binaryBase);
      if (std::fseek(lk.out->fp, static_cast<long>(addr - lk.opt.binaryBase), SEEK_SET) != 0) msg_fatal(417, lk.opt.outName);
      writeBytes(lk, t.buf + t.tfirst, len1);
    } else {
      uint8_t head[OBJ_HEADER_SIZE];
      le16_put(head, static_cast<uint16_t>(len1 + len2));
      head[2] = REC_TEXT;
      writeBytes(lk, head, sizeof head);
      writeBytes(lk, t.buf, len2);
      writeBytes(lk, t.buf + t.tfirst, len1);
    }
    lk.byteOrder.put32(t.buf, lk.byteOrder.get32(t.buf) + static_cast<uint32_t>(len1));
  }
  t.written += static_cast<uint32_t>(len1);
  t.tfirst = t.tnext;
}

void text_flush(Link &lk) {
  if (!lk.text.current) return;
  lk.text.tnext = lk.text.start + lk.text.length;
  text_write(lk);
}

// Reads a TEXT body into the text buffer; returns the psect, or none when
// the record is too short.
static LinkSymbol *textExtent(Link &lk, std::span<const uint8_t> body, bool keep) {
  ObjCursor c(body, lk.byteOrder);
  ObjText text;
  if (!obj_parseText(c, text)) {
    // The message gives the length of the name as far as the body holds it.
    size_t cut = 0;
    while (4 + cut < body.size() && body[4 + cut]) cut++;
    msg(516, static_cast<int>(body.size()), 4, static_cast<int>(cut));
    return nullptr;
  }
  const size_t nameLen = text.psect.size();
  uint32_t length = static_cast<uint32_t>(text.data.size());
  uint32_t offset = text.offset;
  std::string_view name = text.psect;
  LinkSymbol *ps = sym_psectOwn(lk, name);
  PartRef part = psect_part(ps);
  Psect *p = part.rec;
  uint32_t end = offset + length;
  if (part.flags & PSECT_ABS) end -= p->ps_link;
  if (end > p->ps_pending) p->ps_pending = end;
  pending_touch(lk, p);
  if (keep) {
    TextImage &t = lk.text;
    std::memcpy(t.buf, body.data(), body.size());
    t.nameLen = nameLen;
    t.start = nameLen + 5;
    t.length = length;
    t.delta = part.root->ps->delta();
    t.psect = ps;
  }
  return ps;
}

void text_pass1(Link &lk, std::span<const uint8_t> body) { textExtent(lk, body, false); }

void text_pass2(Link &lk, std::span<const uint8_t> body) {
  text_flush(lk);
  out_flush(lk);
  lk.text.written = 0;
  lk.text.current = false;
  LinkSymbol *ps = textExtent(lk, body, true);
  if (!ps) return;
  TextImage &t = lk.text;
  t.current = true;
  t.tfirst = t.tnext = t.start;
  PartRef part = psect_part(ps);
  Psect *p = part.rec;
  uint32_t offset = lk.byteOrder.get32(t.buf);
  uint32_t base = (part.flags & PSECT_OVRLD) ? offset : offset + p->ps_size;
  if (!lk.opt.relocatable && !(part.root->sy_flags & SF_BOUND)) {
    t.link = base + part.link();
    lk.byteOrder.put32(t.buf, base + part.load());
  } else {
    t.link = base;
    lk.byteOrder.put32(t.buf, base);
  }
}

static void startRecord(Link &lk, std::span<const uint8_t> body, uint8_t type) {
  ObjCursor c(body, lk.byteOrder);
  ObjStart rec;
  if (!obj_parseStart(c, rec)) return;  // a truncated record names no psect
  uint32_t addr = rec.offset;
  std::string_view name = rec.psect;
  if (lk.opt.binaryOutput) return;
  LinkSymbol *own = sym_psectOwn(lk, name);
  PartRef part = psect_part(own);
  Psect *p = part.rec;
  uint32_t d = part.root->ps->delta();
  if (type == REC_START) {
    addr += p->ps_size / d;
    if (!lk.opt.relocatable) addr += part.link() / d;
  } else if (!lk.opt.relocatable) {
    addr += part.root->ps->ps_selector;
    part.root->sy_flags |= 0x800;
  }
  ObjBody b(lk.byteOrder);
  obj_putStart(b, ObjStart{addr, name});
  text_flush(lk);
  out_flush(lk);
  out_write(lk, type, b.span());
}

void start_pass2(Link &lk, std::span<const uint8_t> body) {
  if (lk.startSeen) msg(501);
  lk.startSeen = true;
  startRecord(lk, body, REC_START);
}

void segstart_pass2(Link &lk, std::span<const uint8_t> body) {
  lk.startSeen = true;
  startRecord(lk, body, REC_SEGSTART);
}

void out_end(Link &lk) {
  bool anyCommon = false;
  for (Psect *p : lk.psects) {
    if (!p->ps_common) continue;
    anyCommon = true;
    if (p->ps_reloc && !(p->ps_symbol->sy_flags & PSECT_BIGSEG))
      p->ps_size = (p->ps_size + p->ps_reloc - 1) / p->ps_reloc * p->ps_reloc;
    p->ps_pending = p->ps_common;
    pending_touch(lk, p);
  }
  if (anyCommon) {
    lk.pos.file = "COMMON";
    if (FILE *m = map_file(lk)) std::fputc('\n', m);
    map_modulePsects(lk, lk.pos.file);
    fold_pending(lk);
  }
  text_flush(lk);
  lk.text.current = false;
  out_flush(lk);
  if (!lk.startSeen && !lk.opt.binaryOutput && !lk.opt.relocatable && !lk.opt.noCode) {
    msg(528);
    ObjBody b(lk.byteOrder);
    obj_putStart(b, ObjStart{0, ""});
    out_write(lk, REC_START, b.span());
  }
  if (!lk.opt.binaryOutput) {
    uint8_t end[2] = {0, 0};
    out_write(lk, REC_END, std::span<const uint8_t>(end, 2));
  }
}

}  // namespace binder
