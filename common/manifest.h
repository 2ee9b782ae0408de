// Installation integrity data: SHA-256 digests of the files of a directory
// tree, as a hash list (one "<digest> *<name>" line per file) or as XML
// manifests ("zep<seconds>.xml"; for each file the newest manifest naming it
// decides).  The GCC-style driver writes the hash list of the installation
// and its self tests check it.
#pragma once

#include <cstdint>

struct Vector;
struct XmlNode;

// One file: its name as formed by the walk and its 64-digit digest text.
struct ManifestEntry {
  const char *name;    // interned
  const char *digest;  // interned
};

// Appends an entry for every file under `dir`; names are `prefix` joined with
// each component ('\' as separator when the host code word has 0x10000).
void process_dir(uint32_t hostCode, Vector *files, const char *dir, const char *prefix);

bool shahash_writeList(uint32_t hostCode, const char *dir, const char *listPath);
bool shahash_makeList(const char *dir, const char *listPath);
bool shahash_verifyList(const char *baseDir, const char *listPath);
// Vector of ManifestEntry*, names joined to `dir` when given; null for a
// missing, empty or malformed list.
Vector *shahash_readList(const char *listPath, const char *dir);
bool shahash_checkFile(const char *digest, const char *name);

const char *shahash_manifestName();
// `attributes` (XmlAttribute*, may be null) are copied onto the "content" element.
void shahash_writeManifest(uint32_t hostCode, const char *dir, const char *outDir, Vector *attributes);
void shahash_makeManifest(const char *dir, const char *outDir, Vector *attributes);
bool shahash_checkManifests(const char *baseDir, const char *manifestDir);
bool shahash_checkEntries(Vector *entries);
int shahash_manifestCompare(const XmlNode *a, const XmlNode *b);
// The date stamp of a manifest root; -1 when it has none.
long long shahash_manifestStamp(const XmlNode *root);
