// The small XML facility of the toolchain: an element tree in memory, a
// reader for the subset of XML that our own files use (the installation
// manifest, the driver's memory description, the coverage data) and a writer
// that produces that subset.
//
// This is not a general XML parser: there is no document type, no processing
// instruction after the declaration line, no character section and no
// numeric character reference.  Strings are byte strings; no encoding is
// interpreted.  A node owns its name, text, children and attributes.
#pragma once

#include <cstdio>

struct Vector;

// One attribute.  The first two fields mirror XmlNode's name and text, so
// the name and text accessors serve an attribute as well.
struct XmlAttribute {
  char *name;
  char *value;
};

// One element: name, character data (leading and trailing white space
// removed when read), children and attributes in document order.
struct XmlNode {
  char *name;
  char *text;
  Vector *children;    // of XmlNode*
  Vector *attributes;  // of XmlAttribute*
};

// ---- tree ----------------------------------------------------------------
XmlNode *uxml_newNode(const char *name);
void uxml_freeNode(XmlNode *node);     // not its children nor attributes
void uxml_destroyTree(XmlNode *node);  // everything below as well
Vector *uxml_children(const XmlNode *node);    // new vector; caller destroys it
Vector *uxml_attributes(const XmlNode *node);  // new vector; caller destroys it
const char *uxml_name(const XmlNode *node);
const char *uxml_text(const XmlNode *node);
const char *uxml_name(const XmlAttribute *attr);
const char *uxml_text(const XmlAttribute *attr);
void uxml_setName(XmlNode *node, const char *name);
void uxml_setText(XmlNode *node, const char *text);
void uxml_setName(XmlAttribute *attr, const char *name);
void uxml_setText(XmlAttribute *attr, const char *text);
void uxml_setChildren(XmlNode *node, Vector *children);
void uxml_setAttributes(XmlNode *node, Vector *attributes);
void uxml_addChild(XmlNode *node, XmlNode *child);
void uxml_addAttribute(XmlNode *node, XmlAttribute *attr);
void uxml_removeChild(XmlNode *node, XmlNode *child);
void uxml_removeAttribute(XmlNode *node, XmlAttribute *attr);
XmlAttribute *uxml_findAttribute(const XmlNode *node, const char *name);

XmlAttribute *uxml_newAttribute(const char *name);
void uxml_freeAttribute(XmlAttribute *attr);
const char *uxml_attributeName(const XmlAttribute *attr);
const char *uxml_attributeValue(const XmlAttribute *attr);
void uxml_setAttributeName(XmlAttribute *attr, const char *name);
void uxml_setAttributeValue(XmlAttribute *attr, const char *value);

// ---- reading and writing -------------------------------------------------
// The root element of the document in the stream, or null when the document
// is outside the subset or malformed.  Nothing is reported.
XmlNode *uxml_read(FILE *stream);
// Writes the declaration line and the tree; false at the first failed write.
bool uxml_write(const XmlNode *root, FILE *stream);
