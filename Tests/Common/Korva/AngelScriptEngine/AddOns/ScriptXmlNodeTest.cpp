/*
 * Checks the XML functions offered to scripts: parsing text into XmlNode trees, writing trees
 * back, refusing trees that cannot be written, and the file variants. Script helpers declared by
 * the fixture turn a whole tree, or the result of a write, into one string, so each check is a
 * single string comparison. Output is also handed to the external xmllint tool and parsed again,
 * which tests the writer against a second reader. The file case stands apart, since it needs a
 * script with file permission.
 */
#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

// xmllint's verdict on a document: its status, 0 when well-formed.
int XmlLintStatus(const std::string& document)
{
  // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char path[] = "/tmp/korva-xml-XXXXXX";
  const int fd = mkstemp(path);
  // Like a failing xmllint, -1 differs from 0, so a caller expecting success fails here too.
  if (fd < 0)
    return -1;
  // The stream takes over the descriptor, so the fclose below closes both.
  FILE* file = fdopen(fd, "wb");
  fwrite(document.data(), 1, document.size(), file);
  // Must come before xmllint starts: closing flushes the buffered text to the file.
  fclose(file);
  // The shell returns a nonzero status as well when xmllint cannot be started, so 0 means that it
  // ran and accepted the document.
  const int status = std::system(("xmllint --noout " + std::string(path) + " 2>/dev/null").c_str());
  std::remove(path);
  return status;
}

class ScriptXmlNodeTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  // Describe sorts the attribute keys because a dictionary promises no order. Types appear as
  // numbers: 0 for an element, 1 for a comment, 2 for text. Written gives the XML, or the word
  // "false" when XmlWrite refuses the tree.
  ScriptXmlNodeTest() : script(GetParam())
  {
    // Prints a tree as type:name[attributes](children) for the checks.
    EXPECT_TRUE(script.Declare(R"as(
      string Describe(XmlNode@ node) {
        if (node is null) return "null";
        string text = "" + int(node.type) + ":" + node.name;
        array<string>@ keys = node.attributes.getKeys();
        keys.sortAsc();
        if (keys.length() > 0) {
          text += "[";
          for (uint i = 0; i < keys.length(); i++) {
            string value; node.attributes.get(keys[i], value);
            text += (i > 0 ? " " : "") + keys[i] + "=" + value;
          }
          text += "]";
        }
        if (node.childNodes.length() > 0) {
          text += "(";
          for (uint i = 0; i < node.childNodes.length(); i++) text += (i > 0 ? "," : "") + Describe(node.childNodes[i]);
          text += ")";
        }
        return text;
      }
      string Written(XmlNode@ node, bool sorted) {
        string text = "unchanged";
        bool ok = XmlWrite(node, text, sorted);
        return ok ? text : "false";
      }
      string Read(const string& in text) { return Describe(XmlParse(text)); }
      )as"));
  }

  // The document travels inside a script string literal, so its quotes, backslashes and line
  // breaks are escaped first. A failed parse comes back as "null" through Describe.
  std::string Read(const std::string& document)
  {
    return script.Evaluate("return Read(\"" + Testing::EscapedForScript(document) + "\");");
  }

  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, ScriptXmlNodeTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

TEST_P(ScriptXmlNodeTest, ParsesTheRootElementWithItsNodes)
{
  // The comment before the root is not part of the tree, while the one inside it becomes a node.
  // Entities are decoded, so "x &amp; y" is stored as "x & y".
  EXPECT_EQ(Read("<?xml version=\"1.0\"?><!-- before --><root a=\"1\" b=\"x &amp; y\"><c/><!--c2-->text</root>"),
            "0:root[a=1 b=x & y](0:c,1:c2,2:text)");
  // Text keeps its spaces and line breaks; blanks between elements are no
  // nodes.
  EXPECT_EQ(Read("<r>\n  <a>  two  words\n</a>\n  <b/>\n</r>"), "0:r(0:a(2:  two  words\n),0:b)");
  for (const char* broken : {"", "no xml", "<a>", "<a></b>", "<!-- only a comment -->", "<a>\x01</a>", "<a>&#0;</a>"})
    EXPECT_EQ(Read(broken), "null") << broken;
}

TEST_P(ScriptXmlNodeTest, WritesTreesAsCompactXml)
{
  // Some entries are left out without failing the write: the attribute with an empty key, the one
  // holding a number, and the null child. Sorting puts a before b although b was added first.
  EXPECT_EQ(script.Evaluate(R"(
    XmlNode root; root.name = "r";
    root.attributes["b"] = "2"; root.attributes["a"] = "<1>";
    root.attributes[""] = "empty key"; root.attributes["n"] = 5;
    XmlNode child; child.name = "c"; root.childNodes.insertLast(child);
    XmlNode text; text.type = kXmlText; text.name = "x & y"; child.childNodes.insertLast(text);
    XmlNode comment; comment.type = kXmlComment; comment.name = " note "; root.childNodes.insertLast(comment);
    root.childNodes.insertLast(null);
    return Written(root, true);)"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"&lt;1&gt;\" b=\"2\"><c>x &amp; y</c><!-- note --></r>");
  // Unsorted, the same attributes in the dictionary's order; the empty key
  // and the number stay out either way.
  const std::string unsorted = script.Evaluate(R"(
    XmlNode root; root.name = "r"; root.attributes["b"] = "2"; root.attributes["a"] = "1";
    root.attributes[""] = "e"; root.attributes["n"] = 5.5;
    return Written(root, false);)");
  // Without sorting either order is right, so both texts are accepted.
  EXPECT_TRUE(unsorted == "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\" b=\"2\"/>" ||
              unsorted == "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r b=\"2\" a=\"1\"/>")
      << unsorted;
  // A text node may also be the top of the written tree, and its "<" is still escaped.
  EXPECT_EQ(script.Evaluate(R"(XmlNode text; text.type = kXmlText; text.name = "a<b"; return Written(text, false);)"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>a&lt;b");
}

// A tree that cannot be written as XML that reads back is refused, and the
// output string is left as it was.
TEST_P(ScriptXmlNodeTest, RefusesTreesThatWouldNotReadBack)
{
  // Each snippet must name its top node n, because the code added in the loop uses it. The cases
  // cover a type beyond 0 to 2, names and attribute keys that are not XML names, a control
  // character XML forbids, "--" within a comment or "-" at its end, and \xC3, a UTF-8 lead byte
  // without its continuation.
  const char* cases[] = {
      R"(XmlNode n; n.type = XmlNodeType(3); n.name = "a";)",
      R"(XmlNode n; n.name = "";)",
      R"(XmlNode n; n.name = "two words";)",
      R"(XmlNode n; n.name = "a"; n.attributes["b c"] = "1";)",
      R"(XmlNode n; n.name = "a"; n.attributes["b"] = "\x01";)",
      R"(XmlNode n; n.type = kXmlComment; n.name = "a--b";)",
      R"(XmlNode n; n.type = kXmlComment; n.name = "ends-";)",
      R"(XmlNode n; n.type = kXmlText; n.name = "\xC3";)",
      // Deeper than the parser reads back, and a node that is its own child.
      R"(XmlNode n; n.name = "a"; XmlNode@ at = n;
       for (int i = 0; i < 200; i++) { XmlNode c; c.name = "a"; at.childNodes.insertLast(c); @at = c; })",
      R"(XmlNode n; n.name = "a"; n.childNodes.insertLast(n);)",
  };
  // The children are dropped after the write, which also breaks the cycle of the node that
  // contains itself.
  for (const char* tree : cases)
    EXPECT_EQ(
        script.Evaluate(std::string(tree) + " string text = Written(n, true); n.childNodes.resize(0); return text;"),
        "false")
        << tree;
}

// What XmlWrite makes, xmllint accepts, and it reads back to the same text.
TEST_P(ScriptXmlNodeTest, RoundTripsThroughXmlLint)
{
  // The hex escapes are UTF-8 bytes for characters outside ASCII. The tab is a deliberate trial:
  // XML parsers turn a literal tab in an attribute into a space, so it has to be written as a
  // character reference to survive.
  const std::string written = script.Evaluate(R"(
    XmlNode root; root.name = "skin"; root.attributes["title"] = "Caf\xC3\xA9 \"quoted\" & <tagged>";
    root.attributes["tab"] = "a\tb"; root.attributes["ns:attr"] = "x";
    XmlNode text; text.type = kXmlText; text.name = "  spaced\nlines & \xE2\x82\xAC ";
    root.childNodes.insertLast(text);
    for (int i = 0; i < 3; i++) {
      XmlNode child; child.name = "item" + i; child.attributes["index"] = "" + i;
      XmlNode note; note.type = kXmlComment; note.name = " n" + i + " ";
      child.childNodes.insertLast(note);
      root.childNodes.insertLast(child);
    }
    return Written(root, true);)");
  // Tests that the text starts with the XML declaration. A refused write gives "false" and stops
  // the case here.
  ASSERT_EQ(written.rfind("<?xml", 0), 0u) << written;
  EXPECT_EQ(XmlLintStatus(written), 0) << written;
  // Attributes are written sorted both times, so their order cannot make the two texts differ.
  EXPECT_EQ(script.Evaluate("return Written(XmlParse(\"" + Testing::EscapedForScript(written) + "\"), true);"),
            written);
}

TEST(ScriptXmlNode, FilesAreReadAndWrittenWithFileAccess)
{
  Korva::Testing::CTestFolder folder;
  // The second permission is the one that opens files, as in the graphics fixture.
  CScriptFixture script(EScriptCallForm::kNative, CScriptPermissions{false, true});
  const std::string path = folder.Join("tree.xml");
  // The returned text is written from the tree read back, so it covers saving and loading
  // together. A path without a file gives a null node and does not raise.
  EXPECT_EQ(script.Evaluate(R"(
    XmlNode root; root.name = "r"; root.attributes["k"] = "v";
    XmlNode child; child.name = "c"; root.childNodes.insertLast(child);
    bool written = XmlWriteFile(root, ")" +
                            path + R"(");
    XmlNode@ read = XmlParseFile(")" +
                            path + R"(");
    XmlNode@ missing = XmlParseFile(")" +
                            path + R"(.missing");
    string text; XmlWrite(read, text);
    return "" + written + " " + (missing is null) + " " + text;)"),
            "true true <?xml version=\"1.0\" encoding=\"UTF-8\"?><r k=\"v\"><c/></r>");
}

} // namespace
} // namespace Korva::AngelScriptEngine
