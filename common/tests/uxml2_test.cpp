// The XML subset: reading (declaration line, comments, entities, attribute
// quoting, text joining, end-tag rules, failures) and writing (layout and
// escaping), and a write-read round trip.
#include "common/uxml2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/vector.h"

namespace {

// The stream reads the string's own memory, which mode "r" never writes, so the cast does not lead
// to a change of `text`. The caller owns the returned tree.
XmlNode *readText(const std::string &text) {
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  XmlNode *root = uxml_read(fp);
  fclose(fp);
  return root;
}

std::string writeText(const XmlNode *root) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *fp = open_memstream(&buf, &size);
  EXPECT_TRUE(uxml_write(root, fp));
  // `buf` and `size` are only brought up to date by a flush or close, so the stream is closed
  // before they are read. The buffer then belongs to the caller and is freed below.
  fclose(fp);
  std::string s(buf, size);
  free(buf);
  return s;
}

XmlNode *child(const XmlNode *n, uint32_t i) { return static_cast<XmlNode *>(vec_elementAt(n->children, i)); }

// Equal to the line uxml_write puts out, so it serves both as the head of test inputs and as the
// start of expected output.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Uxml, ReadsElementsAttributesAndText) {
  XmlNode *root = readText(kDecl +
                           "<root a=\"1\" b='x\"y'>\n"
                           "  before <!-- a comment --> <leaf c=\"it's\">  text &lt;&amp; </leaf> after\n"
                           "  <empty/><empty2 k='v' />\n"
                           "</root>\n");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(uxml_name(root), "root");
  EXPECT_EQ(vec_size(root->attributes), 2u);
  EXPECT_STREQ(uxml_attributeValue(uxml_findAttribute(root, "a")), "1");
  EXPECT_STREQ(uxml_attributeValue(uxml_findAttribute(root, "b")), "x\"y");
  // Names are compared with strcmp, so case counts.
  EXPECT_EQ(uxml_findAttribute(root, "A"), nullptr);
  // The three inner blanks are the one before the comment, the one after it and the one after
  // `</leaf>`. Only the outer ends of the joined text are trimmed.
  EXPECT_STREQ(uxml_text(root), "before   after");  // pieces around children joined
  ASSERT_EQ(vec_size(root->children), 3u);
  EXPECT_STREQ(uxml_text(child(root, 0)), "text <&");
  EXPECT_STREQ(uxml_attributeValue(uxml_findAttribute(child(root, 0), "c")), "it's");
  EXPECT_STREQ(uxml_name(child(root, 1)), "empty");
  EXPECT_EQ(vec_size(child(root, 1)->children), 0u);
  EXPECT_STREQ(uxml_name(child(root, 2)), "empty2");
  EXPECT_EQ(vec_size(child(root, 2)->attributes), 1u);
  uxml_destroyTree(root);
}

TEST(Uxml, EntitiesOutsideTheFiveReadAsTilde) {
  // The long name loses "toolongent", its first ten characters, to one "~", and "ityname;" stays
  // as plain text. The numeric reference "&#65;" is not decoded either: "#65" is just another
  // unknown name.
  XmlNode *root = readText(kDecl + "<r>a&nbsp;b&#65;c&gt;&quot;&apos;&toolongentityname;d</r>");
  ASSERT_NE(root, nullptr);
  // Ten characters without ";" are consumed and give one "~".
  EXPECT_STREQ(uxml_text(root), "a~b~c>\"'~ityname;d");
  uxml_destroyTree(root);
}

TEST(Uxml, EntityNeverOpensMarkup) {
  // The parser tests the peeked "&", not the decoded "<", so the decoded character can only land
  // in the text.
  XmlNode *root = readText(kDecl + "<r>&lt;x&gt;</r>");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(uxml_text(root), "<x>");
  EXPECT_EQ(vec_size(root->children), 0u);
  uxml_destroyTree(root);
}

TEST(Uxml, EndTagRules) {
  // The end name is read by uxml_skipSpace, which skips blanks in front of a token but stops at
  // the first one behind it. The ">" must therefore follow the name directly.
  XmlNode *ok = readText(kDecl + "<r><a>x</ a></r>");  // blank after "</" accepted
  ASSERT_NE(ok, nullptr);
  uxml_destroyTree(ok);
  EXPECT_EQ(readText(kDecl + "<r><a>x</a ></r>"), nullptr);  // blank before ">" fails
  EXPECT_EQ(readText(kDecl + "<r><a>x</b></r>"), nullptr);
}

// In the second input the "<" of the second comment is taken as the start of an element named
// "!--", which then fails on the attribute "two" without a value. In the third, the third dash is
// consumed where ">" was expected, the scan starts over at ">" and runs to the end of input.
TEST(Uxml, CommentsBetweenElements) {
  XmlNode *ok = readText(kDecl + "<r><a/><!-- c --><b/></r>");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(vec_size(ok->children), 2u);
  uxml_destroyTree(ok);
  // The character after a comment is not examined for another comment.
  EXPECT_EQ(readText(kDecl + "<r><!-- one --><!-- two --></r>"), nullptr);
  // Three dashes before ">" do not end a comment.
  EXPECT_EQ(readText(kDecl + "<r><!-- x ---></r>"), nullptr);
}

TEST(Uxml, MalformedDocumentsGiveNone) {
  const char *const cases[] = {
      "",
      "<r/>\n",                                       // no declaration
      "<?xml version=\"2.0\"?>\n<r/>",                // wrong version
      "<?xml version=\"1.0\"?><r/>\n",                // root on the declaration line
      "<?xml version=\"1.0\"?>\n <r/>",               // second line does not start with "<"
      "<?xml version=\"1.0\"?>\n<r>",                 // input ends inside an element
      "<?xml version=\"1.0\"?>\n<r a=1/>",            // unquoted value
      "<?xml version=\"1.0\"?>\n<r a/>",              // attribute without value
      "<?xml version=\"1.0\"?>\n<r/ >",               // "/" not followed by ">"
      "<?xml version=\"1.0\"?>\n< >",                 // empty name
      "<?xml version=\"1.0\"?>\n<r =\"x\"/>",         // empty attribute name
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r><r/>",    // document type
      "<?xml version=\"1.0\"?>\n<r><?pi x?></r>",     // processing instruction
      "<?xml version=\"1.0\"?>\n<r a=\"unterminated", // value up to end of input
  };
  // The document is added to the message because all cases share this one check.
  for (const char *c : cases) EXPECT_EQ(readText(c), nullptr) << c;
}

TEST(Uxml, DeeplyNestedInputFailsWithoutCrashing) {
  std::string doc = kDecl;
  // Far beyond kMaxDepth (1000). The parser must give up on depth; recursing once for each tag
  // could exhaust the stack before the end of input is noticed.
  for (int i = 0; i < 100000; i++) doc += "<a>";
  EXPECT_EQ(readText(doc), nullptr);
}

TEST(Uxml, WriterLayout) {
  XmlNode *root = uxml_newNode("pkg");
  XmlNode *content = uxml_newNode("content");
  XmlAttribute *stamp = uxml_newAttribute("stamp");
  uxml_setAttributeValue(stamp, "1\"2");
  uxml_addAttribute(content, stamp);
  uxml_addChild(root, content);
  XmlNode *file = uxml_newNode("file");  // no attributes, with children
  uxml_addChild(content, file);
  XmlNode *leaf = uxml_newNode("hash");
  // The apostrophe stays as it is: attribute values are written in double quotes, so it never
  // needs escaping.
  uxml_setText(leaf, "a<b&c>'");
  uxml_addChild(file, leaf);
  // Names are escaped like text, and a node with neither text nor children takes the short form
  // "/>".
  uxml_addChild(content, uxml_newNode("e<&"));
  EXPECT_EQ(writeText(root), kDecl +
                                 "<pkg>\n"
                                 "  <content stamp=\"1&quot;2\">\n"
                                 "    <file>      <hash>a&lt;b&amp;c&gt;'</hash>\n"
                                 "</file>\n"
                                 "    <e&lt;&amp;/>\n"
                                 "  </content>\n"
                                 "</pkg>\n");
  uxml_destroyTree(root);
}

TEST(Uxml, RoundTrip) {
  XmlNode *root = uxml_newNode("r");
  XmlAttribute *a = uxml_newAttribute("q");
  // Holds both kinds of quote. The double quotes travel as "&quot;", whose peeked "&" does not
  // match the closing quote, so the value is not cut short.
  uxml_setAttributeValue(a, "it's \"quoted\" & <tagged>");
  uxml_addAttribute(root, a);
  XmlNode *c = uxml_newNode("c");
  uxml_setText(c, "x & y");
  uxml_addChild(root, c);
  XmlNode *back = readText(writeText(root));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(uxml_attributeValue(uxml_findAttribute(back, "q")), "it's \"quoted\" & <tagged>");
  ASSERT_EQ(vec_size(back->children), 1u);
  EXPECT_STREQ(uxml_text(child(back, 0)), "x & y");
  uxml_destroyTree(back);
  uxml_destroyTree(root);
}

TEST(Uxml, TreeOperations) {
  XmlNode *n = uxml_newNode("n");
  XmlNode *a = uxml_newNode("a"), *b = uxml_newNode("b");
  uxml_addChild(n, a);
  uxml_addChild(n, b);
  // Only detaches `a`, which stays alive and can be added again below.
  uxml_removeChild(n, a);
  // A copy of the child list: adding `a` to it leaves `n` unchanged until uxml_setChildren.
  Vector *kids = uxml_children(n);
  ASSERT_EQ(vec_size(kids), 1u);
  EXPECT_EQ(vec_elementAt(kids, 0), b);
  vec_add(kids, a);
  uxml_setChildren(n, kids);
  EXPECT_EQ(vec_size(n->children), 2u);
  // Destroys the list only. The nodes now hang on `n` and are freed with it.
  vec_destroy(kids);
  uxml_setName(n, "m");
  EXPECT_STREQ(uxml_name(n), "m");
  uxml_destroyTree(n);
}

}  // namespace
