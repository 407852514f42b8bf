/*
 * Checks how Korva vectors are saved as a count and numbered elements, and compares two readers:
 * the dynamic one resizes the vector to the stored count, the fixed one fills the elements that
 * are already there. The int vectors copy raw memory, while the vector of CItem copies by
 * assignment because its elements have virtual functions. Broken counts are tried as well, since a
 * size taken from a stream must not drive the allocation.
 */
#include "Common/Korva/Serialization/Xml/XmlScratch.h"

#include <Korva/Core/Buffers/Array.h>
#include <Korva/Core/Buffers/Copier.h>
#include <Korva/Core/Buffers/TDynamicVector.h>
#include <Korva/Core/Buffers/GrowthStrategy.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Serializers/TVectorSerializer.h>

#include <gtest/gtest.h>

namespace Korva::Serialization {
namespace {

using Testing::CXmlScratch;
using CInts = Core::TDynamicVector<int, Core::CExpGrowthStrategy, Core::TMemoryCopier>;

// A serializable element: one int under "v".
struct CItem : public virtual ISerializable
{
  int value = -1;
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("v", value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt("v", value); }
};
using CItems = Core::TDynamicVector<CItem, Core::CExpGrowthStrategy, Core::TEqualOperatorCopier>;

// Writes or reads "extra" in the vector's own level.
struct CExtra : public virtual ISerializable
{
  int value = 0;
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("extra", value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt("extra", value); }
};

// The size is set first because indexing does not grow the vector.
CInts MakeInts(std::initializer_list<int> values)
{
  CInts vector;
  vector.SetSize(static_cast<int>(values.size()));
  int index = 0;
  for (int value : values)
    vector[index++] = value;
  return vector;
}

TEST(TVectorSerializerTest, WritesCountElementsAndTheExtraIntoOneLevel)
{
  CItems items;
  items.SetSize(2);
  items[0].value = 10;
  items[1].value = 11;
  CExtra extra;
  extra.value = 5;
  CMemDataObject stream;
  // The extra serializer writes beside the elements, so its field name must not clash with the
  // count or an element key.
  EXPECT_TRUE(TVectorSerializer<CItems>(&items, "item", &extra).SerializeTo(stream));
  EXPECT_TRUE(stream.GetValue("itemCount")->IsEqual(2));
  ASSERT_NE(nullptr, stream.GetValue("item1"));
  // A serializable element gets a level of its own, so its value is found under "item1" and then
  // "v".
  EXPECT_TRUE(stream.GetValue("item1")->GetObject()->GetValue("v")->IsEqual(11));
  EXPECT_TRUE(stream.GetValue("extra")->IsEqual(5));

  Core::Array<int> array;
  array.SetSize(1);
  array[0] = 3;
  CMemDataObject arrayStream;
  // With a null prefix the keys are bare indexes.
  EXPECT_TRUE(TVectorSerializer<Core::Array<int>>(&array, nullptr).SerializeTo(arrayStream));
  EXPECT_TRUE(arrayStream.GetValue("0")->IsEqual(3));
}

TEST(TVectorSerializerTest, DynamicReaderFollowsTheStoredCount)
{
  CMemDataObject stream;
  const CInts source = MakeInts({1, 2, 3});
  TVectorSerializer<CInts>(&source, "n").SerializeTo(stream);

  // Five elements shrink to the stored three, and the empty vector below grows to three.
  CInts longer = MakeInts({9, 9, 9, 9, 9});
  EXPECT_TRUE(TDynamicVectorDeSerializer<CInts>(&longer, "n").DeSerializeFrom(stream));
  ASSERT_EQ(3, longer.GetCount());
  EXPECT_EQ(3, longer[2]);

  CInts shorter;
  EXPECT_TRUE(TDynamicVectorDeSerializer<CInts>(&shorter, "n").DeSerializeFrom(stream));
  EXPECT_EQ(3, shorter.GetCount());

  // The fixed-size reader leaves the size alone.
  CInts fixed = MakeInts({0, 0});
  EXPECT_TRUE(TVectorDeSerializer<CInts>(&fixed, "n").DeSerializeFrom(stream));
  EXPECT_EQ(2, fixed.GetCount());
  // Of the stored 1, 2, 3 the first two fit, so the second element is 2 and "n2" is left unread.
  EXPECT_EQ(2, fixed[1]);
}

TEST(TVectorSerializerTest, MissingCountFailsButAnIncrementalStreamStillUpdates)
{
  CXmlScratch complete(false, "<Root n0=\"7\"/>");
  CInts vector = MakeInts({1, 2});
  EXPECT_FALSE(TDynamicVectorDeSerializer<CInts>(&vector, "n").DeSerializeFrom(complete.Level()));
  // Without a count the complete read changes nothing, although "n0" is there.
  EXPECT_EQ(1, vector[0]);

  CXmlScratch incremental(true, "<Root n0=\"7\"/>");
  // The result is false here too, yet the element was updated: 1, 2 becomes 7, 2. A caller cannot
  // take false to mean untouched.
  EXPECT_FALSE(TDynamicVectorDeSerializer<CInts>(&vector, "n").DeSerializeFrom(incremental.Level()));
  EXPECT_EQ(2, vector.GetCount());
  EXPECT_EQ(7, vector[0]);
  EXPECT_EQ(2, vector[1]);
}

TEST(TVectorSerializerTest, CorruptCountsNeverSizeTheVectorBeyondTheStream)
{
  for (const char* text : {"<Root nCount=\"2000000000\" n0=\"1\"/>", "<Root nCount=\"-1\" n0=\"1\"/>"})
  {
    CXmlScratch scratch(false, text);
    CInts vector = MakeInts({5});
    EXPECT_FALSE(TDynamicVectorDeSerializer<CInts>(&vector, "n").DeSerializeFrom(scratch.Level())) << text;
    // The vector starts with one element; the bound allows for one more but not for a size taken
    // from the count.
    EXPECT_LE(vector.GetCount(), 2) << text;
  }
}

} // namespace
} // namespace Korva::Serialization
