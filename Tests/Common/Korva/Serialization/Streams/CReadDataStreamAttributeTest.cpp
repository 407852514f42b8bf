/*
 * Checks the small adapters that tie a stream to one field name, so that code can read or write a
 * value without knowing what it is called. Calls go to the named field of the underlying stream,
 * which also supplies the context and the incremental flag. An empty name is special for objects:
 * it stands for the stream's own level.
 */
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Streams/CReadDataStreamAttribute.h>
#include <Korva/Serialization/Streams/CWriteDataStreamAttribute.h>

#include <gtest/gtest.h>

namespace Korva::Serialization {
namespace {

// Reads "x" from whatever level it is given.
struct CReadX : public virtual IDeSerialize
{
  int x = 0;
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt("x", x); }
};

struct CWriteX : public virtual ISerialize
{
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("x", 42); }
};

TEST(CReadDataStreamAttributeTest, NamedAttributesForwardToTheNamedValue)
{
  int context = 0;
  CMemDataObject stream(&context);
  CWriteDataStreamAttribute writer(stream, "gain");
  EXPECT_TRUE(writer.WriteDouble(0.25));
  CReadDataStreamAttribute reader(stream, "gain");
  double value = 0;
  EXPECT_TRUE(reader.ReadDouble(value));
  EXPECT_EQ(0.25, value);
  int wrongKind = 0;
  // The field holds a double, and reading it as an int fails instead of converting.
  EXPECT_FALSE(reader.ReadInt(wrongKind));
  EXPECT_EQ(&context, reader.GetContext());
  EXPECT_FALSE(reader.IsIncremental());
}

TEST(CReadDataStreamAttributeTest, EmptyNameMeansTheStreamsOwnLevel)
{
  CMemDataObject stream;
  EXPECT_TRUE(CWriteDataStreamAttribute(stream, "").WriteObject(CWriteX()));
  EXPECT_TRUE(stream.GetValue("x")->IsEqual(42)); // no nested level

  // With a name, the same writer puts its "x" one level deeper, so both copies exist side by side
  // in the stream.
  EXPECT_TRUE(CWriteDataStreamAttribute(stream, "nested").WriteObject(CWriteX()));
  ASSERT_NE(nullptr, stream.GetValue("nested")->GetObject());

  CReadX own;
  EXPECT_TRUE(CReadDataStreamAttribute(stream, "").ReadObject(own));
  EXPECT_EQ(42, own.x);
  CReadX nested;
  EXPECT_TRUE(CReadDataStreamAttribute(stream, "nested").ReadObject(nested));
  EXPECT_EQ(42, nested.x);
  CReadX absent;
  EXPECT_FALSE(CReadDataStreamAttribute(stream, "absent").ReadObject(absent));
}

} // namespace
} // namespace Korva::Serialization
