/*
 * Checks how a standard list is saved as a count plus numbered elements, and how a reader fits an
 * existing list to such data. Most cases turn on the stream's mode: a complete stream must hold
 * what its count promises, while an incremental one may leave parts out and keep the old values.
 * Lists of char* own their texts, so the helpers allocate and free them with the array forms of
 * new and delete.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "Common/Korva/Serialization/Xml/XmlScratch.h"

#include <Korva/Core/Events/ICommand.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Serializers/TSerializableNamedValue.h>
#include <Korva/Serialization/Serializers/TStdContainerSerializer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>

namespace Korva::Serialization {
namespace {

using Testing::ReadText;

using Testing::CXmlScratch;

// Returns a new[] copy, to match the delete[] in CTexts; a string literal in such a list could not
// be freed.
char* Copy(const char* text)
{
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

// A list of owned texts, freed at the end of the test.
struct CTexts
{
  std::list<char*> items;
  ~CTexts()
  {
    for (char* item : items)
      delete[] item;
  }
};

TEST(TStdContainerSerializerTest, KeysArePrefixCountAndPrefixIndex)
{
  const std::list<const char*> texts = {"a", "b", "c"};
  CMemDataObject prefixed;
  EXPECT_TRUE(TStdContainerSerializer<std::list<const char*>>(&texts, "id").SerializeTo(prefixed));
  int count = 0;
  EXPECT_TRUE(prefixed.ReadInt("idCount", count));
  EXPECT_EQ(3, count);
  EXPECT_EQ("a", ReadText(prefixed, "id0"));
  EXPECT_EQ("c", ReadText(prefixed, "id2"));

  CMemDataObject plain;
  // A null prefix leaves the bare keys "Count", "0", "1" and "2".
  EXPECT_TRUE(TStdContainerSerializer<std::list<const char*>>(&texts, nullptr).SerializeTo(plain));
  EXPECT_TRUE(plain.HasValue("Count"));
  EXPECT_EQ("b", ReadText(plain, "1"));

  CMemDataObject ints;
  const std::list<int> numbers = {4, 5};
  EXPECT_TRUE(TStdContainerSerializer<std::list<int>>(&numbers, "n").SerializeTo(ints));
  EXPECT_TRUE(ints.GetValue("n1")->IsEqual(5));
}

TEST(TStdContainerSerializerTest, ReadingAShorterListKeepsTheFirstAndRemovesTheRest)
{
  CMemDataObject stream;
  stream.WriteInt("idCount", 1);
  stream.WriteString("id0", "stored");
  CTexts texts;
  // Three elements against a stored count of 1: the first takes the stored text and the other two
  // are removed.
  texts.items = {Copy("x"), Copy("y"), Copy("z")};
  TStdContainerDeSerializer<char*, std::list<char*>> reader(&texts.items, "id");
  EXPECT_FALSE(reader.WasCalled());
  EXPECT_TRUE(reader.DeSerializeFrom(stream));
  EXPECT_TRUE(reader.WasCalled());
  ASSERT_EQ(1u, texts.items.size());
  EXPECT_STREQ("stored", texts.items.front());
}

// Gives every new element a marker text before it is read.
class CMarkInitializer : public Core::TIArgCommand<char*&>
{
public:
  // The marker is a fresh allocation for each element, because the list owns its texts.
  void Execute(char*& item) override { item = Copy("initial"); }
};

TEST(TStdContainerSerializerTest, AMissingElementStopsAppendingOnlyInACompleteStream)
{
  CMarkInitializer initializer;
  for (const bool incremental : {false, true})
  {
    // "id1" is missing. The complete read stops there and keeps "a"; the incremental one goes on,
    // so the second element still shows its marker and the third reads "c".
    CXmlScratch scratch(incremental, "<Root idCount=\"3\" id0=\"a\" id2=\"c\"/>");
    CTexts texts;
    TStdContainerDeSerializer<char*, std::list<char*>> reader(&texts.items, "id", &initializer);
    EXPECT_EQ(incremental, reader.DeSerializeFrom(scratch.Level()));
    std::string joined;
    for (const char* item : texts.items)
      joined += std::string(item) + ";";
    EXPECT_EQ(incremental ? "a;initial;c;" : "a;", joined);
  }
}

TEST(TStdContainerSerializerTest, AMissingOrCorruptCountLeavesACompleteListAlone)
{
  // The count is absent, negative or not a number; in each case the read fails before touching the
  // list.
  for (const char* text : {"<Root id0=\"a\"/>", "<Root idCount=\"-2\"/>", "<Root idCount=\"many\"/>"})
  {
    CXmlScratch complete(false, text);
    CTexts texts;
    texts.items = {Copy("kept")};
    TStdContainerDeSerializer<char*, std::list<char*>> reader(&texts.items, "id");
    EXPECT_FALSE(reader.DeSerializeFrom(complete.Level())) << text;
    ASSERT_EQ(1u, texts.items.size());
    EXPECT_STREQ("kept", texts.items.front());
  }
  // An incremental stream without a count updates the existing elements.
  CXmlScratch incremental(true, "<Root id0=\"new\"/>");
  CTexts texts;
  texts.items = {Copy("old")};
  TStdContainerDeSerializer<char*, std::list<char*>> reader(&texts.items, "id");
  EXPECT_TRUE(reader.DeSerializeFrom(incremental.Level()));
  EXPECT_STREQ("new", texts.items.front());
}

TEST(TStdContainerSerializerTest, AHugeCountReadsOnlyWhatTheStreamHolds)
{
  // The count claims two billion elements but one is there, and its text is not an int. Growing
  // the list by the count up front would exhaust memory, so the size has to follow what can be
  // read.
  CXmlScratch scratch(false, "<Root idCount=\"2000000000\" id0=\"a\"/>");
  std::list<int> numbers;
  TStdContainerDeSerializer<int, std::list<int>> reader(&numbers, "id");
  EXPECT_FALSE(reader.DeSerializeFrom(scratch.Level()));
  EXPECT_LE(numbers.size(), 1u);
}

TEST(TStdContainerSerializerTest, NamedValuesRoundTrip)
{
  using CNamed = TSerializableNamedValue<char*>;
  // These elements are serializable themselves, so each brings two fields of its own, and the
  // container reader has to create them before reading.
  const std::list<CNamed> source = {CNamed("colour", "red"), CNamed("size", "10")};
  CMemDataObject stream;
  ASSERT_TRUE(stream.WriteObject("namedValues", TStdContainerSerializer<std::list<CNamed>>(&source, "item")));

  std::list<CNamed> loaded;
  TStdContainerDeSerializer<CNamed, std::list<CNamed>> reader(&loaded, "item");
  ASSERT_TRUE(stream.ReadObject("namedValues", reader));
  ASSERT_EQ(2u, loaded.size());
  EXPECT_STREQ("size", loaded.back().GetName().GetString());
  EXPECT_STREQ("10", loaded.back().GetValue().GetString());
}

} // namespace
} // namespace Korva::Serialization
