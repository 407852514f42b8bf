/*
 * Tests the text form in which in-memory objects and cells store each value with its type name
 * inside an XML level. An object becomes an "ids" element listing its names and a "data" element
 * holding one typed child per name; reading goes by the list first and then by the data. Round
 * trips save a document to text, load it into a second document and fill a new object from that,
 * so no state can leak across. CXmlScratch supplies handwritten levels, whose flag selects the
 * incremental or the complete reading rules.
 */
#include "Common/Korva/Serialization/Xml/XmlScratch.h"
#include "Common/Korva/Serialization/StreamTestSupport.h"

#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <vector>
#include <string>

// The typed text form of in-memory data objects, written into XML levels.
namespace Korva::Serialization {
namespace {

using Testing::CXmlScratch;
using Testing::Save;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST(CMemDataObjectTypedFormTest, ValueIsWrittenWithItsTypeName)
{
  CDataBuffer cell;
  cell.WriteInt(5);
  CXmlDataObject document("Root", 0);
  // A lone cell puts its type and value on the level it is given, here the root, without "ids" or
  // "data".
  EXPECT_TRUE(cell.SerializeTo(document));
  EXPECT_EQ(std::string(kDeclaration) + "<Root type=\"Int32\" value=\"5\"/>", Save(document));
}

TEST(CMemDataObjectTypedFormTest, ObjectIsWrittenAsSortedIdsAndData)
{
  CMemDataObject state;
  state.WriteInt("a", 5);
  CXmlDataObject document("Preset", 0);
  EXPECT_TRUE(document.WriteObject("state", state));
  EXPECT_EQ(
      std::string(kDeclaration) +
          "<Preset><state><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Int32\" value=\"5\"/></data></state></Preset>",
      Save(document));

  CMemDataObject two;
  two.WriteInt("b", 1);
  two.WriteString("a", "x");
  CXmlDataObject sorted("Root", 0);
  // "b" was written first, yet "a" must become id0: the list is sorted by name, not by order of
  // writing.
  two.SerializeTo(sorted);
  tinyxml2::XMLDocument parsed;
  parsed.Parse(Save(sorted).c_str());
  const tinyxml2::XMLElement* ids = parsed.RootElement()->FirstChildElement("ids");
  ASSERT_NE(nullptr, ids);
  EXPECT_STREQ("2", ids->Attribute("idCount"));
  EXPECT_STREQ("a", ids->Attribute("id0"));
  EXPECT_STREQ("b", ids->Attribute("id1"));
}

TEST(CMemDataObjectTypedFormTest, EveryKindSurvivesAnXmlRoundTrip)
{
  CMemDataObject inner;
  inner.WriteDouble("d", 0.1);
  CMemDataObject source;
  source.WriteBool("bool", true);
  source.WriteInt("int", -7);
  // Too large for 32 bits, so a detour through int would lose it.
  source.WriteInt64("int64", int64_t(1) << 50);
  // Neither 0.1 nor 1/3 is exact in binary, so the text must carry enough digits to give back the
  // very same number.
  source.WriteFloat("float", 0.1f);
  source.WriteDouble("double", 1.0 / 3);
  // An XML parser turns a literal carriage return and line feed into a single line feed, so the
  // pair survives only if it is written in escaped form. The ampersand needs escaping as well.
  source.WriteString("text", "a & b\r\n");
  source.WriteString("null", nullptr);
  source.WriteData("bytes", "\0\xFF", 2);
  source.WriteObject("inner", CMemDataObjectWriter(inner)); // plain values
  CDataBuffer none;
  source.WriteObject("none", none); // a "None" value inside an object

  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(source.SerializeTo(document));
  CXmlDataObject reloaded("Root", 0);
  const std::string text = Save(document);
  ASSERT_TRUE(reloaded.LoadFromString(text.c_str(), text.size()));
  CMemDataObject loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(reloaded));

  EXPECT_TRUE(loaded.GetValue("bool")->IsEqual(true));
  EXPECT_TRUE(loaded.GetValue("int")->IsEqual(-7));
  EXPECT_TRUE(loaded.GetValue("int64")->IsEqual(int64_t(1) << 50));
  EXPECT_TRUE(loaded.GetValue("float")->IsEqual(0.1f));
  EXPECT_TRUE(loaded.GetValue("double")->IsEqual(1.0 / 3));
  EXPECT_TRUE(loaded.GetValue("text")->IsEqual("a & b\r\n"));
  // The typed form keeps types, a null text among them.
  EXPECT_TRUE(loaded.GetValue("null")->IsEqual(static_cast<const char*>(nullptr)));
  EXPECT_EQ(0u, loaded.GetValue("null")->GetSize());
  EXPECT_TRUE(loaded.GetValue("bytes")->IsEqual("\0\xFF", 2));
  ASSERT_NE(nullptr, loaded.GetValue("inner")->GetObject());
  const CDataBuffer* nested = loaded.GetValue("inner")->GetObject()->GetValue("d");
  ASSERT_NE(nullptr, nested);
  EXPECT_TRUE(nested->IsEqual(0.1));
}

// Names and texts of white space only, in every layout.
TEST(CMemDataObjectTypedFormTest, WhiteSpaceNamesAndTextsSurviveAnXmlRoundTrip)
{
  // XML treats such characters specially: parsers may drop text made of white space only, and turn
  // tabs and line breaks in attributes into spaces. Each string serves as both name and value, so
  // both paths are tested.
  const std::vector<std::string> texts = {" ", "\n", "\t", " \t\n ", "\r", "  x  "};
  for (int layout = 0; layout < 3; ++layout)
  {
    CMemDataObject source;
    for (size_t i = 0; i < texts.size(); ++i)
    {
      source.WriteString(texts[i].c_str(), texts[i].c_str());
      // Ordinary names are mixed in, so 12 values must come back: 6 texts and 6 numbers.
      source.WriteInt(("n" + std::to_string(i)).c_str(), static_cast<int>(i));
    }
    CXmlDataObject document("Root", layout);
    ASSERT_TRUE(source.SerializeTo(document));
    CXmlDataObject reloaded("Root", layout);
    const std::string text = Save(document);
    ASSERT_TRUE(reloaded.LoadFromString(text.c_str(), text.size()));
    CMemDataObject loaded;
    ASSERT_TRUE(loaded.DeSerializeFrom(reloaded));
    EXPECT_EQ(source.GetCount(), loaded.GetCount()) << "layout " << layout;
    for (const std::string& value : texts)
    {
      const CDataBuffer* cell = loaded.GetValue(value.c_str());
      ASSERT_NE(nullptr, cell) << "layout " << layout << " name \"" << value << "\"";
      EXPECT_TRUE(cell->IsEqual(value.c_str())) << "layout " << layout << " text \"" << value << "\"";
    }

    // The same texts as plain values.
    CXmlDataObject plain("Root", layout);
    // Now the strings are written straight into the XML level, without the type names and the
    // "ids" list.
    for (size_t i = 0; i < texts.size(); ++i)
      ASSERT_TRUE(plain.WriteString(("t" + std::to_string(i)).c_str(), texts[i].c_str()));
    CXmlDataObject plainReloaded("Root", layout);
    const std::string plainText = Save(plain);
    ASSERT_TRUE(plainReloaded.LoadFromString(plainText.c_str(), plainText.size()));
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(texts[i], Testing::ReadText(plainReloaded, ("t" + std::to_string(i)).c_str())) << "layout " << layout;
  }
}

// A chain of objects deeper than the XML form can hold fails to save, and
// says so, instead of saving with its inner levels lost.
TEST(CMemDataObjectTypedFormTest, AnObjectTooDeepForXmlFailsToSave)
{
  auto innermost = std::make_unique<CMemDataObject>();
  innermost->WriteInt("leaf", 1);
  for (int depth = 0; depth < 60; ++depth)
  {
    auto outer = std::make_unique<CMemDataObject>();
    // The inner object has to be written into the new outer one first, because the move below
    // destroys it. Sixty passes give sixty nested levels around the leaf.
    outer->WriteObject("inner", CMemDataObjectWriter(*innermost));
    innermost = std::move(outer);
  }
  // The blob holds this depth...
  std::vector<uint8_t> blob(innermost->GetBinarySize());
  uint64_t written = 0;
  EXPECT_TRUE(innermost->WriteBinary(blob.data(), written));
  // ... the typed XML form does not, and neither do its plain values past
  // the element depth.
  CXmlDataObject typed("Root", 0);
  EXPECT_FALSE(innermost->SerializeTo(typed));
  // The same chain held by a single cell must fail too, so the error has to travel up through the
  // cell's own SerializeTo.
  CDataBuffer cell;
  cell.WriteObject(CMemDataObjectWriter(*innermost));
  CXmlDataObject typedCell("Root", 0);
  EXPECT_FALSE(cell.SerializeTo(typedCell));
}

TEST(CMemDataObjectTypedFormTest, CellReadFollowsTheIncrementalRules)
{
  {
    // No "type": an incremental stream keeps the kind and reads the value.
    CDataBuffer cell;
    cell.WriteInt(1);
    CXmlScratch level(true, "<v value=\"9\"/>");
    EXPECT_TRUE(cell.DeSerializeFrom(level.Level())); // a number reports its own read
    EXPECT_TRUE(cell.IsEqual(9));
  }
  {
    // ... while a complete stream fails and changes nothing.
    CDataBuffer cell;
    cell.WriteInt(1);
    CXmlScratch level(false, "<v value=\"9\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(level.Level()));
    EXPECT_TRUE(cell.IsEqual(1));
  }
  {
    // No "value": kept but reported in an incremental stream, cleared in a complete one.
    CDataBuffer cell;
    cell.WriteInt(1);
    CXmlScratch level(true, "<v type=\"Int32\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(level.Level()));
    EXPECT_TRUE(cell.IsEqual(1));
    // The cell still holds 1 from the incremental read, so finding no type afterwards shows that
    // the complete read cleared it.
    CXmlScratch complete(false, "<v type=\"Int32\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(complete.Level()));
    EXPECT_EQ(CDataBuffer::kTypeNone, cell.GetType());
  }
  {
    // Unknown type names and values that are not numbers fail.
    CDataBuffer cell;
    CXmlScratch unknown(false, "<v type=\"Int33\" value=\"1\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(unknown.Level()));
    CXmlScratch notNumber(false, "<v type=\"Float64\" value=\"abc\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(notNumber.Level()));
    CXmlScratch notBase64(false, "<v type=\"Bytes\" value=\"#!\"/>");
    EXPECT_FALSE(cell.DeSerializeFrom(notBase64.Level()));
    // The cell was never written, so this shows that none of the three failed reads left a type or
    // a partial value behind.
    EXPECT_EQ(CDataBuffer::kTypeNone, cell.GetType());
  }
}

TEST(CMemDataObjectTypedFormTest, ObjectReadKeepsOnlyTheListedNames)
{
  CMemDataObject object;
  object.WriteInt("a", 1);
  object.WriteInt("b", 2);
  // "b" is not in the list and is removed, while "a" is listed and takes the new 5 from "data".
  CXmlScratch level(false, "<s><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Int32\" value=\"5\"/></data></s>");
  EXPECT_TRUE(object.DeSerializeFrom(level.Level()));
  EXPECT_EQ(1, object.GetCount());
  EXPECT_TRUE(object.GetValue("a")->IsEqual(5));

  // Without "ids" a complete stream removes everything and fails.
  CXmlScratch noIds(false, "<s><data/></s>");
  // The object still holds "a" from the first read, so the count of 0 is the work of this failing
  // read.
  EXPECT_FALSE(object.DeSerializeFrom(noIds.Level()));
  EXPECT_EQ(0, object.GetCount());
}

TEST(CMemDataObjectTypedFormTest, IncrementalReadTakesUnlistedIdsFromTheCurrentNames)
{
  CMemDataObject object;
  object.WriteInt("a", 1);
  object.WriteInt("b", 2);
  // id1 is absent: the current second name ("b") stays.
  CXmlScratch level(true, "<s><ids idCount=\"2\" id0=\"a\"/><data><b type=\"Int32\" value=\"7\"/></data></s>");
  EXPECT_TRUE(object.DeSerializeFrom(level.Level()));
  EXPECT_EQ(2, object.GetCount());
  // "a" is listed but has no element in "data"; an incremental read then keeps its old value 1.
  EXPECT_TRUE(object.GetValue("a")->IsEqual(1));
  EXPECT_TRUE(object.GetValue("b")->IsEqual(7));
}

TEST(CMemDataObjectTypedFormTest, HostileTypedFormsFailWithoutRunningAway)
{
  // The first case announces two billion ids but supplies one, so the reader must give up early
  // instead of looping to the count. The others have a negative, a non-numeric and an absent
  // count.
  const char* cases[] = {
      "<s><ids idCount=\"2000000000\" id0=\"a\"/><data/></s>",
      "<s><ids idCount=\"-3\"/><data/></s>",
      "<s><ids idCount=\"x\"/><data/></s>",
      "<s><ids/><data/></s>",
  };
  for (const char* text : cases)
  {
    CMemDataObject object;
    object.WriteInt("kept", 1);
    CXmlScratch level(false, text);
    // Only the failure is checked here, not what becomes of "kept".
    EXPECT_FALSE(object.DeSerializeFrom(level.Level())) << text;
  }
}

} // namespace
} // namespace Korva::Serialization
