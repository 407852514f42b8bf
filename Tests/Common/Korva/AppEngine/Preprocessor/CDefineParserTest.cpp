/*
 * Tests a table of element definitions, where each name has a set of attributes and its base_type
 * names the element it builds on. The tests define names, apply them to elements, follow base
 * types, copy the table and take it through XML, then look at which definitions were kept. The
 * fixture's table reports to the fixture's log, so refused and replaced definitions are checked by
 * their messages too. Reading a saved table has to respect the same rules as Define, including the
 * refusal of cycles.
 */
#include "Korva/AppEngine/Preprocessor/CDefineParser.h"

#include "Support/ModelStreams.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}

// The marker keeps a missing attribute apart from one set to the empty text, a difference that
// ApplyDefinition depends on.
std::string Value(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  return value != nullptr ? value : "<absent>";
}

class CDefineParserTest : public testing::Test
{
protected:
  // Joins each message's type number and text, so one comparison covers both. In these tests type
  // 0 comes with a refusal and type 1 with a replacement.
  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(std::to_string(log.GetMessageType(i)) + " " + log.GetMessageText(i));
    return texts;
  }

  // Declared before the table, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the log outlives the table.
  CoreUtilities::CMemMessageLog log;
  CDefineParser table{&log};
};

TEST_F(CDefineParserTest, ADefinedElementTakesTheDefinitionsAttributesItDoesNotSet)
{
  table.Define("BIG_KNOB", Attributes({{"base_type", "IMAGE_PARAM_KNOB"}, {"width", "80"}, {"image", "knob.png"},
                                       {"label", "Gain"}}));
  Containers::CNamedAttributes element = Attributes({{"width", "40"}, {"label", ""}});
  // Changes the element in place and returns the base type. Here only image and base_type are
  // added; the element's own width "40" wins over the definition's "80".
  EXPECT_STREQ(table.ApplyDefinition("BIG_KNOB", element), "IMAGE_PARAM_KNOB");
  EXPECT_EQ(Value(element, "width"), "40");
  EXPECT_EQ(Value(element, "image"), "knob.png");
  // Set to the empty text counts as set.
  EXPECT_EQ(Value(element, "label"), "");
  EXPECT_EQ(Value(element, "base_type"), "IMAGE_PARAM_KNOB");
  // The end of the element is the end of its base type.
  EXPECT_STREQ(table.GetBaseType("BIG_KNOB"), "IMAGE_PARAM_KNOB");
  // Names are case-sensitive; an undefined one is left alone.
  Containers::CNamedAttributes other;
  EXPECT_EQ(table.ApplyDefinition("big_knob", other), nullptr);
  EXPECT_EQ(other.GetCount(), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CDefineParserTest, RefusedAndReplacedDefinitions)
{
  table.Define("TEXT", Attributes({{"base_type", "TEXT"}}));
  table.Define("NOBASE", Attributes({{"width", "3"}}));
  // Refused like the two above it, but without a message, so the expected log below has no entry
  // for EMPTY.
  table.Define("EMPTY", Attributes({{"base_type", ""}}));
  EXPECT_EQ(table.GetCount(), 0);
  table.Define("KNOB", Attributes({{"base_type", "A"}, {"width", "1"}}));
  table.Define("KNOB", Attributes({{"base_type", "B"}}));
  EXPECT_STREQ(table.GetBaseType("KNOB"), "B");
  // A redefinition replaces the whole attribute set and merges nothing: the width "1" of the first
  // KNOB is gone.
  EXPECT_EQ(table.GetDefinition("KNOB")->GetValue("width"), nullptr);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "0 TEXT: base_type cannot be the same as the defined element name.",
                "0 NOBASE: invalid definition, the mandatory 'base_type' attribute is not defined",
                "1 KNOB: this element has already been defined. The new definition overrides the previous one."}));
  EXPECT_TRUE(table.Undefine("KNOB"));
  EXPECT_FALSE(table.Undefine("KNOB"));
  EXPECT_FALSE(table.Undefine("NEVER"));
  // Undefine tells by its result whether the name was there and logs nothing, even for an unknown
  // name.
  EXPECT_EQ(log.GetMessageCount(), 3);
}

// Base types chain through other definitions; a chain that would come back
// to its own name is refused, so following base types always ends.
TEST_F(CDefineParserTest, ADefinitionThatWouldCloseACycleOfBaseTypesIsRefused)
{
  table.Define("A", Attributes({{"base_type", "B"}}));
  table.Define("B", Attributes({{"base_type", "C"}}));
  // A already leads to B and B to C, so C to A would close the loop. D to A is accepted, because
  // no chain from A reaches D. A base type need not be defined yet, as with B in the first call.
  table.Define("C", Attributes({{"base_type", "A"}}));
  table.Define("D", Attributes({{"base_type", "A"}}));
  EXPECT_EQ(table.GetDefinition("C"), nullptr);
  EXPECT_STREQ(table.GetBaseType("D"), "A");
  ASSERT_EQ(log.GetMessageCount(), 1);
  EXPECT_EQ(Messages()[0], "0 C: base_type 'A' leads back to this element through the definitions of its base types;"
                           " the definition is refused.");
  // Redefining a name onto its own chain is refused as well; the old
  // definition is gone.
  table.Define("B", Attributes({{"base_type", "D"}}));
  EXPECT_EQ(table.GetDefinition("B"), nullptr);
  // Whatever was kept, every chain ends.
  for (const char* name : {"A", "B", "C", "D"})
  {
    const char* current = name;
    int steps = 0;
    // The step limit makes a cycle fail the test instead of hanging it. With A to B and D to A
    // left, the longest walk is D, A, B, null, which takes 3 steps.
    while (current != nullptr && steps <= 4)
    {
      current = table.GetBaseType(current);
      ++steps;
    }
    EXPECT_LE(steps, 4) << name;
  }
}

TEST_F(CDefineParserTest, CopyFromReplacesByDeepCopies)
{
  CDefineParser parent;
  parent.Define("K", Attributes({{"base_type", "KNOB"}, {"width", "9"}}));
  table.Define("OLD", Attributes({{"base_type", "X"}}));
  table.CopyFrom(parent);
  // Emptying the source after the copy shows that the table owns its attributes: width "9" must
  // still be readable. OLD is gone because the copy replaces the content and does not add to it.
  parent.Clear();
  EXPECT_EQ(table.GetDefinition("OLD"), nullptr);
  ASSERT_NE(table.GetDefinition("K"), nullptr);
  EXPECT_EQ(Value(*table.GetDefinition("K"), "width"), "9");
}

TEST_F(CDefineParserTest, TheTableRoundTripsThroughXmlAndReadsAddToWhatIsPresent)
{
  // Defined out of name order, so that the order of the saved items shows the sorting. The font
  // text holds characters that XML must escape.
  table.Define("C_KNOB", Attributes({{"base_type", "KNOB"}, {"width", "80"}}));
  table.Define("A_TEXT", Attributes({{"base_type", "TEXT"}, {"font", "Sans & <Bold>"}}));
  table.Define("B_LINK", Attributes({{"base_type", "A_TEXT"}}));
  const Testing::CSavedStream saved(Testing::EStreamForm::kXml, [&](auto& stream) { return table.SerializeTo(stream); });
  ASSERT_TRUE(saved.WasWritten());
  EXPECT_EQ(Testing::XmlLintErrors(saved.GetXml()), "");
  EXPECT_EQ(Testing::XmlLintXPath(saved.GetXml(), "string(/Preset/@itemsCount)"), "3");
  // Items in name order.
  EXPECT_EQ(Testing::XmlLintXPath(saved.GetXml(), "string(/Preset/item0/@name)"), "A_TEXT");
  EXPECT_EQ(Testing::XmlLintXPath(saved.GetXml(), "string(/Preset/item2/@name)"), "C_KNOB");

  CDefineParser read;
  read.Define("C_KNOB", Attributes({{"base_type", "SLIDER"}}));
  EXPECT_TRUE(saved.Read([&](const auto& stream) { return read.DeSerializeFrom(stream); }));
  // Two new names plus the C_KNOB already present make 3. Unlike a second Define, reading does not
  // override an existing name.
  EXPECT_EQ(read.GetCount(), 3);
  // A name already defined keeps its definition.
  EXPECT_STREQ(read.GetBaseType("C_KNOB"), "SLIDER");
  EXPECT_EQ(Value(*read.GetDefinition("A_TEXT"), "font"), "Sans & <Bold>");
  EXPECT_STREQ(read.GetBaseType("B_LINK"), "A_TEXT");
}

// Saved tables are outside data: a missing or absurd count, an item that
// does not read, and an item that breaks the rules of Define.
TEST_F(CDefineParserTest, ACorruptSavedTableIsRefused)
{
  struct SCase
  {
    const char* what;
    std::string xml;
    bool read;
    int count; // definitions afterwards
  };
  // Builds one saved item whose only attribute is base_type; the index has to match the item's
  // position, since it forms the element name.
  const auto item = [](int index, const char* name, const char* baseType) {
    const std::string key = "item" + std::to_string(index);
    return "<" + key + " name=\"" + name + "\"><value><namedValues itemCount=\"1\"><item0 name=\"base_type\" value=\"" +
           baseType + "\"/></namedValues></value></" + key + ">";
  };
  // A failed read keeps the items accepted before the failure. In "cycle", A to B is stored, then
  // B to A is refused, so the read answers false with one definition left.
  const SCase cases[] = {
      {"no count", "<Preset>" + item(0, "A", "B") + "</Preset>", false, 0},
      {"negative count", "<Preset itemsCount=\"-1\"/>", false, 0},
      {"huge count", "<Preset itemsCount=\"2000000000\"/>", false, 0},
      {"missing item", "<Preset itemsCount=\"2\">" + item(0, "A", "B") + "</Preset>", false, 1},
      {"cycle", "<Preset itemsCount=\"2\">" + item(0, "A", "B") + item(1, "B", "A") + "</Preset>", false, 1},
      {"self", "<Preset itemsCount=\"1\">" + item(0, "A", "A") + "</Preset>", false, 0},
      {"good", "<Preset itemsCount=\"2\">" + item(0, "A", "B") + item(1, "C", "A") + "</Preset>", true, 2},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    Serialization::CXmlDataObject document;
    // Each text is well-formed XML and must load, so a refusal below comes from the table and not
    // from the XML parser.
    ASSERT_TRUE(document.LoadFromString(testCase.xml.c_str(), testCase.xml.size()));
    // A new table for each case keeps the count free of definitions from earlier cases.
    CDefineParser read(&log);
    EXPECT_EQ(read.DeSerializeFrom(document), testCase.read);
    EXPECT_EQ(read.GetCount(), testCase.count);
  }
}
} // namespace
} // namespace Korva::AppEngine
