// Re-emitted text read back by another XML reader (tinyxml2) gives the
// element tree and the attribute values of the original, whatever bytes the
// values hold.
#include "SkinParserTestSupport.h"
#include "Support/ModelStreams.h"

#include "Korva/Serialization/Xml/EscapeXmlText.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>

namespace Korva::AppEngine {
namespace {

// The tree as "name(a=v,...)[children]", values as the reader returns them
// with the carried control characters restored.
std::string TreeOf(const tinyxml2::XMLElement* element)
{
  // Depth-first walk: an element's own name and attributes come before its children, both in
  // document order, so a swapped attribute or a moved child changes the string. An svg with a='1'
  // around an empty g gives "svg(a=1,)[g()[]]".
  std::string tree = element->Name();
  tree += "(";
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    // The restoring call hands back a new character array, which the unique_ptr frees at the end
    // of each turn.
    const std::unique_ptr<char[]> value(Serialization::RestoreXmlControlCharacters(a->Value()));
    tree += std::string(a->Name()) + "=" + value.get() + ",";
  }
  tree += ")[";
  // Only elements are visited, so the line breaks the printer puts between tags do not count as a
  // difference.
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    tree += TreeOf(child);
  return tree + "]";
}

// Text the reader rejects comes back as "unreadable: " plus the text, so a comparison fails with
// the offending text in view instead of stopping on a null root.
std::string TreeOfText(const std::string& text)
{
  tinyxml2::XMLDocument document;
  if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
    return "unreadable: " + text;
  return TreeOf(document.RootElement());
}

TEST(CSkinParserToXmlString, ReEmittedTextReadsBackAsTheOriginal)
{
  // The second document separates references from text that merely looks like one: '&#x41;' is the
  // letter A, while '&amp;#x41;' is the six characters &#x41; and must not turn into A on the
  // second reading. Tab, line feed and carriage return stand as references because XML turns raw
  // ones in attribute values into spaces.
  const char* const documents[] = {
      "<svg w='x&lt;y' q='say \"hi\"' a=\"it's\" g='&gt;&amp;'><g/><rect/></svg>",
      "<svg ref='&#x41;&#x263A;' lit='&amp;#x41;' half='&amp;#x4' bad='&amp;#xZZ;'/>",
      "<svg ctl='a&#x9;b&#xA;c&#xD;d' utf='\xC3\xA9\xE2\x82\xAC'/>",
      "<svg><g><g><g id=''/></g></g></svg>",
  };
  for (const char* document : documents)
  {
    const Testing::SExpansion expansion = Testing::Expand(document);
    ASSERT_TRUE(expansion.result) << document;
    EXPECT_EQ(TreeOfText(expansion.text), TreeOfText(document)) << expansion.text;
  }
}

TEST(CSkinParserToXmlString, ControlCharactersAndReferencesInValuesSurvive)
{
  // Values set by a program rather than read from XML can hold any byte.
  CSkinParserToXmlString printer(nullptr);
  printer.SetReportUnknownElements(false);
  Containers::CNamedAttributes attributes;
  // Two control bytes that XML 1.0 does not allow, two markup characters, one complete look-alike
  // reference and one cut short.
  attributes.SetValue("c", "\x01\x1F<\"&#x41;&#x");
  // Calling StartElement directly bypasses the XML reader, so the bytes reach the printer as they
  // are.
  ASSERT_TRUE(printer.StartElement("E", attributes));
  ASSERT_TRUE(printer.EndElement("E"));
  const std::string text = printer.GetText();
  EXPECT_EQ(text.find('\x01'), std::string::npos) << "no raw control character in the text";
  EXPECT_EQ(text.find("<\""), std::string::npos);
  EXPECT_EQ(TreeOfText(text), "E(c=\x01\x1F<\"&#x41;&#x,)[]");
}

TEST(CSkinParserToXmlString, DirectivesRunAndAreNotPrintedAndUnknownTagsAreReported)
{
  CoreUtilities::CMemMessageLog log;
  CSkinParserToXmlString printer(&log);
  // The substituted v="1" proves that VARIABLE ran. Unloading a template that was not loaded here
  // adds no message, since the list below holds just the two unknown tags.
  ASSERT_TRUE(printer.ParseBuffer("<svg><VARIABLE id='v' value='1'/><TEMPLATE_UNLOAD template_id='none'/>"
                                  "<g v='$v$'/></svg>"));
  EXPECT_STREQ(printer.GetText(), "<svg>\n<g v=\"1\">\n</g>\n</svg>\n");
  EXPECT_EQ(Testing::MessagesOf(log),
            (std::vector<std::string>{"I:Skipping 'svg': unknown tag", "I:Skipping 'g': unknown tag"}));
}
TEST(CSkinParserToXmlString, NamesThatAreNoXmlNamesArePrintedSoThatXmllintReadsTheText)
{
  // Each byte that may not stand in a name is printed as _xHH_, so U+00D7, two bytes in UTF-8,
  // gives _xC3__x97_. A digit is refused only in first place: 9a becomes _x39_a. The literals are
  // split before a and b because a hex escape would otherwise swallow those letters.
  struct Case
  {
    const char* name;
    const char* printed;
  } cases[] = {
      {"\xC3\x97x", "_xC3__x97_x"}, // U+00D7 is no name character
      {"9a", "_x39_a"},
      {"a\xCD\xBE" "b", "a_xCD__xBE_b"}, // U+037E neither
      {"\xFF\xFE" "a", "_xFF__xFE_a"},   // no UTF-8
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xC2\xB7" "b", "a\xC2\xB7" "b"}, // U+00B7 continues a name
      {"xlink:href", "xlink:href"},
  };
  for (const Case& c : cases)
  {
    CSkinParserToXmlString printer(nullptr);
    printer.SetReportUnknownElements(false);
    Containers::CNamedAttributes attributes;
    attributes.SetValue(c.name, "v");
    ASSERT_TRUE(printer.StartElement("svg", attributes));
    Containers::CNamedAttributes none;
    ASSERT_TRUE(printer.StartElement(c.name, none));
    ASSERT_TRUE(printer.EndElement(c.name));
    ASSERT_TRUE(printer.EndElement("svg"));
    const std::string text = printer.GetText();
    const std::string expected = std::string("<svg ") + c.printed + "=\"v\">\n<" + c.printed + ">\n</" + c.printed +
                                 ">\n</svg>\n";
    EXPECT_EQ(text, expected) << c.printed;
    // The prefix of xlink:href is not declared in this text, which xmllint reports as a namespace
    // error although the name itself is well formed.
    if (std::string_view(c.name).find(':') == std::string_view::npos)
    {
      EXPECT_EQ(Korva::Testing::XmlLintErrors(text), "") << text;
    }
  }
  // The same through a definition, as a skin author would write it.
  const Testing::SExpansion expansion = Testing::Expand("<svg><DEFINE><D base_type='\xC3\x97x'/></DEFINE><D/></svg>");
  // The definition makes its base_type the printed element name, so a name held in an attribute
  // value needs the same treatment.
  EXPECT_EQ(Korva::Testing::XmlLintErrors(expansion.text), "") << expansion.text;
}
} // namespace
} // namespace Korva::AppEngine
