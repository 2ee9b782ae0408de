// XML tree, reader and writer (see uxml2.h for the subset).
//
// The reader works one character at a time with one pending character, as
// the grammar below needs: comments are skipped while peeking, entities are
// decoded while taking, and structural characters ("<", ">", "/", "=",
// quotes) are always tested on the peeked, undecoded character, so an entity
// never opens or closes markup.
#include "common/uxml2.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/safealloc.h"
#include "common/vector.h"

namespace {

// Null is stored as "", so names, texts and values set through this file are never null and can go
// straight to strcmp. The allocation is zeroed, so copying `n` bytes leaves the terminator in
// place.
char *dupString(const char *s) {
  if (s == nullptr) s = "";
  size_t n = strlen(s);
  char *copy = static_cast<char *>(safe_calloc(static_cast<uint32_t>(n + 1)));
  memcpy(copy, s, n);
  return copy;
}

// The copy is made before the old string is freed, so `s` may be the slot's own string, as in
// uxml_setName(n, uxml_name(n)).
void replaceString(char **slot, const char *s) {
  char *copy = dupString(s);
  free(*slot);
  *slot = copy;
}

}  // namespace

// ---- tree ----------------------------------------------------------------

XmlNode *uxml_newNode(const char *name) {
  XmlNode *node = static_cast<XmlNode *>(safe_calloc(sizeof(XmlNode)));
  node->name = dupString(name);
  node->text = dupString("");
  node->children = vec_new_func(__FILE__, __LINE__);
  node->attributes = vec_new_func(__FILE__, __LINE__);
  return node;
}

// Frees the node with its two lists, but not the children and attributes in them. Use
// uxml_destroyTree for those.
void uxml_freeNode(XmlNode *node) {
  if (node == nullptr) return;
  free(node->name);
  free(node->text);
  vec_destroy(node->children);
  vec_destroy(node->attributes);
  free(node);
}

// Frees the elements first, while the lists that hold them still exist. A node must hang in the
// tree only once, or it would be freed twice. The node is not taken out of its parent's list, so
// detach a subtree before destroying it alone.
void uxml_destroyTree(XmlNode *node) {
  if (node == nullptr) return;
  for (uint32_t i = 0; i < vec_size(node->attributes); i++)
    uxml_freeAttribute(static_cast<XmlAttribute *>(vec_elementAt(node->attributes, i)));
  for (uint32_t i = 0; i < vec_size(node->children); i++)
    uxml_destroyTree(static_cast<XmlNode *>(vec_elementAt(node->children, i)));
  uxml_freeNode(node);
}

// The caller gets a new list to destroy with vec_destroy. Its elements are the same nodes as in
// the tree and are not to be freed through it.
Vector *uxml_children(const XmlNode *node) { return vec_copy_func(node->children, __FILE__, __LINE__); }
Vector *uxml_attributes(const XmlNode *node) { return vec_copy_func(node->attributes, __FILE__, __LINE__); }
const char *uxml_name(const XmlNode *node) { return node->name; }
const char *uxml_text(const XmlNode *node) { return node->text; }
const char *uxml_name(const XmlAttribute *attr) { return attr->name; }
// For an attribute, "text" means its value, so this overload does the same as uxml_attributeValue.
const char *uxml_text(const XmlAttribute *attr) { return attr->value; }
void uxml_setName(XmlNode *node, const char *name) { replaceString(&node->name, name); }
void uxml_setText(XmlNode *node, const char *text) { replaceString(&node->text, text); }
void uxml_setName(XmlAttribute *attr, const char *name) { replaceString(&attr->name, name); }
void uxml_setText(XmlAttribute *attr, const char *text) { replaceString(&attr->value, text); }

// Empties the list first, so `children` must not be node->children itself; a copy from
// uxml_children is fine. Former children that are missing from the new list are detached, not
// freed.
void uxml_setChildren(XmlNode *node, Vector *children) {
  vec_removeAll(node->children);
  for (uint32_t i = 0; i < vec_size(children); i++) vec_add(node->children, vec_elementAt(children, i));
}

void uxml_setAttributes(XmlNode *node, Vector *attributes) {
  vec_removeAll(node->attributes);
  for (uint32_t i = 0; i < vec_size(attributes); i++)
    vec_add(node->attributes, vec_elementAt(attributes, i));
}

// The pointer itself is stored, so the child belongs to this tree from now on and is freed by
// uxml_destroyTree.
void uxml_addChild(XmlNode *node, XmlNode *child) { vec_add(node->children, child); }
void uxml_addAttribute(XmlNode *node, XmlAttribute *attr) { vec_add(node->attributes, attr); }
// Detaches without freeing; the child is the caller's again.
void uxml_removeChild(XmlNode *node, XmlNode *child) { vec_remove(node->children, child); }
void uxml_removeAttribute(XmlNode *node, XmlAttribute *attr) { vec_remove(node->attributes, attr); }

// Compares exactly, case included. The reader does not refuse repeated names, and the first one
// wins here.
XmlAttribute *uxml_findAttribute(const XmlNode *node, const char *name) {
  for (uint32_t i = 0; i < vec_size(node->attributes); i++) {
    XmlAttribute *a = static_cast<XmlAttribute *>(vec_elementAt(node->attributes, i));
    if (strcmp(a->name, name) == 0) return a;
  }
  return nullptr;
}

XmlAttribute *uxml_newAttribute(const char *name) {
  XmlAttribute *attr = static_cast<XmlAttribute *>(safe_calloc(sizeof(XmlAttribute)));
  attr->name = dupString(name);
  attr->value = dupString("");
  return attr;
}

void uxml_freeAttribute(XmlAttribute *attr) {
  if (attr == nullptr) return;
  free(attr->name);
  free(attr->value);
  free(attr);
}

const char *uxml_attributeName(const XmlAttribute *attr) { return attr->name; }
const char *uxml_attributeValue(const XmlAttribute *attr) { return attr->value; }
void uxml_setAttributeName(XmlAttribute *attr, const char *name) { replaceString(&attr->name, name); }
void uxml_setAttributeValue(XmlAttribute *attr, const char *value) { replaceString(&attr->value, value); }

// ---- reader --------------------------------------------------------------

namespace {

// Must differ from EOF and from every byte value that fgetc returns (0 to 255).
constexpr int kNone = -2;    // no pending character
constexpr int kEnd = EOF;    // end of input; stays pending once met
// Nesting deeper than this is refused rather than risking the stack on
// hostile input; the toolchain's own documents are a few levels deep.
constexpr unsigned kMaxDepth = 1000;

// Characters pass from `in` or `pushback` through `pending` to the parser. `pending` has comments
// already skipped but entities not yet decoded. `token` is one buffer shared by all names, so each
// uxml_skipSpace call overwrites the previous name.
struct XmlReader {
  FILE *in;
  int pending = kNone;
  int pushback[4];  // characters read ahead while looking for "<!--"
  unsigned npushback = 0;
  std::string token;
};

int rawChar(XmlReader &r) {
  // Pushed-back characters come out last in, first out, and before any new input. They are ints
  // because EOF may be among them.
  if (r.npushback) return r.pushback[--r.npushback];
  return fgetc(r.in);
}

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips a comment whose "<!--" has been read: up to and including "-->".
// The scan never steps back, so "--->" does not end it.
bool skipComment(XmlReader &r) {
  for (;;) {
    int c = rawChar(r);
    if (c == EOF) return false;
    if (c != '-') continue;
    c = rawChar(r);
    if (c == EOF) return false;
    if (c != '-') continue;
    c = rawChar(r);
    if (c == EOF) return false;
    if (c == '>') return true;
  }
}

// Repeated calls return the same character until uxml_nextChar takes it. Comments are recognized
// only here, when a fresh "<" is read.
int uxml_peekChar(XmlReader &r) {
  if (r.pending != kNone) return r.pending;
  int c = rawChar(r);
  if (c == '<') {
    // Read ahead up to three characters; put back what is not "!--".
    int ahead[3];
    int n = 0;
    // Stops at the first mismatch. For "<!x" it reads "!" and "x", then pushes them back in
    // reverse so that "!" comes out first, while "<" becomes pending. Only the last one read can
    // be another "<", so the stack is empty again before the next look ahead and holds three
    // characters at most.
    while (n < 3) {
      ahead[n] = rawChar(r);
      bool matches = ahead[n] == "!--"[n];
      n++;
      if (!matches) break;
    }
    // Three characters may also mean a mismatch on the third, so that one is checked again.
    if (n == 3 && ahead[2] == '-') {
      // The character after a comment is pending and not itself examined
      // for the start of another comment.
      c = skipComment(r) ? rawChar(r) : EOF;
    } else {
      while (n > 0) r.pushback[r.npushback++] = ahead[--n];
    }
  }
  r.pending = c;
  return c;
}

// Takes the pending character; "&name;" is decoded (unknown names, and ten
// characters without ";", give "~").
int uxml_nextChar(XmlReader &r) {
  int c = uxml_peekChar(r);
  // The end stays pending, so every later call reports it too and no caller reads past it.
  if (c == kEnd) return kEnd;
  r.pending = kNone;
  if (c != '&') return c;
  // Ten characters and the terminator.
  char name[11];
  int n = 0;
  for (;;) {
    // Tested before reading, so with a ten-character name the ";" is left in the input and becomes
    // ordinary text.
    if (n == 10) return '~';
    int e = rawChar(r);
    if (e == EOF) {
      // Input ending inside an entity counts as the end of input, not as an unknown entity.
      r.pending = kEnd;
      return kEnd;
    }
    if (e == ';') break;
    name[n++] = static_cast<char>(e);
  }
  name[n] = 0;
  if (strcmp(name, "gt") == 0) return '>';
  if (strcmp(name, "lt") == 0) return '<';
  if (strcmp(name, "quot") == 0) return '"';
  if (strcmp(name, "apos") == 0) return '\'';
  if (strcmp(name, "amp") == 0) return '&';
  return '~';
}

void skipWhite(XmlReader &r) {
  while (isSpace(uxml_peekChar(r))) uxml_nextChar(r);
}

// token := white* (char - ("=" | ">" | "/" | white))*
const std::string &uxml_skipSpace(XmlReader &r) {
  // Callers get a reference to this buffer and must use or copy the name before the next token is
  // read.
  r.token.clear();
  skipWhite(r);
  for (;;) {
    int c = uxml_peekChar(r);
    // Quotes and "<" do not end a token. The character that does end it is left pending for the
    // caller to test.
    if (c == kEnd || c == '=' || c == '>' || c == '/' || isSpace(c)) break;
    c = uxml_nextChar(r);
    if (c == kEnd) break;
    r.token.push_back(static_cast<char>(c));
  }
  return r.token;
}

std::string trimSpace(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

// element := "<" name (white* attribute)* white* ("/>" | ">" content "</" white* name ">")
// attribute := name ["="] quote chars quote
// The "<" has been taken.  Null on any failure; the partial node is freed.
XmlNode *uxml_parseElement(XmlReader &r, unsigned depth) {
  // The root has depth 0, so depth 1000 is still accepted and 1001 is refused.
  if (depth > kMaxDepth) return nullptr;
  const std::string &name = uxml_skipSpace(r);
  if (name.empty()) return nullptr;
  XmlNode *node = uxml_newNode(name.c_str());
  // Frees the node with everything attached so far. Children and attributes must therefore be
  // attached as soon as they are complete enough to be freed.
  auto fail = [&]() -> XmlNode * {
    uxml_destroyTree(node);
    return nullptr;
  };
  for (;;) {
    skipWhite(r);
    int c = uxml_peekChar(r);
    if (c == '/') {
      uxml_nextChar(r);
      if (uxml_peekChar(r) != '>') return fail();
      uxml_nextChar(r);
      return node;
    }
    if (c == '>') break;
    if (c == kEnd) return fail();
    const std::string &aname = uxml_skipSpace(r);
    if (aname.empty()) return fail();
    XmlAttribute *attr = uxml_newAttribute(aname.c_str());
    // Attached before its value is read, so a failure below frees it along with the node.
    uxml_addAttribute(node, attr);
    // Blanks are not skipped on either side of the "=", so both `a ="1"` and `a= "1"` fail at the
    // quote test.
    if (uxml_peekChar(r) == '=') uxml_nextChar(r);
    int quote = uxml_peekChar(r);
    if (quote != '"' && quote != '\'') return fail();
    uxml_nextChar(r);
    std::string value;
    for (;;) {
      // The closing quote is tested before decoding, so "&quot;" inside a double-quoted value is
      // just a character. At the end of input the loop merely stops; the check at the top of the
      // outer loop then fails the element.
      int v = uxml_peekChar(r);
      if (v == kEnd) break;
      if (v == quote) {
        uxml_nextChar(r);
        break;
      }
      v = uxml_nextChar(r);
      if (v == kEnd) break;
      value.push_back(static_cast<char>(v));
    }
    uxml_setAttributeValue(attr, value.c_str());
  }
  uxml_nextChar(r);  // the ">"
  std::string text;
  for (;;) {
    // `c` is the raw character and `taken` the decoded one. For "&lt;" they are "&" and "<", so
    // the "<" goes to the text. `taken` can be the end while `c` is not, when the input stops
    // inside an entity.
    int c = uxml_peekChar(r);
    int taken = uxml_nextChar(r);
    if (c != '<') {
      if (c == kEnd || taken == kEnd) return fail();
      text.push_back(static_cast<char>(taken));
      continue;
    }
    if (uxml_peekChar(r) == '/') break;
    // The "<" has just been taken, as the callee expects. On failure it has freed its own part,
    // and this node frees the rest.
    XmlNode *child = uxml_parseElement(r, depth + 1);
    if (child == nullptr) return fail();
    uxml_addChild(node, child);
  }
  uxml_nextChar(r);  // the "/"
  std::string endName = uxml_skipSpace(r);
  if (uxml_peekChar(r) != '>') return fail();
  uxml_nextChar(r);
  if (endName != node->name) return fail();
  // The pieces around all children were collected in one string and are trimmed only at its outer
  // ends. Blanks and line breaks between child elements alone thus give "".
  uxml_setText(node, trimSpace(text).c_str());
  return node;
}

}  // namespace

// Stops right after the root's closing ">" and neither reads nor checks what follows. The caller
// still closes the stream and owns the tree.
XmlNode *uxml_read(FILE *stream) {
  if (stream == nullptr) return nullptr;
  // The declaration line: at most 255 characters, the rest ignored.
  char line[256];
  size_t n = 0;
  int c;
  while (n < sizeof line - 1 && (c = fgetc(stream)) != EOF) {
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // Skips the rest of a longer line only when the newline has not been read yet. If it was the
  // 255th character, skipping would swallow the root's line.
  if (n == sizeof line - 1 && line[n - 1] != '\n') {
    while ((c = fgetc(stream)) != EOF && c != '\n') {
    }
  }
  // Only this prefix is compared, so 1.0 and 1.1 both pass and the encoding is not examined.
  // `line` has no terminator, hence the length test before memcmp.
  static const char kDecl[] = "<?xml version=\"1.";
  if (n < sizeof kDecl - 1 || memcmp(line, kDecl, sizeof kDecl - 1) != 0) return nullptr;
  XmlReader r;
  r.in = stream;
  // Blanks are not skipped here, but a comment is: `<!-- c --><r/>` is accepted, while a line
  // break between the two fails.
  if (uxml_peekChar(r) != '<') return nullptr;
  uxml_nextChar(r);
  return uxml_parseElement(r, 0);
}

// ---- writer --------------------------------------------------------------

namespace {

// Used for names, texts and values alike. The apostrophe needs no escape because values are
// written in double quotes.
bool uxml_writeEscaped(const char *s, FILE *out) {
  for (; *s; s++) {
    const char *rep = nullptr;
    switch (*s) {
      case '"': rep = "&quot;"; break;
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      default: break;
    }
    if (rep ? fputs(rep, out) < 0 : fputc(*s, out) == EOF) return false;
  }
  return true;
}

bool writeBlanks(unsigned n, FILE *out) {
  for (unsigned i = 0; i < n; i++)
    if (fputc(' ', out) == EOF) return false;
  return true;
}

// Returns false at the first failed write, so the output may then end in the middle of a tag.
bool uxml_writeNode(const XmlNode *node, unsigned depth, FILE *out) {
  bool hasAttrs = vec_size(node->attributes) != 0;
  if (!writeBlanks(2 * depth, out) || fputc('<', out) == EOF || !uxml_writeEscaped(node->name, out))
    return false;
  for (uint32_t i = 0; i < vec_size(node->attributes); i++) {
    const XmlAttribute *a = static_cast<const XmlAttribute *>(vec_elementAt(node->attributes, i));
    if (fputc(' ', out) == EOF || !uxml_writeEscaped(a->name, out) || fputs("=\"", out) < 0 ||
        !uxml_writeEscaped(a->value, out) || fputc('"', out) == EOF)
      return false;
  }
  if (vec_size(node->children) == 0 && node->text[0] == 0) return fputs("/>\n", out) >= 0;
  // All text goes in front of the children. A document with text between its children is therefore
  // written back with the pieces joined at the start.
  if (fputc('>', out) == EOF || !uxml_writeEscaped(node->text, out)) return false;
  // The line break, and the blanks before the end tag below, become part of the element's text
  // when read back: `<a k="v">x` is followed by a newline. The reader trims them, so the text "x"
  // survives.
  if ((depth == 0 || hasAttrs) && fputc('\n', out) == EOF) return false;
  for (uint32_t i = 0; i < vec_size(node->children); i++)
    if (!uxml_writeNode(static_cast<const XmlNode *>(vec_elementAt(node->children, i)), depth + 1, out))
      return false;
  // Nodes without attributes get no indentation here, so their end tag follows directly on the
  // text or on the last child's line break.
  if (hasAttrs && !writeBlanks(2 * depth, out)) return false;
  return fputs("</", out) >= 0 && uxml_writeEscaped(node->name, out) && fputs(">\n", out) >= 0;
}

}  // namespace

// Bytes are passed through unconverted, so the strings must already be UTF-8 to match the
// declaration. The stream is neither flushed nor closed, so an error on buffered output may show
// up only when the caller does that.
bool uxml_write(const XmlNode *root, FILE *stream) {
  if (fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", stream) < 0) return false;
  return uxml_writeNode(root, 0, stream);
}
