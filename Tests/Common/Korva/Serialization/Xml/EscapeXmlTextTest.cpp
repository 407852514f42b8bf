/*
 * Checks that EscapeXmlText and RestoreXmlControlCharacters undo each other across a real XML
 * parse. Pairs of input and output pin the exact references; the second test then puts each
 * escaped text into a small document, has xmllint judge it, parses it with tinyxml2 and restores
 * what comes back.
 */
#include "XmlLint.h"

#include <Korva/Serialization/Xml/EscapeXmlText.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

namespace Korva::Serialization {
namespace {

// Frees the array EscapeXmlText hands over and turns a null result, which std::string cannot be
// built from, into a visible marker.
std::string Escape(const char* text)
{
  std::unique_ptr<char[]> escaped(EscapeXmlText(text));
  return escaped != nullptr ? escaped.get() : "<null>";
}

TEST(EscapeXmlTextTest, MarkupAndBreaksBecomeReferences)
{
  const std::pair<const char*, const char*> cases[] = {
      {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {"say \"hi\" > 2", "say &quot;hi&quot; &gt; 2"},
      {"two\twords", "two&#x09;words"},
      {"line\nfeed\rreturn", "line&#x0A;feed&#x0D;return"},
      // A text that holds a reference keeps it as text: it must read back.
      {"&#x41;x", "&amp;#x41;x"},
      {"&#x", "&amp;#x"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", "<null>"},
      {nullptr, "<null>"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, Escape(text)) << (text != nullptr ? text : "null");
}

TEST(EscapeXmlTextTest, EveryTextReadsBackThroughXmlReaders)
{
  std::string allBytes;
  // Starts at 1, since a zero byte would end the C string early.
  for (int c = 1; c < 0x80; ++c)
    allBytes += static_cast<char>(c);
  const std::string texts[] = {allBytes, "&#x41;&#x0A;", "\x01\x1F x \xEE\x80\x81 \xEE\x80\x80", "\xF0\x9F\x8E\xB5",
                               "caf\xE9 \xFF \xEF\xBF\xBE"};
  for (const std::string& text : texts)
  {
    const std::string document = "<a v=\"" + Escape(text.c_str()) + "\">" + Escape(text.c_str()) + "</a>";
    EXPECT_EQ("", Testing::XmlLintProblems(document));

    // Entity processing is on, so the parser resolves the references; otherwise the escaped
    // spelling would come back.
    tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(tinyxml2::XML_SUCCESS, parsed.Parse(document.c_str()));
    for (const char* read : {parsed.RootElement()->Attribute("v"), parsed.RootElement()->GetText()})
    {
      std::unique_ptr<char[]> restored(RestoreXmlControlCharacters(read));
      EXPECT_EQ(text, restored.get());
    }
  }
  EXPECT_EQ(nullptr, RestoreXmlControlCharacters(nullptr));
}

} // namespace
} // namespace Korva::Serialization
