/*
 * Exercises CXmlDataObject through its public calls: the text it writes in its three layouts, the
 * documents it refuses, and the values that come back after a save and a load. Many tests follow
 * one round: fill a document, take its text with Save, pass that to XmlLintProblems, which returns
 * an empty string for well-formed XML, then load it into a second object of the same layout and
 * compare. Calls that fail are expected to return false and, where it is checked, to leave the
 * caller's variable alone. The limits on width and depth are taken from CXmlBaseDataObject, so the
 * tests follow them when they change. Each test builds its own documents, and those that need
 * files make their own folder.
 */
#include "XmlScratch.h"
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "XmlLint.h"

#include <Korva/Serialization/Streams/Base64.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Serializers/ISerializable.h>

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace Korva::Serialization {
namespace {

using Testing::CFunctionSerializer;
using Testing::ReadText;
using Testing::Save;

using Testing::XmlLintProblems;

// The size is passed along, so a text with a zero byte in the middle reaches the loader whole and
// is not cut off there.
bool Load(CXmlDataObject& document, const std::string& text)
{
  return document.LoadFromString(text.c_str(), text.size());
}

// Stands directly in front of the root element in the one-line form, with no line break between
// them.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST(CXmlDataObjectTest, PresetDocumentIsWrittenOnOneLine)
{
  CXmlDataObject document("Preset", 0);
  EXPECT_TRUE(document.WriteInt("version", 3));
  EXPECT_TRUE(document.WriteBool("on", true));
  EXPECT_TRUE(document.WriteDouble("gain", 0.1));
  const std::string text = Save(document);
  // Attributes appear in the order of the writes. 0.1 has no exact binary form, and its seventeen
  // digits show that: 0.10000000000000001.
  EXPECT_EQ(std::string(kDeclaration) + "<Preset version=\"3\" on=\"1\" gain=\"0.10000000000000001\"/>", text);
  EXPECT_EQ("", XmlLintProblems(text));
}

TEST(CXmlDataObjectTest, LayoutsOneAndTwoStoreValuesAsChildElements)
{
  // One filler for both layouts, so the two expected texts differ only by layout. The two bytes
  // "ab" give the Base64 text YWI=, with one character of padding.
  const auto fill = [](CXmlDataObject& document) {
    document.WriteInt("i", 1);
    document.WriteString("s", "v");
    document.WriteData("d", "ab", 2);
    document.WriteObject("o", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteFloat("f", 0.5f); }));
  };
  CXmlDataObject layout1("Root", 1);
  fill(layout1);
  EXPECT_EQ(std::string(kDeclaration) + "<Root><i>1</i><s>v</s><d>YWI=</d><o><f>0.5</f></o></Root>", Save(layout1));

  CXmlDataObject layout2("Root", 2);
  fill(layout2);
  EXPECT_EQ(std::string(kDeclaration) +
                "<Root><INTEGER name=\"i\">1</INTEGER><STRING name=\"s\">v</STRING><DATA name=\"d\">YWI=</DATA>"
                "<OBJECT name=\"o\"><FLOAT name=\"f\">0.5</FLOAT></OBJECT></Root>",
            Save(layout2));
  EXPECT_EQ("", XmlLintProblems(Save(layout1)));
  EXPECT_EQ("", XmlLintProblems(Save(layout2)));

  // Kinds are not checked on reading: the element found is read as asked.
  int number = 7;
  EXPECT_FALSE(layout2.ReadInt("s", number)); // "v" holds no number
  EXPECT_EQ(7, number);
  EXPECT_TRUE(layout2.ReadInt("i", number));
  EXPECT_EQ(1, number);
  EXPECT_EQ("1", ReadText(layout2, "i"));
  float value = 0;
  // The first function serves writing and the second reading. With only reading needed, the first
  // is null.
  CFunctionSerializer reader(nullptr, [&](const IReadDataStream& level) { return level.ReadFloat("f", value); });
  EXPECT_TRUE(layout1.ReadObject("o", reader));
  // 0.5 is exact in binary and passes through its text form unchanged, so plain equality is
  // enough.
  EXPECT_EQ(0.5f, value);
}

TEST(CXmlDataObjectTest, NumbersAreWrittenAsTheCLibraryPrintsThem)
{
  // The values cover both notations of %g, with and without an exponent, a negative zero, and the
  // ends of the range: 5e-324 is the smallest positive double, and 1.4e-45 rounds to the smallest
  // positive float.
  const double values[] = {
      0.1, 1.0, -0.0, 1e20, 1e-5, 0.0001, 123456789.0, 1.0 / 3, 5e-324, 1.4e-45, 1.7976931348623157e308, -2.5e-7};
  // snprintf takes its decimal point from the locale of the process. With a locale that prints a
  // comma, the expected texts would be wrong, not the document.
  std::setlocale(LC_NUMERIC, "C");
  for (double value : values)
  {
    CXmlDataObject document("Root", 0);
    document.WriteDouble("d", value);
    document.WriteFloat("f", static_cast<float>(value));
    char expectedDouble[64];
    char expectedFloat[64];
    // Seventeen significant digits identify any double and nine any float, so reading the text
    // gives back exactly the number written.
    std::snprintf(expectedDouble, sizeof expectedDouble, "%.17g", value);
    std::snprintf(expectedFloat, sizeof expectedFloat, "%.9g", static_cast<double>(static_cast<float>(value)));
    EXPECT_EQ(expectedDouble, ReadText(document, "d"));
    EXPECT_EQ(expectedFloat, ReadText(document, "f"));

    double readDouble = 0;
    float readFloat = 0;
    EXPECT_TRUE(document.ReadDouble("d", readDouble)) << expectedDouble;
    EXPECT_EQ(value, readDouble);
    // A double too small for a float, such as 5e-324, becomes zero in the cast, and reading it
    // back as a float is left out. The second half of the condition keeps the check for -0.0,
    // which is zero to begin with.
    if (static_cast<float>(value) != 0 || value == 0)
    {
      EXPECT_TRUE(document.ReadFloat("f", readFloat)) << expectedFloat;
      EXPECT_EQ(static_cast<float>(value), readFloat);
    }
  }
  CXmlDataObject document("Root", 0);
  document.WriteFloat("f", 0.1f);
  EXPECT_EQ("0.100000001", ReadText(document, "f"));
  document.WriteFloat("f", 1.0f);
  EXPECT_EQ("1", ReadText(document, "f"));
}

TEST(CXmlDataObjectTest, NumbersAreReadFromTheStartOfTheText)
{
  struct SCase
  {
    const char* text;
    bool found;
    int number;
  };
  // Leading spaces and one sign are accepted, and reading stops at the first character that does
  // not belong to the number, so "1.5" gives 1. A text without digits at the start fails, as does
  // 99999999999, which is beyond an int of 32 bits.
  const SCase cases[] = {
      {"12abc", true, 12}, {"  7", true, 7}, {"+3", true, 3},    {"-4", true, -4},           {"1.5", true, 1},
      {"abc", false, 99},  {"", false, 99},  {"+-1", false, 99}, {"99999999999", false, 99},
  };
  for (const auto& [text, found, number] : cases)
  {
    CXmlDataObject document("Root", 0);
    ASSERT_TRUE(Load(document, std::string("<Root v=\"") + text + "\"/>"));
    // The failing cases list 99 as their number, so the comparison below also proves that a failed
    // read leaves the variable untouched.
    int value = 99;
    EXPECT_EQ(found, document.ReadInt("v", value)) << text;
    EXPECT_EQ(number, value) << text;
  }
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(Load(document, "<Root one=\"1\" zero=\"0\" two=\"2\" word=\"true\"/>"));
  bool flag = false;
  EXPECT_TRUE(document.ReadBool("one", flag) && flag);
  EXPECT_TRUE(document.ReadBool("zero", flag) && !flag);
  // Any number other than zero counts as true. The word "true" is not a number and fails like a
  // value that is absent.
  EXPECT_TRUE(document.ReadBool("two", flag) && flag);
  EXPECT_FALSE(document.ReadBool("word", flag));
  EXPECT_FALSE(document.ReadBool("absent", flag));
}

TEST(CXmlDataObjectTest, WritingANameReplacesWhatItHeld)
{
  CXmlDataObject document("Root", 0);
  document.WriteInt("x", 1);
  document.WriteInt("y", 2);
  document.WriteInt("x", 3);
  // Replacing "x" takes the old attribute out and adds the new one at the end, so "y" now comes
  // first.
  EXPECT_EQ(std::string(kDeclaration) + "<Root y=\"2\" x=\"3\"/>", Save(document));

  document.WriteObject("o", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("a", 1); }));
  EXPECT_EQ("", ReadText(document, "o")); // an object reads as an empty text
  // A name holds one thing at a time. In layout 0 the object is a child element and the text an
  // attribute, so the write has to remove an entry of the other form.
  document.WriteString("o", "text");
  EXPECT_EQ(std::string(kDeclaration) + "<Root y=\"2\" x=\"3\" o=\"text\"/>", Save(document));

  document.RemoveValue("y");
  EXPECT_FALSE(document.HasValue("y"));
  // Clear empties the root but keeps it and its name, so the document can be saved and filled
  // again at once.
  document.Clear();
  EXPECT_EQ(std::string(kDeclaration) + "<Root/>", Save(document));
  // A value without a name could never be found again, so both a null and an empty name are
  // refused.
  EXPECT_FALSE(document.WriteInt(nullptr, 1));
  EXPECT_FALSE(document.WriteInt("", 1));
}

TEST(CXmlDataObjectTest, LoadingAcceptsAnyRootAndFailsOnBrokenDocuments)
{
  CXmlDataObject document("Preset", 0);
  // The root in the text is "Other" while the object was made for "Preset". The root's name is not
  // compared.
  ASSERT_TRUE(Load(document, "<Other a=\"1\" t=\"&amp;\"/>"));
  int value = 0;
  EXPECT_TRUE(document.ReadInt("a", value));
  EXPECT_EQ(1, value);
  EXPECT_EQ("&", ReadText(document, "t"));

  // A failed load also discards what was loaded before. The object then refuses writes, reads and
  // removals until a later load succeeds, as the next one does.
  EXPECT_FALSE(Load(document, "<Root><a>"));
  EXPECT_FALSE(document.WriteInt("a", 1));
  EXPECT_FALSE(document.ReadInt("a", value));
  EXPECT_FALSE(document.RemoveValue("a"));
  ASSERT_TRUE(Load(document, "<Root/>"));
  EXPECT_TRUE(document.WriteInt("a", 1));
}

TEST(CXmlDataObjectTest, HostileDocumentsFailToLoad)
{
  std::string deep;
  for (int i = 0; i < 5000; ++i)
    deep += "<a>";
  // The overlong case spells "/" in two bytes, C0 AF, where UTF-8 allows only the one-byte form.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"declaration only", kDeclaration},
      {"unclosed", "<Root a=\"1\">"},
      {"mismatched", "<Root></Other>"},
      {"invalid UTF-8 in a value", "<Root a=\"\xC3\x28\"/>"},
      {"invalid UTF-8 in a name", "<Root \xFF=\"1\"/>"},
      {"overlong UTF-8", "<Root a=\"\xC0\xAF\"/>"},
      {"deep nesting", deep},
      {"two roots", "<a/><b/>x"},
  };
  for (const auto& [label, text] : cases)
  {
    CXmlDataObject document("Root", 0);
    EXPECT_FALSE(Load(document, text)) << label;
    // Two of the refused texts do contain an attribute "a" on their root. It must not be readable,
    // so a failed load may leave no partly read document behind.
    int value = 0;
    EXPECT_FALSE(document.ReadInt("a", value)) << label;
  }
}

// Builds one empty element with numbered attributes: a count of 2 gives <e a0="0" a1="1"/>. The
// names differ, as XML forbids repeating one within an element.
std::string ElementWithAttributes(int count, const char* name = "e")
{
  std::string element = std::string("<") + name;
  for (int i = 0; i < count; ++i)
    element += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return element + "/>";
}

// Parsing an element costs the square of its attribute count, so elements
// are limited in width: documents with a wider one are refused before the
// parser starts, and no wider one is written.
TEST(CXmlDataObjectTest, ElementsTooWideToParseAreNeitherReadNorWritten)
{
  const int limit = CXmlBaseDataObject::kMaxAttributesPerElement;
  CXmlDataObject document("Root", 0);
  // One attribute more than the limit is refused and exactly the limit loads, so the pair fixes
  // the border from both sides.
  EXPECT_FALSE(Load(document, "<Root>" + ElementWithAttributes(limit + 1) + "</Root>"));
  const std::string widest = ElementWithAttributes(limit);
  // The comment and the CDATA section contain "=" signs that are not attributes. With the element
  // before them already at the limit, counting even one of them toward it would refuse the
  // document.
  EXPECT_TRUE(Load(document, "<Root>" + widest + "<!-- a=b=c --><![CDATA[x=\"y\"]]></Root>"));
  // Quoted '=' and '>' are values, not attributes.
  ASSERT_TRUE(Load(document, "<Root a=\"x=y>z\" b='=\"='/>"));
  EXPECT_EQ("x=y>z", ReadText(document, "a"));

  CXmlDataObject written("Root", 0);
  // In layout 0 each value is an attribute of the root, so this loop fills the root to exactly the
  // limit.
  for (int i = 0; i < limit; ++i)
    ASSERT_TRUE(written.WriteInt(("a" + std::to_string(i)).c_str(), i));
  EXPECT_FALSE(written.WriteInt("one too many", 1));
  // The old attribute is replaced, so the count stays at the limit. A check that refused each
  // write on a full element would fail here.
  EXPECT_TRUE(written.WriteInt("a7", 70)); // replacing a value still works
  CXmlDataObject readBack("Root", 0);
  ASSERT_TRUE(Load(readBack, Save(written)));
  int value = 0;
  EXPECT_TRUE(readBack.ReadInt("a7", value));
  EXPECT_EQ(70, value);
}

// What loads must load again once saved: a document is one element, with
// nothing but the declaration, comments and white space around it.
TEST(CXmlDataObjectTest, OnlyDocumentsOfOneElementLoad)
{
  CXmlDataObject document("Root", 0);
  // The two texts with a zero byte give their length. Without it the string would end at the zero
  // and be just <a/>, which is a valid document.
  for (const std::string& text : {std::string("<a/>tail"), std::string("head<a/>"), std::string("<a/><b/>"),
                                  std::string("<a/>\0", 5), std::string("<a/>\0<b/>", 9),
                                  std::string("<a/><![CDATA[x]]>"),
                                  // a reference to a surrogate would save as bytes that are not UTF-8
                                  std::string("<a x=\"&#xD800;\"/>")})
  {
    EXPECT_FALSE(Load(document, text)) << text;
    EXPECT_FALSE(document.HasValue("x"));
  }
  for (const std::string& text : {std::string("<a x=\"1\"/>"), std::string(kDeclaration) + "\n<!-- c -->\n<a x=\"1\"/>\n",
                                  std::string("<!DOCTYPE a>\n<a x=\"1\"/>\n<!-- after -->")})
  {
    // The document is saved and loaded once more to show that the comment, the declaration or the
    // document type around the root does not make the saved text unreadable.
    ASSERT_TRUE(Load(document, text)) << text;
    CXmlDataObject again("Root", 0);
    EXPECT_TRUE(Load(again, Save(document))) << text;
    EXPECT_TRUE(again.HasValue("x"));
  }
}

// The parser lets through what XML forbids: a bare "&" (which reads stale
// bytes after a reference), undefined entities, references to characters XML
// has not got, raw control characters, "<" in an attribute value. Documents
// are refused exactly where libxml2 refuses them.
TEST(CXmlDataObjectTest, CharacterRulesAreThoseOfXml)
{
  // Each text is judged twice, by the lint and by the loader, and both must agree with the flag.
  // This keeps the table itself honest: a wrong flag fails at the lint even if the loader happens
  // to share the mistake.
  struct Case
  {
    std::string text;
    bool wellFormed;
  } cases[] = {
      {"<o b=\"&amp;&\"/>", false},
      {"<o b=\"&amp;x&\"/>", false},
      {"<o b=\"&lt;\r&&&\"/>", false},
      {"<o>a & b</o>", false},
      {"<o>&amp</o>", false},
      {"<o b=\"&nbsp;\"/>", false},
      {"<o b=\"a&#0;\"/>", false},
      {"<o b=\"a&#x1;\"/>", false},
      {"<o>&#xFFFE;</o>", false},
      {"<o>&#X41;</o>", false},
      {"<o>&#x110000;</o>", false},
      {"<o>&#99999999999999999999;</o>", false},
      {"<o b=\"\x01\"/>", false},
      {"<o>\x1F</o>", false},
      {"<!--\x02--><o/>", false},
      {"<o b=\"\xEF\xBF\xBF\"/>", false},
      {"<o b=\"a<b\"/>", false},
      {"<o b='a<b'/>", false},
      // tinyxml2 takes an end tag ending in "/>" for an empty element with attributes
      {"<o><p></p c=\"&#x1;\"/></o>", false},
      {"<o><p></p c=\"1\"></o>", false},
      {"<o><p></p\n ></o >", true},
      {"<o b=\"&#xD;&#13;&#x0000041;&quot;&apos;&gt;\" c=\"a>b\" d='\"'/>", true},
      {"<o>&lt;&#x9;&#x10FFFF;\t\r\n\x7F</o>", true},
      {"<!DOCTYPE o SYSTEM \"a&b\"><o/>", true},
      {"<o><![CDATA[a & b < c]]></o>", true},
      {"<!-- & < --><o/>", true},
      {"<?pi & ?><o/>", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XmlLintProblems(c.text).empty(), c.wellFormed);
    CXmlDataObject document("Root", 0);
    EXPECT_EQ(Load(document, c.text), c.wellFormed);
    if (c.wellFormed)
    {
      // Being accepted is not enough. What was loaded must also be written back as well-formed
      // XML, including the parts that the object itself has no use for.
      EXPECT_EQ("", XmlLintProblems(Save(document)));
    }
  }
}

// A carriage return from a reference is saved in the writer's own form: read
// as a line end by other parsers otherwise, and reloaded as a line feed. So
// is an element's text that references made of white space only, which a
// reload would drop.
TEST(CXmlDataObjectTest, ValuesThatReferencesMadeReloadTheSame)
{
  // The same two values in the form of each layout. &#xD; and &#13; both name the carriage return,
  // so "b" reads as a less-than sign, a return, an ampersand and a return, while "t" is white
  // space only.
  const std::pair<int, std::string> cases[] = {
      {0, "<o b=\"&lt;&#xD;&amp;&#13;\" t=\"&#xD;&#xA;\"/>"},
      {1, "<o><b>&lt;&#xD;&amp;&#13;</b><t>&#xD;&#xA;</t></o>"},
      {1, "<o><b>&lt;&#xD;&amp;&#13;</b><t>&#xA;&#x20;</t></o>"},
      {2, "<o><STRING name=\"b\">&lt;&#xD;&amp;&#13;</STRING><STRING name=\"t\">&#xD;&#xA;</STRING></o>"},
  };
  for (const auto& [layout, text] : cases)
  {
    SCOPED_TRACE(text);
    CXmlDataObject document("Root", layout);
    ASSERT_TRUE(Load(document, text));
    EXPECT_EQ("<\r&\r", ReadText(document, "b"));
    const std::string saved = Save(document);
    // No bare carriage return may reach the saved text, since XML parsers turn it into a line feed
    // when they read it.
    EXPECT_EQ(saved.find('\r'), std::string::npos);
    EXPECT_EQ("", XmlLintProblems(saved));
    CXmlDataObject reloaded("Root", layout);
    ASSERT_TRUE(Load(reloaded, saved));
    EXPECT_EQ("<\r&\r", ReadText(reloaded, "b"));
    // Compared with what the first document read, not with a fixed text, because "t" differs
    // between the cases.
    EXPECT_EQ(ReadText(document, "t"), ReadText(reloaded, "t"));
    // Saving again must give the same bytes, so the private form is decoded on loading and not
    // encoded a second time.
    EXPECT_EQ(saved, Save(reloaded));
  }
}

// Beyond one widest element a document pays for wide elements with its
// size: many wide elements are refused, while the same attributes spread
// over narrow elements (a document of the same size) load.
TEST(CXmlDataObjectTest, WideElementsAreBoundedPerDocument)
{
  std::string wide = "<Root>";
  std::string narrow = "<Root>";
  for (int i = 0; i < 40; ++i)
    wide += ElementWithAttributes(2048);
  // 40 elements of 2048 attributes make 81920, and 5120 elements of 16 make 81920 as well. Only
  // how they are spread differs, so a limit on the plain total could not tell the two documents
  // apart.
  for (int i = 0; i < 40 * 2048 / 16; ++i)
    narrow += ElementWithAttributes(16);
  wide += "</Root>";
  narrow += "</Root>";
  CXmlDataObject document("Root", 0);
  EXPECT_FALSE(Load(document, wide));
  EXPECT_TRUE(Load(document, narrow));
  // One element of this width loads on its own, as the test above shows. Two of them already
  // exceed what one document may hold.
  const std::string widest = ElementWithAttributes(CXmlBaseDataObject::kMaxAttributesPerElement);
  EXPECT_FALSE(Load(document, "<Root>" + widest + widest + "</Root>"));
}

// Large levels are read through an index; it must find what a walk finds
// (the first of equal names) and follow every change of the level.
TEST(CXmlDataObjectTest, LargeLevelsReadLikeSmallOnes)
{
  for (const int layout : {0, 1, 2})
  {
    CXmlDataObject document("Root", layout);
    // Large enough that reads go through the index. The loop of reads below comes before the
    // changes, so the index is in use when the level is altered.
    const int count = 200;
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(document.WriteInt(("v" + std::to_string(i)).c_str(), i));
    document.WriteObject("o", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("inner", 7); }));
    for (int i = 0; i < count; ++i)
    {
      int value = -1;
      ASSERT_TRUE(document.ReadInt(("v" + std::to_string(i)).c_str(), value)) << layout;
      EXPECT_EQ(i, value);
    }
    EXPECT_FALSE(document.HasValue("missing"));

    // A replaced, a removed and a new value, each after the level was read. An index that was not
    // brought up to date would still return 5, still find "v6", or miss "added".
    document.WriteInt("v5", 500);
    document.RemoveValue("v6");
    document.WriteInt("added", 1);
    int value = -1;
    EXPECT_TRUE(document.ReadInt("v5", value));
    EXPECT_EQ(500, value) << layout;
    EXPECT_FALSE(document.HasValue("v6")) << layout;
    EXPECT_TRUE(document.HasValue("added")) << layout;
    int inner = 0;
    Testing::CFunctionDeSerializer readInner(
        [&inner](const IReadDataStream& level) { return level.ReadInt("inner", inner); });
    EXPECT_TRUE(document.ReadObject("o", readInner)) << layout;
    EXPECT_EQ(7, inner);
    // After Clear the index must not lead to elements that are gone.
    document.Clear();
    EXPECT_FALSE(document.HasValue("v5")) << layout;
  }

  // Equal names in a loaded document: the first one counts.
  std::string children;
  // A hundred elements of the same name, holding 0 to 99 in order. Only a loaded text can have
  // this, since writing a name replaces its earlier value.
  for (int i = 0; i < 100; ++i)
    children += "<n>" + std::to_string(i) + "</n>";
  CXmlDataObject document("Root", 1);
  ASSERT_TRUE(Load(document, "<Root>" + children + "</Root>"));
  int value = -1;
  EXPECT_TRUE(document.ReadInt("n", value));
  EXPECT_EQ(0, value);
  // Removes only the first of the equal names, so the second, with the value 1, becomes the one
  // that is found.
  document.RemoveValue("n");
  EXPECT_TRUE(document.ReadInt("n", value));
  EXPECT_EQ(1, value);
}

TEST(CXmlDataObjectTest, AnyNameIsStoredAsAValidXmlName)
{
  // The size is given because the second byte is zero. The result is "0AA=", which as a name has
  // two difficulties: the digit at the start and the "=" at the end.
  char* encoded = EncodeBase64("\xD0\x00", 2); // starts with a digit
  // The encoder returns an array that the caller has to release with delete[].
  std::unique_ptr<char[]> owner(encoded);
  // "A", "_x41_" and "_x5F_x41_" belong together: the second looks like the encoded form of the
  // first, and the third like that of the second. Each must keep its own value, so an underscore
  // that would start such a form is encoded too.
  const std::string names[] = {
      "0",         "1",       "Count", "9lives",    ".hidden",  "-dash",        "a b",
      "x:y",       "A",       "_x41_", "_x5F_x41_", "_x",       "caf\xC3\xA9",  "\xC3\xA9t\xC3\xA9",
      "tab\there", "quote\"", "<tag>", encoded,     "\xFF\xFE", "\xEF\xBF\xBF",
  };
  for (int layout = 0; layout < 3; ++layout)
  {
    CXmlDataObject document("Root", layout);
    int index = 0;
    for (const std::string& name : names)
    {
      EXPECT_TRUE(document.WriteInt(name.c_str(), index)) << name;
      // The added "!" gives the object a name of its own, so it does not replace the value just
      // written, and it puts a further character into the name that XML does not allow there.
      const std::string nested = name + "!";
      document.WriteObject(nested.c_str(), CFunctionSerializer([&](IWriteDataStream& level) {
                             return level.WriteInt(name.c_str(), index);
                           }));
      ++index;
    }
    const std::string text = Save(document);
    EXPECT_EQ("", XmlLintProblems(text)) << "layout " << layout;

    CXmlDataObject loaded("Root", layout);
    ASSERT_TRUE(Load(loaded, text)) << layout;
    index = 0;
    for (const std::string& name : names)
    {
      int value = -1;
      EXPECT_TRUE(loaded.ReadInt(name.c_str(), value)) << name << " layout " << layout;
      // Each name holds its own position in the list, so two names that were encoded alike would
      // show up as a wrong number and not pass unnoticed.
      EXPECT_EQ(index, value) << name;
      int nestedValue = -1;
      CFunctionSerializer reader(
          nullptr, [&](const IReadDataStream& level) { return level.ReadInt(name.c_str(), nestedValue); });
      EXPECT_TRUE(loaded.ReadObject((name + "!").c_str(), reader)) << name;
      EXPECT_EQ(index, nestedValue) << name;
      ++index;
    }
  }
  // Names that are XML names already are kept as they are.
  CXmlDataObject document("Root", 0);
  // A point, a minus sign and digits are allowed in an XML name after its first character, and é
  // is allowed anywhere in it, so none of these is encoded.
  document.WriteInt("gui.zoom_x-2", 1);
  document.WriteInt("caf\xC3\xA9", 2);
  EXPECT_EQ(std::string(kDeclaration) + "<Root gui.zoom_x-2=\"1\" caf\xC3\xA9=\"2\"/>", Save(document));
}

TEST(CXmlDataObjectTest, EveryTextReadsBackAsWritten)
{
  // Zero is left out because it ends the text passed to WriteString.
  std::string allBytes;
  for (int c = 1; c < 0x80; ++c)
    allBytes += static_cast<char>(c);
  // Each text would be changed by plain XML: carriage returns become line feeds, and references
  // would be decoded if their ampersand were not escaped. The last bytes of the longest text, EE
  // 83 BF, are U+E0FF, the very code point that stands for a raw 0xFF, and the two must stay
  // distinct.
  const std::string texts[] = {
      allBytes,
      "line\r\nbreaks\rand\ttabs\n",
      "&#x41; &amp; &lt;",
      "\xEE\x80\x80\xEE\x80\x81\xEE\x80\x9Fx\xEE\x80\x80", // the private-use code points used for control characters
      "  leading and trailing  ",
      "caf\xC3\xA9 \xF0\x9F\x8E\xB5",
      // Not UTF-8, or not characters XML can hold: carried all the same.
      "\xC3\x28 \xFF\xFE \xED\xA0\x80 \xEF\xBF\xBE \xEF\xBF\xBF \xC0\xAF \xEE\x83\xBF",
      "",
  };
  for (int layout = 0; layout < 3; ++layout)
  {
    CXmlDataObject document("Root", layout);
    int index = 0;
    for (const std::string& text : texts)
      EXPECT_TRUE(document.WriteString(("t" + std::to_string(index++)).c_str(), text.c_str()));
    const std::string saved = Save(document);
    EXPECT_EQ("", XmlLintProblems(saved)) << "layout " << layout;
    CXmlDataObject loaded("Root", layout);
    ASSERT_TRUE(Load(loaded, saved));
    index = 0;
    for (const std::string& text : texts)
      EXPECT_EQ(text, ReadText(loaded, ("t" + std::to_string(index++)).c_str())) << "layout " << layout;
  }
}

TEST(CXmlDataObjectTest, NullTextIsStoredEmpty)
{
  CXmlDataObject document("Root", 0);
  EXPECT_TRUE(document.WriteString("s", nullptr));
  EXPECT_EQ("", ReadText(document, "s"));
}

TEST(CXmlDataObjectTest, ByteBlocksAreBase64AndUndecodableTextFails)
{
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(document.WriteData("d", "hello", 5));
  EXPECT_EQ("aGVsbG8=", ReadText(document, "d"));
  // Given a pointer variable, ReadData allocates the block and hands it over, so it is released
  // here as an array of bytes.
  void* data = nullptr;
  uint64_t size = 0;
  ASSERT_TRUE(document.ReadData("d", data, size));
  std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
  EXPECT_EQ("hello", std::string(static_cast<char*>(data), size));

  char small[4];
  // With a buffer of the caller, the size goes in as the room available and comes out as the size
  // needed: 4 goes in, the read fails, and 5 comes out. A null buffer only asks for the size and
  // succeeds.
  size = sizeof small;
  EXPECT_FALSE(document.ReadData("d", small, size));
  EXPECT_EQ(5u, size);
  size = 0;
  EXPECT_TRUE(document.ReadData("d", nullptr, size));
  EXPECT_EQ(5u, size);

  ASSERT_TRUE(document.WriteData("empty", nullptr, 0));
  // Points at something on purpose, so that the check for null proves ReadData set the pointer for
  // an empty block and did not just leave it alone.
  data = &size;
  ASSERT_TRUE(document.ReadData("empty", data, size));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(0u, size);

  // The first text is not a multiple of four characters long, the second holds a character outside
  // the alphabet, and the third a space. None is decoded in part, and the size stays at 42.
  for (const char* bad : {"abc", "ab!=", "aGVs bG8="})
  {
    ASSERT_TRUE(document.WriteString("bad", bad));
    void* result = &size;
    int intSize = 42;
    EXPECT_FALSE(document.ReadData("bad", result, intSize)) << bad;
    EXPECT_EQ(42, intSize);
    char buffer[16];
    size = sizeof buffer;
    EXPECT_FALSE(document.ReadData("bad", buffer, size)) << bad;
  }
  EXPECT_FALSE(document.ReadData("absent", data, size));
}

TEST(CXmlDataObjectTest, NestingStopsWhereDocumentsStillParse)
{
  // Writes the given number of objects inside each other with one value in the innermost. A
  // std::function is used because the lambda has to call itself. Each level returns the result of
  // the one below, so a refusal at the bottom reaches the first call.
  std::function<bool(IWriteDataStream&, int)> nest = [&](IWriteDataStream& level, int depth) -> bool {
    if (depth == 0)
      return level.WriteInt("leaf", 1);
    return level.WriteObject(
        "o", CFunctionSerializer([&, depth](IWriteDataStream& inner) { return nest(inner, depth - 1); }));
  };
  for (const int layout : {0, 1, 2})
  {
    // Outside layout 0 the leaf value is one element deeper than its level.
    const int deepest = CXmlBaseDataObject::kMaxElementDepth - (layout == 0 ? 1 : 2);
    CXmlDataObject document("Root", layout);
    EXPECT_TRUE(nest(document, deepest)) << layout;
    CXmlDataObject loaded("Root", layout);
    EXPECT_TRUE(Load(loaded, Save(document))) << layout;

    document.Clear();
    EXPECT_FALSE(nest(document, deepest + 1)) << layout;
    // A refused write must not spoil the document: what it holds after the failed attempt can
    // still be saved and loaded.
    EXPECT_TRUE(Load(loaded, Save(document))) << layout;
  }
}

TEST(CXmlDataObjectTest, NestedLevelsShareLayoutContextAndFlag)
{
  int context = 0;
  CXmlDataObject level("Root", 0);
  level.SetContext(&context);
  level.SetIncremental(true);
  level.WriteObject("o", CFunctionSerializer([&](IWriteDataStream& inner) {
                      EXPECT_EQ(&context, inner.GetContext());
                      return true;
                    }));
  bool seen = false;
  // Starts from false and is set only inside the function, so the test also notices if the nested
  // reader is never called.
  CFunctionSerializer reader(nullptr, [&](const IReadDataStream& inner) {
    seen = inner.IsIncremental() && inner.GetContext() == &context;
    return true;
  });
  EXPECT_TRUE(level.ReadObject("o", reader));
  EXPECT_TRUE(seen);
  EXPECT_FALSE(level.ReadObject("absent", reader));

  // A level without a tree, as its null pointer and missing node say. Calls on it fail and return
  // false, with no access through the null pointer.
  CXmlBaseDataObject orphan(nullptr, CXmlTree::kNoNode, 0, nullptr, false);
  int value = 0;
  EXPECT_FALSE(orphan.WriteInt("a", 1));
  EXPECT_FALSE(orphan.ReadInt("a", value));
  EXPECT_FALSE(orphan.HasValue("a"));
}

TEST(CXmlDataObjectTest, CopyAndFilesKeepTheDocument)
{
  CXmlDataObject document("Preset", 0);
  document.WriteString("name", "a & b");
  document.WriteObject("o", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("x", 1); }));
  const CXmlDataObject copy(document);
  EXPECT_EQ(Save(document), Save(copy));

  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/state.xml";
  ASSERT_TRUE(document.SaveToFile(path.c_str()));
  std::ifstream file(path);
  // The parentheses around the first iterator matter: without them the line would declare a
  // function called saved instead of reading the file.
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, saved.find('\n')); // indented, one element per line
  EXPECT_EQ("", XmlLintProblems(saved));
  EXPECT_FALSE(document.SaveToFile((folder.GetPath() + "/missing/state.xml").c_str()));
  CXmlDataObject loaded("Root", 0);
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  // The file is indented and the original was never loaded, yet both give the same one-line text,
  // so the white space added for indentation is dropped on loading.
  EXPECT_EQ(Save(document), Save(loaded));
  EXPECT_FALSE(loaded.LoadFromFile((folder.GetPath() + "/missing.xml").c_str()));
  // "loaded" held this name from the load before. A missing file empties the object just as a
  // broken text does.
  EXPECT_FALSE(loaded.HasValue("name"));

  // Saving through a link updates the file it points at and keeps the link.
  const std::string link = folder.GetPath() + "/link.xml";
  std::filesystem::create_symlink(path, link);
  document.WriteInt("added", 1);
  ASSERT_TRUE(document.SaveToFile(link.c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Read through the real path, not the link, to show that the new value arrived in the file the
  // link points at.
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_TRUE(loaded.HasValue("added"));
}

// A save that cannot be completed (here the file size limit stands in for a
// full disk) must say so and leave the file saved before as it was.
TEST(CXmlDataObjectTest, AFailedSaveKeepsTheSavedFile)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/state.xml";
  CXmlDataObject before("Preset", 0);
  before.WriteInt("version", 1);
  ASSERT_TRUE(before.SaveToFile(path.c_str()));
  const auto read = [&path] {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  const std::string saved = read();

  CXmlDataObject larger("Preset", 0);
  larger.WriteString("text", std::string(10000, 'x').c_str());
  // Runs in the child process that EXPECT_EXIT creates, so neither the limit nor the ignored
  // signal affects this test or the ones after it.
  const auto saveWithSmallLimit = [&] {
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // returns an error instead, which is what a full disk does too.
    std::signal(SIGXFSZ, SIG_IGN);
    // The text alone has 10000 characters, so a file of at most 256 bytes cannot hold the
    // document.
    const rlimit limit{256, 256};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The exit code is 0 when the save reported failure, the outcome wanted here. _Exit leaves
    // without running destructors or exit handlers, which belong to the parent process.
    std::_Exit(larger.SaveToFile(path.c_str()) ? 1 : 0);
  };
  EXPECT_EXIT(saveWithSmallLimit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(saved, read());
  // The new text is first written beside the file under this name, and a failed save has to clear
  // it away.
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

  // Without the limit the same save replaces the file.
  ASSERT_TRUE(larger.SaveToFile(path.c_str()));
  CXmlDataObject loaded("Root", 0);
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_EQ(10000u, ReadText(loaded, "text").size());
}

// What a killed save left beside the file goes at the next save of it,
// whatever it is: a link there is neither written through nor put in the
// file's place.
TEST(CXmlDataObjectTest, TheNextSaveRemovesWhatAKilledSaveLeft)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/state.xml";
  const std::string other = folder.GetPath() + "/other.txt";
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // before the link to it is made.
  std::ofstream(other) << "kept";
  std::filesystem::create_symlink(other, path + ".saving");
  CXmlDataObject document("Preset", 0);
  document.WriteInt("version", 2);
  ASSERT_TRUE(document.SaveToFile(path.c_str()));
  // symlink_status looks at the link itself. A plain exists would follow it to the other file, and
  // so could not tell whether the link is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".saving")));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  std::ifstream file(other);
  // Had the save opened the leftover link for writing, the document would have landed in this file
  // in place of its text.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "kept");
  CXmlDataObject loaded("Root", 0);
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
  EXPECT_TRUE(loaded.HasValue("version"));
}

// Const reads of one level from several threads at once: no read may change
// the object (the ThreadSanitizer build checks it), in a large level that
// is looked up through its index as in a small one.
TEST(CXmlDataObjectTest, ConstReadsAreSafeFromSeveralThreads)
{
  for (int layout = 0; layout < 3; ++layout)
  {
    // One count stays small and the other is large enough for the index, so both ways of finding a
    // value are read from several threads.
    for (const int count : {8, 300})
    {
      CXmlDataObject written("Root", layout);
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(written.WriteInt(("v" + std::to_string(i)).c_str(), i));
      CXmlDataObject loaded("Root", layout);
      ASSERT_TRUE(Load(loaded, Save(written)));
      // Through a const reference only const members can be called, which is the promise under
      // test.
      const CXmlDataObject& reader = loaded;
      // The threads share this counter, so it is atomic. They only count mistakes, and the check
      // is made once, after all of them have been joined.
      std::atomic<int> wrong{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
          // All four threads go through the names in the same order from the last to the first, so
          // they start together on the values that a walk from the front reaches last.
          for (int i = count - 1; i >= 0; --i)
          {
            int value = -1;
            if (!reader.ReadInt(("v" + std::to_string(i)).c_str(), value) || value != i)
              ++wrong;
          }
        });
      for (std::thread& thread : threads)
        thread.join();
      EXPECT_EQ(wrong.load(), 0) << "layout " << layout << ", " << count << " values";
    }
  }
}

} // namespace
} // namespace Korva::Serialization
