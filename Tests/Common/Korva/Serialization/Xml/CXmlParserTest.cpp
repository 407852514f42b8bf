#include <Korva/Serialization/Xml/CXmlBaseDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Xml/CXmlParser.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/CXmlTree.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <optional>
#include <string>
#include <string_view>

namespace Korva::Serialization {
namespace {

std::string Printed(const CXmlTree& tree)
{
  CXmlPrinter printer(true, 256);
  tree.Print(printer);
  return std::string(printer.GetText());
}

// The oracle: tinyxml2 parsing the text, taken over by the tree as the data
// object did before it had a parser of its own. Empty when refused.
std::optional<std::string> ThroughTinyXml(std::string_view text, CXmlTree::EChildKey key)
{
  tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
  if (parsed.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    return std::nullopt;
  CXmlTree tree(key);
  if (tree.Load(parsed, text.find("&#") != std::string_view::npos) != CXmlTree::ELoad::kLoaded)
    return std::nullopt;
  return Printed(tree);
}

std::optional<std::string> ThroughParser(std::string_view text, CXmlTree::EChildKey key)
{
  CXmlTree tree(key);
  const CXmlParser::SResult result = CXmlParser::Parse(text, tree);
  EXPECT_EQ(result.loaded, result.reason.empty()) << text;
  if (!result.loaded)
  {
    EXPECT_EQ(Printed(tree), "") << "a refused text leaves the tree cleared: " << text;
    return std::nullopt;
  }
  return Printed(tree);
}

// Texts that keep the character rules (the data object refuses the others
// before parsing), each where tinyxml2 has a rule of its own: both readers
// accept the same ones and hold the same tree.
TEST(CXmlParserTest, AcceptsAndReadsWhatTinyXmlDoes)
{
  auto nest = [](int open, std::string_view innermost) {
    std::string text;
    for (int i = 0; i < open; ++i)
      text += "<e>";
    text += innermost;
    for (int i = 0; i < open; ++i)
      text += "</e>";
    return text;
  };
  const char* const texts[] = {
      "<a/>",
      "  \n<a/>\n ",
      "\xEF\xBB\xBF<a/>",
      " \t\xEF\xBB\xBF<a/>", // white space before the byte order mark
      "\xEF\xBB\xBF",
      "",
      "   ",
      "<a x=\"1\" y='2'z=\"3\"/>",
      "<a x = \"1\"/>",
      "< a/>",
      "<a></a >",
      "<a></ a>",
      "<a/ >",
      "<a x=\"1\" x=\"2\"/>",
      "<a><b/></c></a>",
      "<a>< /a/></a>", // an end tag closed by "/>" is an empty element
      "<a>< /b x=\"1\" x=\"2\"></a>",
      "<a>< /a x=\"1\"></a>",
      "<a/></b>",
      "<a/></b> <c/>", // nothing after an end tag outside every element is read
      "</b><a/>",
      "<a/><b/>",
      "<a/>text",
      "<a/>text<b/>",
      "&#32;<a/>",
      "&#32;<?xml version=\"1.0\"?><a/>",
      "<?xml version=\"1.0\"?><?other?><a/>",
      "<!-- c --><?xml version=\"1.0\"?><a/>",
      "<a><?xml?></a>",
      "<!DOCTYPE a><!-- c --><a/><!-- after -->",
      "<![CDATA[x]]><a/>",
      "<a><![CDATA[ <x> & \r\n ]]></a>",
      "<a>x<![CDATA[y]]>z<!--c-->w</a>",
      "<a>  spaced text  </a>",
      "<a> <b/> </a>",
      "<a>\r\n\n\r\r\n\n\r</a>",
      "<a x=\"\r\n\n\r\r\"/>",
      "<a><!--\r\n\r--></a>",
      "<a>&lt;&gt;&amp;&quot;&apos;</a>",
      "<a x=\"&lt;&amp;&#65;&#x42;&#x10FFFF;&#xE9;\"/>",
      "<a>&#13;</a>",
      "<a>&#32;&#9;&#10;</a>",
      "<a x=\"&#13;\"/>",
      "<a>&#x20;text&#13;</a>",
      "<a:b c:d=\"1\" _e.f-g=\"2\"/>",
      "<\xC3\xA9 \xC3\xA0=\"1\"/>",
      "<a x=\"1\"",
      "<a x=\"1/>",
      "<a x/>",
      "<a x=1/>",
      "<a><b></a>",
      "<a>",
      "<a>text",
      "<1a/>",
      "<>",
      "<a><!-- open</a>",
      "<a><![CDATA[open</a>",
      "<a><?pi</a>",
      "<!DOCTYPE a",
      "<a b=\"x\"><c name=\"k\">1</c><c name=\"k\">2</c></a>",
  };
  for (const CXmlTree::EChildKey key : {CXmlTree::EChildKey::kElementName, CXmlTree::EChildKey::kNameAttribute})
  {
    for (const char* text : texts)
      EXPECT_EQ(ThroughParser(text, key), ThroughTinyXml(text, key)) << text;
    // tinyxml2 reads an element's content at one level deeper than the
    // element and stops at 100 levels.
    for (const int depth : {97, 98, 99, 100})
      for (const std::string_view innermost : {"", "<x/>", "<x></x>"})
      {
        const std::string text = nest(depth, innermost);
        EXPECT_EQ(ThroughParser(text, key), ThroughTinyXml(text, key)) << depth << " " << innermost;
      }
  }
}

// A refused text says why and where, and the data object passes it on; the
// next load that succeeds clears it.
TEST(CXmlParserTest, RefusalsSayWhatAndWhere)
{
  struct SCase
  {
    std::string_view text;
    std::string_view reason;
    size_t offset;
  };
  const SCase cases[] = {
      {"", "the document is empty", 0},
      {"<a><b></c></a>", "an end tag that does not match its element", 6},
      {"<a x=\"1\" x=\"2\"/>", "an attribute name given twice", 0},
      {"<a/><b/>", "a second element outside the root element", 4},
      {"<a>text", "a text runs to the end of the document", 3},
      {"<a><b>", "an element has no end tag", 4},
      {"<!-- c -->", "the document has no element", 10},
      {"<a/><?xml?>", "a declaration after other content", 4},
      {"<a x=1/>", "an attribute value without quotes", 3},
  };
  for (const SCase& c : cases)
  {
    CXmlTree tree(CXmlTree::EChildKey::kElementName);
    const CXmlParser::SResult result = CXmlParser::Parse(c.text, tree);
    EXPECT_FALSE(result.loaded) << c.text;
    EXPECT_EQ(result.reason, c.reason) << c.text;
    EXPECT_EQ(result.offset, c.offset) << c.text;
  }
  CXmlDataObject document("Root", 0);
  EXPECT_FALSE(document.LoadFromString("<a><b></c></a>", 14));
  EXPECT_EQ(document.GetLoadError(), "an end tag that does not match its element at byte 6");
  EXPECT_FALSE(document.LoadFromString("<a>\x01</a>", 8));
  EXPECT_FALSE(document.GetLoadError().empty());
  EXPECT_TRUE(document.LoadFromString("<a v=\"1\"/>", 10));
  EXPECT_EQ(document.GetLoadError(), "");
}

} // namespace
} // namespace Korva::Serialization
