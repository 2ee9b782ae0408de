// Installation integrity data (see manifest.h).
//
// The walk follows symbolic links but never enters a directory that is
// already on the current path, so a link back up the tree cannot make it
// loop.  Lists and manifests are written under a temporary name beside their
// final one and renamed when complete.
#include "common/manifest.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/safealloc.h"
#include "common/shahash.h"
#include "common/stringcache.h"
#include "common/uxml2.h"
#include "common/vector.h"

namespace {

ManifestEntry *newEntry(const char *name, const char *digest) {
  ManifestEntry *e = static_cast<ManifestEntry *>(safe_calloc(sizeof(ManifestEntry)));
  e->name = cache_string(name);
  e->digest = cache_string(digest);
  return e;
}

typedef std::vector<std::pair<dev_t, ino_t>> DirPath;

void walk(uint32_t hostCode, Vector *files, const std::string &dir, const std::string &prefix, DirPath &path) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  struct stat self;
  if (stat(dir.c_str(), &self) == 0) path.emplace_back(self.st_dev, self.st_ino);
  while (struct dirent *de = readdir(d)) {
    if (strcmp(de->d_name, ".") == 0 || strcmp(de->d_name, "..") == 0) continue;
    std::string full = dir + "/" + de->d_name;
    char *joined = osdep_hostPathJoin(hostCode, prefix.c_str(), de->d_name);
    std::string name = joined ? joined : de->d_name;
    free(joined);
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      bool onPath = std::find(path.begin(), path.end(), std::make_pair(st.st_dev, st.st_ino)) != path.end();
      if (!onPath) walk(hostCode, files, full, name, path);
      continue;
    }
    vec_add(files, newEntry(name.c_str(), sha256_file_hex(full.c_str())));
  }
  closedir(d);
  if (!path.empty()) path.pop_back();
}

bool isSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// "<digest> *<name>": split at the first blank; the rest trimmed, one
// leading "*" dropped.  False for a line without a blank.
bool splitLine(const std::string &line, std::string *digest, std::string *name) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  *digest = line.substr(0, blank);
  size_t b = blank + 1, e = line.size();
  while (b < e && isSpace(line[b])) b++;
  while (e > b && isSpace(line[e - 1])) e--;
  *name = line.substr(b, e - b);
  if (!name->empty() && (*name)[0] == '*') name->erase(0, 1);
  return true;
}

bool readLine(FILE *fp, std::string *line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

// Changes to `dir` for the lifetime of the object and back afterwards.
struct DirChange {
  char *saved = nullptr;
  bool ok = true;
  explicit DirChange(const char *dir) {
    if (dir == nullptr) return;
    saved = osdep_getcwd();
    ok = chdir(dir) == 0;
  }
  ~DirChange() {
    if (saved && chdir(saved) != 0) {
    }
    free(saved);
  }
};

const XmlNode *childAt(const XmlNode *n, uint32_t i) { return static_cast<const XmlNode *>(vec_elementAt(n->children, i)); }

// The entries of one manifest; false when it breaks the layout.
bool manifestEntries(const XmlNode *root, std::vector<std::pair<std::string, std::string>> *out) {
  for (uint32_t i = 0; i < vec_size(root->children); i++) {
    const XmlNode *content = childAt(root, i);
    if (strcmp(content->name, "content") != 0) return false;
    for (uint32_t j = 0; j < vec_size(content->children); j++) {
      const XmlNode *file = childAt(content, j);
      const XmlAttribute *name = uxml_findAttribute(file, "name");
      if (strcmp(file->name, "file") != 0 || name == nullptr) return false;
      for (uint32_t k = 0; k < vec_size(file->children); k++) {
        const XmlNode *hash = childAt(file, k);
        if (strcmp(hash->name, "hash") != 0) return false;
        out->emplace_back(name->value, hash->text);
      }
    }
  }
  return true;
}

bool endsWithNoCase(const char *s, const char *suffix) {
  size_t n = strlen(s), m = strlen(suffix);
  return n >= m && strcasecmp(s + n - m, suffix) == 0;
}

}  // namespace

void process_dir(uint32_t hostCode, Vector *files, const char *dir, const char *prefix) {
  DB_CHECK(files != NULL);
  DB_CHECK(dir != NULL);
  if (files == nullptr || dir == nullptr) return;
  DirPath path;
  walk(hostCode, files, dir, prefix ? prefix : "", path);
}

bool shahash_writeList(uint32_t hostCode, const char *dir, const char *listPath) {
  OutputFile out;
  if (!outfile_open(out, listPath)) return false;
  FILE *fp = out.fp;
  Vector *files = vec_new_func(__FILE__, __LINE__);
  process_dir(hostCode, files, dir, dir);
  for (uint32_t i = 0; i < vec_size(files); i++) {
    ManifestEntry *e = static_cast<ManifestEntry *>(vec_elementAt(files, i));
    fprintf(fp, "%s *%s\n", e->digest, e->name);
    free(e);
  }
  vec_destroy(files);
  return outfile_commit(out);
}

bool shahash_makeList(const char *dir, const char *listPath) {
  return shahash_writeList(osdep_osCode(), dir, listPath);
}

bool shahash_verifyList(const char *baseDir, const char *listPath) {
  FILE *fp = fopen(listPath, "r");
  if (fp == nullptr) return false;
  DirChange change(baseDir);
  bool ok = change.ok;
  bool any = false;
  std::string line, digest, name;
  while (ok && readLine(fp, &line)) {
    any = true;
    if (!splitLine(line, &digest, &name) || !osdep_exists(name.c_str()) ||
        digest != sha256_file_hex(name.c_str()))
      ok = false;
  }
  fclose(fp);
  return ok && any;
}

Vector *shahash_readList(const char *listPath, const char *dir) {
  FILE *fp = fopen(listPath, "r");
  if (fp == nullptr) return nullptr;
  Vector *entries = vec_new_func(__FILE__, __LINE__);
  std::string line, digest, name;
  bool ok = true;
  while (readLine(fp, &line)) {
    if (!splitLine(line, &digest, &name)) {
      ok = false;
      break;
    }
    if (dir) name = std::string(dir) + "/" + name;
    vec_add(entries, newEntry(name.c_str(), digest.c_str()));
  }
  fclose(fp);
  if (!ok || vec_size(entries) == 0) {
    for (uint32_t i = 0; i < vec_size(entries); i++) free(vec_elementAt(entries, i));
    vec_destroy(entries);
    return nullptr;
  }
  return entries;
}

bool shahash_checkFile(const char *digest, const char *name) {
  if (digest == nullptr || name == nullptr || !osdep_exists(name)) return false;
  return strcmp(sha256_file_hex(name), digest) == 0;
}

const char *shahash_manifestName() {
  return cache_sprintf("zep%jd.xml", static_cast<intmax_t>(time(nullptr)));
}

void shahash_writeManifest(uint32_t hostCode, const char *dir, const char *outDir, Vector *attributes) {
  Vector *files = vec_new_func(__FILE__, __LINE__);
  process_dir(hostCode, files, dir, dir);
  XmlNode *package = uxml_newNode("package");
  XmlNode *content = uxml_newNode("content");
  uxml_addChild(package, content);
  XmlAttribute *stamp = uxml_newAttribute("datestamp");
  uxml_setAttributeValue(stamp, cache_sprintf("%jd", static_cast<intmax_t>(time(nullptr))));
  uxml_addAttribute(content, stamp);
  for (uint32_t i = 0; i < vec_size(attributes); i++) {
    const XmlAttribute *a = static_cast<const XmlAttribute *>(vec_elementAt(attributes, i));
    XmlAttribute *copy = uxml_newAttribute(a->name);
    uxml_setAttributeValue(copy, a->value);
    uxml_addAttribute(content, copy);
  }
  for (uint32_t i = 0; i < vec_size(files); i++) {
    ManifestEntry *e = static_cast<ManifestEntry *>(vec_elementAt(files, i));
    XmlNode *file = uxml_newNode("file");
    XmlAttribute *name = uxml_newAttribute("name");
    uxml_setAttributeValue(name, e->name);
    uxml_addAttribute(file, name);
    XmlNode *hash = uxml_newNode("hash");
    uxml_setText(hash, e->digest);
    uxml_addChild(file, hash);
    uxml_addChild(content, file);
    free(e);
  }
  vec_destroy(files);
  char *joined = osdep_pathJoin(outDir, shahash_manifestName());
  std::string path = joined ? joined : shahash_manifestName();
  free(joined);
  OutputFile out;
  if (!outfile_open(out, path)) sha_cannotOpen(path.c_str());
  bool ok = uxml_write(package, out.fp);
  uxml_destroyTree(package);
  if (!ok) outfile_abandon(out);
  if (!ok || !outfile_commit(out)) sha_cannotOpen(path.c_str());
}

void shahash_makeManifest(const char *dir, const char *outDir, Vector *attributes) {
  shahash_writeManifest(osdep_osCode(), dir, outDir, attributes);
}

long long shahash_manifestStamp(const XmlNode *root) {
  if (root == nullptr) return -1;
  for (uint32_t i = 0; i < vec_size(root->children); i++) {
    const XmlNode *c = childAt(root, i);
    if (strcmp(c->name, "content") != 0) continue;
    const XmlAttribute *a = uxml_findAttribute(c, "datestamp");
    if (a == nullptr) return -1;
    return strtoll(a->value, nullptr, 10);
  }
  return -1;
}

int shahash_manifestCompare(const XmlNode *a, const XmlNode *b) {
  long long sa = shahash_manifestStamp(a), sb = shahash_manifestStamp(b);
  return sa > sb ? -1 : sa < sb ? 1 : 0;
}

bool shahash_checkManifests(const char *baseDir, const char *manifestDir) {
  DIR *d = opendir(manifestDir);
  if (d == nullptr) return false;
  std::vector<XmlNode *> manifests;
  while (struct dirent *de = readdir(d)) {
    const char *n = de->d_name;
    if (strcmp(n, ".") == 0 || strcmp(n, "..") == 0) continue;
    if (strncasecmp(n, "zep", 3) != 0 || !endsWithNoCase(n, "xml")) continue;
    std::string path = std::string(manifestDir) + "/" + n;
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == nullptr) sha_cannotOpen(path.c_str());
    XmlNode *root = uxml_read(fp);
    fclose(fp);
    if (root) manifests.push_back(root);
  }
  closedir(d);
  if (manifests.empty()) return false;
  std::stable_sort(manifests.begin(), manifests.end(),
                   [](const XmlNode *a, const XmlNode *b) { return shahash_manifestCompare(a, b) < 0; });
  HashTable *seen = hash_new_func(7000, hash_strHash, hash_strCompare, __FILE__, __LINE__);
  Vector *merged = vec_new_func(__FILE__, __LINE__);
  for (XmlNode *root : manifests) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (manifestEntries(root, &entries)) {
      // A file named by a newer manifest is dropped here; several entries of
      // this manifest for one name are all kept.
      std::vector<const char *> names;
      for (const auto &[name, digest] : entries) {
        const char *key = cache_string(name.c_str());
        if (hash_haskey(seen, key)) continue;
        names.push_back(key);
        vec_add(merged, newEntry(key, digest.c_str()));
      }
      for (const char *key : names) hash_insert_func(seen, key, key, __FILE__, __LINE__);
    }
    uxml_destroyTree(root);
  }
  hash_destroy(seen);
  bool ok;
  {
    DirChange change(baseDir);
    ok = change.ok && shahash_checkEntries(merged);
  }
  for (uint32_t i = 0; i < vec_size(merged); i++) free(vec_elementAt(merged, i));
  vec_destroy(merged);
  return ok;
}

bool shahash_checkEntries(Vector *entries) {
  if (entries == nullptr) return false;
  bool ok = true;
  for (uint32_t i = 0; i < vec_size(entries); i++) {
    const ManifestEntry *e = static_cast<const ManifestEntry *>(vec_elementAt(entries, i));
    if (e->name[0] == 0 || !shahash_checkFile(e->digest, e->name)) ok = false;
  }
  return ok;
}
