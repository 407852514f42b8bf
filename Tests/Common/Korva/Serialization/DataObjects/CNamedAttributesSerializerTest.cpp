/*
 * Checks how a named attribute set is saved to a data stream and read back. The stored form is a
 * level "namedValues" with an "itemCount" and numbered objects "item0", "item1" and so on, each
 * holding a "name" and a "value". Complete streams replace the whole set or, when they do not
 * read, leave it alone; incremental ones change only the items they hold. Memory streams carry
 * most of the tests, and the last one goes through XML text.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "Korva/Serialization/DataObjects/CNamedAttributesSerializer.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Common/Korva/Serialization/Xml/XmlLint.h"
#include "Common/Korva/Containers/NamedAttributesTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

using Containers::CNamedAttributes;
using Containers::Testing::Make;
using Containers::Testing::Pairs;
using Testing::CFunctionDeSerializer;
using Testing::CFunctionSerializer;
using Testing::ReadText;

// Builds one item by hand, so that the tests can make levels the serializer itself would not
// write. The lambda captures the pointers, not the characters, so the strings must live until
// WriteObject has run it; literals do.
bool WriteItem(IWriteDataStream& stream, const char* key, const char* name, const char* value)
{
  return stream.WriteObject(key, CFunctionSerializer([=](IWriteDataStream& item) {
                              return item.WriteString("name", name) && item.WriteString("value", value);
                            }));
}
} // namespace

TEST(CNamedAttributesSerializerTest, WritesItemsSortedByName)
{
  // The names are given out of order and "c" has a null value, so both the sorting and the null
  // case show in the result.
  const CNamedAttributes attributes = Make({{"b", "2"}, {"a", "1"}, {"c", nullptr}});
  CMemDataObject stream;
  ASSERT_TRUE(CNamedAttributesSerializer(attributes).SerializeTo(stream));

  std::vector<std::string> items;
  // Starts at -1 so that a missing "itemCount" cannot pass for a real count.
  int count = -1;
  // ReadObject is given an lvalue here: dereferencing the temporary unique_ptr yields one, and the
  // object lives until the end of the full expression, which is after the callback has run.
  ASSERT_TRUE(stream.ReadObject(
      "namedValues", *std::make_unique<CFunctionDeSerializer>([&](const IReadDataStream& level) {
        level.ReadInt("itemCount", count);
        // Asking for the keys in number order makes the collected list show which name got which
        // number: "a" is item0, "b" item1, "c" item2.
        for (const char* key : {"item0", "item1", "item2"})
          level.ReadObject(key, *std::make_unique<CFunctionDeSerializer>([&](const IReadDataStream& item) {
                             items.push_back(ReadText(item, "name") + "=" + ReadText(item, "value"));
                             return true;
                           }));
        return true;
      })));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(items, (std::vector<std::string>{"a=1", "b=2", "c=<null>"}));
}

TEST(CNamedAttributesSerializerTest, ReadingReplacesTheWholeSet)
{
  CNamedAttributes source = Make({{"b", "2"}, {"a", "1"}, {"c", nullptr}});
  CMemDataObject stream;
  ASSERT_TRUE(CSerializableNamedAttributes(source).SerializeTo(stream));

  // "x" is not in the source, so it would still be in the target if reading merged the sets
  // instead of replacing.
  CNamedAttributes target = Make({{"x", "9"}});
  EXPECT_TRUE(CSerializableNamedAttributes(target).DeSerializeFrom(stream));
  EXPECT_EQ(Pairs(target), Pairs(source));
}

// Saved data may be damaged: a complete document that does not read gives
// false and the set keeps the attributes it had.
TEST(CNamedAttributesSerializerTest, AFailedReadKeepsTheSet)
{
  // One damaged document: a label for the failure message and a function that fills an empty
  // stream.
  struct Case
  {
    const char* what;
    std::function<void(IWriteDataStream&)> write;
  };
  const Case cases[] = {
      {"no namedValues", [](IWriteDataStream&) {}},
      {"namedValues of the wrong kind", [](IWriteDataStream& s) { s.WriteInt("namedValues", 3); }},
      {"no count",
       [](IWriteDataStream& s) {
         // The item itself is good; only the count is missing.
         s.WriteObject("namedValues",
                       CFunctionSerializer([](IWriteDataStream& l) { return WriteItem(l, "item0", "a", "1"); }));
       }},
      {"huge count, one item",
       [](IWriteDataStream& s) {
         // The count claims 2147483647 items but only item0 exists. Item0 is valid, so a reader
         // that stored items as it went would leave "a" in the set and fail the check below.
         s.WriteObject("namedValues", CFunctionSerializer([](IWriteDataStream& l) {
                         return l.WriteInt("itemCount", 0x7fffffff) && WriteItem(l, "item0", "a", "1");
                       }));
       }},
      {"negative count",
       [](IWriteDataStream& s) {
         s.WriteObject("namedValues",
                       CFunctionSerializer([](IWriteDataStream& l) { return l.WriteInt("itemCount", -5); }));
       }},
      {"item without value",
       [](IWriteDataStream& s) {
         // The value is absent here, which is an error, unlike a value written as null, which the
         // first test stores and reads.
         s.WriteObject("namedValues", CFunctionSerializer([](IWriteDataStream& l) {
                         return l.WriteInt("itemCount", 1) &&
                                l.WriteObject("item0", CFunctionSerializer([](IWriteDataStream& i) {
                                                return i.WriteString("name", "a");
                                              }));
                       }));
       }},
      {"item of the wrong kind",
       [](IWriteDataStream& s) {
         s.WriteObject("namedValues", CFunctionSerializer([](IWriteDataStream& l) {
                         return l.WriteInt("itemCount", 1) && l.WriteString("item0", "a=1");
                       }));
       }},
  };
  for (const Case& c : cases)
  {
    // Stream and target are made anew for each case, so no case sees what an earlier one left.
    CMemDataObject stream;
    c.write(stream);
    CNamedAttributes target = Make({{"keep", "me"}});
    EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream)) << c.what;
    // Returning false is not enough: a reader that cleared the set before finding the damage would
    // be caught here.
    EXPECT_EQ(Pairs(target), (std::map<std::string, std::string>{{"keep", "me"}})) << c.what;
  }
}

TEST(CNamedAttributesSerializerTest, IncrementalReadUpdatesItemsByNameOrder)
{
  CNamedAttributes target = Make({{"b", "2"}, {"a", "1"}, {"c", "3"}});

  // An undo delta: item 1 is "b" in name order, and only its value changed.
  CIncrementalMemDataObject before(nullptr);
  CNamedAttributesSerializer(target).SerializeTo(before);
  // The second snapshot is given a pointer to the first. Declaring "before" earlier means it is
  // also destroyed later.
  CIncrementalMemDataObject after(&before, false, nullptr);
  CNamedAttributesSerializer(Make({{"a", "1"}, {"b", "changed"}, {"c", "3"}})).SerializeTo(after);
  CIncrementalMemDataObject delta(nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ComputeDelta(before, after, delta));
  ASSERT_TRUE(delta.IsIncremental());
  EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(delta));
  EXPECT_EQ(Pairs(target), (std::map<std::string, std::string>{{"a", "1"}, {"b", "changed"}, {"c", "3"}}));

  // An incremental stream without "namedValues" means no change and succeeds, while the same gap
  // in a complete stream is a failed read.
  CIncrementalMemDataObject nothing(nullptr, true, nullptr);
  EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(nothing));
  EXPECT_EQ(target.GetCount(), 3);
}
// The XML document is the form skins and saved states really use: names and
// values with markup characters, spaces and control characters survive a
// round trip through the text, and the text is well-formed.
TEST(CNamedAttributesSerializerTest, RoundTripsThroughAnXmlDocument)
{
  // The values cover markup characters, both kinds of quote, line breaks and tabs, an empty text
  // and multi-byte UTF-8. The byte 0x01 is not allowed in XML 1.0 even as a character reference,
  // so the document must store it in some other way to stay well-formed.
  CNamedAttributes source = Make({{"colour", "#F80"},
                                  {"label", "a < b & \"c\" 'd'"},
                                  {"lines", "one\ntwo\tthree\x01"},
                                  {"empty", ""},
                                  {"utf8", "\xc3\xa9t\xc3\xa9"}});
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(CSerializableNamedAttributes(source).SerializeTo(document));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  // The text is copied before the array is released, since the caller owns what SaveToString hands
  // out.
  const std::string xml = text;
  delete[] text;
  EXPECT_EQ(Testing::XmlLintProblems(xml), "") << xml;
  // In name order the five attributes are colour, empty, label, lines and utf8, so "colour" must
  // be item0 directly after the count.
  EXPECT_NE(xml.find("<namedValues itemCount=\"5\"><item0 name=\"colour\" value=\"#F80\"/>"), std::string::npos) << xml;

  CXmlDataObject loaded;
  ASSERT_TRUE(loaded.LoadFromString(xml.c_str(), xml.size()));
  CNamedAttributes target = Make({{"x", "9"}});
  EXPECT_TRUE(CSerializableNamedAttributes(target).DeSerializeFrom(loaded));
  EXPECT_EQ(Pairs(target), Pairs(source));
}
} // namespace Korva::Serialization
