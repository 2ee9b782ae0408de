// Input and output of the linker.
//
// Input: each input is read whole into memory in every pass and its records
// are checked and handed to the dispatch table; libraries are read through
// their directory, and in pass 0 only the modules that define a symbol still
// wanted are selected (the library is walked again until a walk selects
// nothing).  Output: the absolute object (or the raw binary image) is
// written to a temporary file beside its final name and renamed when the
// link succeeded; small records are grouped in the record buffer, and the
// relocated code of a TEXT record is written by text_write in pieces around
// the RELOC records that the output keeps.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/outfile.h"
#include "objfmt/library.h"

namespace binder {

ByteOrder g_order;
uint8_t g_identBytes[6] = {0, 1, 2, 3, 0, 1};
bool g_identSeen = false;
uint8_t g_verMajor = 0, g_verMinor = 0;
std::string g_machine;
TextImage g_text;
bool g_startSeen = false;


bool io_readFile(const std::string &name, std::vector<uint8_t> &out) {
  out.clear();
  FILE *f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void io_identPass0(std::span<const uint8_t> body) {
  ObjIdent id;
  bool ok = obj_parseIdent(body, id);
  if (!ok) {
    // A body too short for its fixed part or a name without its end: the
    // orders that are there are compared, the version stays 0.0.
    for (size_t i = 0; i < 6 && i < body.size(); i++) id.rawOrder[i] = body[i];
  }
  if (g_identSeen) {
    for (int i = 0; i < 6; i++)
      if (id.rawOrder[i] != g_identBytes[i]) msg(503);
  } else {
    g_identSeen = true;
    std::memcpy(g_identBytes, id.rawOrder, 6);
    if (ok) g_order = id.order;
    if (!opt.binary) out_write(REC_IDENT, body);
    map_ident(id.major, id.minor, id.machine.substr(0, 79));
  }
  g_verMajor = id.major;
  g_verMinor = id.minor;
  if (pos.module) {
    pos.module->verMajor = id.major;
    pos.module->verMinor = id.minor;
  }
  if (g_identSeen && (id.major > 3 || (id.major == 3 && id.minor >= 12))) msg(504, 3, 11);
  g_machine = id.machine.substr(0, 79);
}

// The record loop of one object file or library module.
static void recordLoop(std::span<const uint8_t> image, bool symfile) {
  pos.skip = false;
  if (!symfile) module_begin();
  ObjReader reader(image, OBJ_MAX_BODY);
  for (;;) {
    ObjRecord rec;
    ObjRead r = reader.next(rec);
    if (r == ObjRead::Eof || r == ObjRead::ShortHeader) {
      msg(505);
      break;
    }
    pos.record++;
    if (r == ObjRead::BadType) msg(380, static_cast<int>(rec.type));
    if (r == ObjRead::TooLong) {
      msg(506, 3, static_cast<int>(rec.length));
      break;
    }
    if (r == ObjRead::ShortBody) {
      msg(1044);
      break;
    }
    if (rec.type == REC_END) {
      dispatch(REC_END, rec.body);
      break;
    }
    if (pos.skip) continue;
    if (symfile && (rec.type == REC_TEXT || rec.type == REC_RELOC || rec.type == REC_XPSECT))
      continue;
    dispatch(rec.type, rec.body);
  }
  pos.record = 0;
}

void io_readObject(std::span<const uint8_t> image, bool symfile) {
  Input &in = inputs[pos.input];
  if (!in.object) {
    in.object = pool_module();
    in.object->name = in.name;
    in.object->file = static_cast<uint16_t>(pos.input);
  }
  pos.module = in.object;
  recordLoop(image, symfile);
  pos.module = nullptr;
}

namespace {

bool bitSet(const Input &in, size_t i) { return in.selected[i / 32] & (1u << (i % 32)); }
void setBit(Input &in, size_t i) { in.selected[i / 32] |= 1u << (i % 32); }
void clearBit(Input &in, size_t i) { in.selected[i / 32] &= ~(1u << (i % 32)); }

// One walk of the directory selecting modules; true when one was selected.
bool selectionWalk(Input &in, const LibraryImage &lib) {
  bool any = false;
  for (size_t i = 0; i < lib.entries.size(); i++) {
    const LibraryDirectoryEntry &e = lib.entries[i];
    if (bitSet(in, i)) continue;
    bool wanted = false;
    for (const LibSymbol &s : e.symbols) {
      if (s.type != LIBSYM_DEFINED) continue;
      LinkSymbol *sym = sym_lookupGlobal(s.name.substr(0, 99), 0);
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
    Module *m = pool_module();
    m->name = e.name;
    m->file = static_cast<uint16_t>(pos.input);
    m->index = static_cast<uint16_t>(i);
    in.modules[i] = m;
    for (const LibSymbol &s : e.symbols) {
      LinkSymbol *sym = sym_enter(s.name, SF_GLOBAL);
      if (s.type == LIBSYM_DEFINED) sym->libmark = true;
    }
  }
  return any;
}

void loadWalk(Input &in, const LibraryImage &lib, std::span<const uint8_t> image) {
  for (size_t i = 0; i < lib.entries.size(); i++) {
    const LibraryDirectoryEntry &e = lib.entries[i];
    pos.file = e.name;
    if (lib_isSyntanName(e.name)) clearBit(in, i);
    pos.moduleIndex = static_cast<int>(i);
    if (bitSet(in, i)) {
      uint64_t end = e.bodyOffset + e.length;
      if (e.bodyOffset > image.size()) {
        msg(507);
        pos.file.clear();
        return;
      }
      size_t len = end > image.size() ? image.size() - e.bodyOffset : e.length;
      pos.module = in.modules[i];
      recordLoop(image.subspan(e.bodyOffset, len), false);
      pos.module = nullptr;
    }
    pos.file.clear();
  }
  pos.moduleIndex = -1;
}

}  // namespace

void io_readLibrary(std::span<const uint8_t> image) {
  Input &in = inputs[pos.input];
  pos.library = in.name;
  pos.file.clear();
  LibraryImage lib;
  if (lib_readDirectory(image, lib) != LibRead::Ok) {
    msg(507);
    pos.library.clear();
    return;
  }
  if (pos.pass == 0) {
    in.selected.assign((lib.entries.size() + 31) / 32, 0);
    unsigned walks = 0;
    while (true) {
      walks++;
      if (!selectionWalk(in, lib)) break;
    }
    if (walks - 1 >= 10) msg(522, in.name);
  }
  if (in.selected.size() < (lib.entries.size() + 31) / 32) in.selected.resize((lib.entries.size() + 31) / 32, 0);
  loadWalk(in, lib, image);
  pos.library.clear();
}

// ---- output ------------------------------------------------------------------
namespace {
OutputFile g_outFile;
FILE *g_out = nullptr;  // g_outFile.fp while the output is open
bool g_stopped = false;
uint8_t g_recBuf[OBJ_BUFFER_SIZE];
uint8_t g_recType = 0;
size_t g_recLen = 0;

void writeBytes(const void *p, size_t n) {
  if (n && std::fwrite(p, 1, n, g_out) != n) msg(413, opt.outName);
}
}  // namespace

void out_open() {
  if (!outfile_open(g_outFile, opt.outName)) msg(378, "output", opt.outName);
  g_out = g_outFile.fp;
  static char buf[28672];
  std::setvbuf(g_out, buf, _IOFBF, sizeof buf);
}

void out_finish(bool keep) {
  if (!g_out) return;
  g_out = nullptr;
  if (!keep) {
    outfile_abandon(g_outFile);
    return;
  }
  if (std::fflush(g_outFile.fp) != 0 || std::ferror(g_outFile.fp)) {
    outfile_abandon(g_outFile);
    msg(413, opt.outName);
  }
  if (!outfile_commit(g_outFile)) msg(378, "output", opt.outName);
}

void io_reset() {
  g_order = ByteOrder{};
  const uint8_t def[6] = {0, 1, 2, 3, 0, 1};
  std::memcpy(g_identBytes, def, 6);
  g_identSeen = false;
  g_verMajor = g_verMinor = 0;
  g_machine.clear();
  g_text = TextImage{};
  g_startSeen = false;
  outfile_abandon(g_outFile);
  g_out = nullptr;
  g_stopped = false;
  g_recType = 0;
  g_recLen = 0;
}

void out_stop() { g_stopped = true; }
bool out_stopped() { return g_stopped; }

void out_write(uint8_t type, std::span<const uint8_t> body) {
  if (g_stopped || !g_out) return;
  uint8_t head[OBJ_HEADER_SIZE];
  le16_put(head, static_cast<uint16_t>(body.size()));
  head[2] = type;
  writeBytes(head, sizeof head);
  writeBytes(body.data(), body.size());
}

uint8_t *out_begin(uint8_t type, size_t need) {
  if (need > OBJ_MAX_BODY) return nullptr;
  if (!(g_recType == type && OBJ_HEADER_SIZE + g_recLen + need <= OBJ_BUFFER_SIZE)) {
    out_flush();
    g_recType = type;
  }
  uint8_t *p = g_recBuf + OBJ_HEADER_SIZE + g_recLen;
  g_recLen += need;
  return p;
}

void out_flush() {
  if (g_recType && g_recLen && !g_stopped) {
    bool drop = opt.F && g_recType != REC_SYM && g_recType != REC_XSYM && g_recType != REC_SIGNAT;
    if (!opt.F && g_recType == REC_RELOC) text_write();
    if (!drop && !opt.binary) out_write(g_recType, std::span<const uint8_t>(g_recBuf + OBJ_HEADER_SIZE, g_recLen));
  }
  g_recType = 0;
  g_recLen = 0;
}

void text_write() {
  TextImage &t = g_text;
  if (!t.current) return;
  size_t len1 = t.tnext > t.tfirst ? t.tnext - t.tfirst : 0;
  if (len1 > 0) report_note(t.psect, t.buf + t.tfirst, len1);
  if (len1 > 0 && !g_stopped && !opt.F && g_out) {
    size_t len2 = t.nameLen + 5;
    if (opt.binary) {
      uint32_t addr = g_order.get32(t.buf);
      if (opt.binBase > addr) msg(989, opt.binBase);
      if (std::fseek(g_out, static_cast<long>(addr - opt.binBase), SEEK_SET) != 0) msg(417, opt.outName);
      writeBytes(t.buf + t.tfirst, len1);
    } else {
      uint8_t head[OBJ_HEADER_SIZE];
      le16_put(head, static_cast<uint16_t>(len1 + len2));
      head[2] = REC_TEXT;
      writeBytes(head, sizeof head);
      writeBytes(t.buf, len2);
      writeBytes(t.buf + t.tfirst, len1);
    }
    g_order.put32(t.buf, g_order.get32(t.buf) + static_cast<uint32_t>(len1));
  }
  t.written += static_cast<uint32_t>(len1);
  t.tfirst = t.tnext;
}

void text_flush() {
  if (!g_text.current) return;
  g_text.tnext = g_text.start + g_text.length;
  text_write();
}

// Reads a TEXT body into the text buffer; returns the psect, or none when
// the record is too short.
static LinkSymbol *textExtent(std::span<const uint8_t> body, bool keep) {
  size_t nameLen = 0;
  while (4 + nameLen < body.size() && body[4 + nameLen]) nameLen++;
  if (body.size() < nameLen + 5) {
    msg(516, static_cast<int>(body.size()), 4, static_cast<int>(nameLen));
    return nullptr;
  }
  uint32_t length = static_cast<uint32_t>(body.size() - 5 - nameLen);
  uint32_t offset = g_order.get32(body.data());
  std::string_view name(reinterpret_cast<const char *>(body.data()) + 4, nameLen);
  LinkSymbol *ps = sym_psectOwn(name);
  PartRef part = psect_part(ps);
  Psect *p = part.rec;
  uint32_t end = offset + length;
  if (part.flags & PSECT_ABS) end -= p->ps_link;
  if (end > p->ps_pending) p->ps_pending = end;
  pending_touch(p);
  if (keep) {
    TextImage &t = g_text;
    std::memcpy(t.buf, body.data(), body.size());
    t.nameLen = nameLen;
    t.start = nameLen + 5;
    t.length = length;
    t.delta = part.root->ps->delta();
    t.psect = ps;
  }
  return ps;
}

void text_pass1(std::span<const uint8_t> body) { textExtent(body, false); }

void text_pass2(std::span<const uint8_t> body) {
  text_flush();
  out_flush();
  g_text.written = 0;
  g_text.current = false;
  LinkSymbol *ps = textExtent(body, true);
  if (!ps) return;
  TextImage &t = g_text;
  t.current = true;
  t.tfirst = t.tnext = t.start;
  PartRef part = psect_part(ps);
  Psect *p = part.rec;
  uint32_t offset = g_order.get32(t.buf);
  uint32_t base = (part.flags & PSECT_OVRLD) ? offset : offset + p->ps_size;
  if (!opt.R && !(part.root->sy_flags & SF_BOUND)) {
    t.link = base + part.link();
    g_order.put32(t.buf, base + part.load());
  } else {
    t.link = base;
    g_order.put32(t.buf, base);
  }
}

static void startRecord(std::span<const uint8_t> body, uint8_t type) {
  ObjCursor c(body, g_order);
  uint32_t addr = c.u32();
  std::string_view name = c.str();
  if (opt.binary) return;
  LinkSymbol *own = sym_psectOwn(name);
  PartRef part = psect_part(own);
  Psect *p = part.rec;
  uint32_t d = part.root->ps->delta();
  if (type == REC_START) {
    addr += p->ps_size / d;
    if (!opt.R) addr += part.link() / d;
  } else if (!opt.R) {
    addr += part.root->ps->ps_selector;
    part.root->sy_flags |= 0x800;
  }
  ObjBody b(g_order);
  b.u32(addr);
  b.str(name);
  text_flush();
  out_flush();
  out_write(type, b.span());
}

void start_pass2(std::span<const uint8_t> body) {
  if (g_startSeen) msg(501);
  g_startSeen = true;
  startRecord(body, REC_START);
}

void segstart_pass2(std::span<const uint8_t> body) {
  g_startSeen = true;
  startRecord(body, REC_SEGSTART);
}

void out_end() {
  bool anyCommon = false;
  for (Psect *p : g_psects) {
    if (!p->ps_common) continue;
    anyCommon = true;
    if (p->ps_reloc && !(p->ps_symbol->sy_flags & PSECT_BIGSEG))
      p->ps_size = (p->ps_size + p->ps_reloc - 1) / p->ps_reloc * p->ps_reloc;
    p->ps_pending = p->ps_common;
    pending_touch(p);
  }
  if (anyCommon) {
    pos.file = "COMMON";
    if (FILE *m = map_file()) std::fputc('\n', m);
    map_modulePsects(pos.file);
    fold_pending();
  }
  text_flush();
  g_text.current = false;
  out_flush();
  if (!g_startSeen && !opt.binary && !opt.R && !opt.F) {
    msg(528);
    ObjBody b(g_order);
    b.u32(0);
    b.str("");
    out_write(REC_START, b.span());
  }
  if (!opt.binary) {
    uint8_t end[2] = {0, 0};
    out_write(REC_END, std::span<const uint8_t>(end, 2));
  }
}

}  // namespace binder
