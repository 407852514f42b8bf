/*
 * Checks that a data object holding nothing refuses each read and write tried here and leaves the
 * caller's variables as they were. It must do so without calling a nested object's serializer, yet
 * still report the flag and context it was built with.
 */
#include <Korva/Serialization/DataObjects/CEmptyDataObject.h>
#include <Korva/Serialization/Serializers/ISerializable.h>

#include <gtest/gtest.h>

namespace Korva::Serialization {
namespace {

class CCountingObject : public virtual ISerializable
{
public:
  bool SerializeTo(IWriteDataStream&) const override
  {
    ++calls;
    return true;
  }
  bool DeSerializeFrom(const IReadDataStream&) override
  {
    ++calls;
    return true;
  }
  // Mutable so that the const SerializeTo can count its calls too.
  mutable int calls = 0;
};

TEST(CEmptyDataObjectTest, KeepsFlagAndContextAndFailsEveryAccess)
{
  int marker = 0;
  CEmptyDataObject empty(true, &marker);
  EXPECT_TRUE(empty.IsIncremental());
  EXPECT_EQ(&marker, empty.GetContext());
  EXPECT_FALSE(CEmptyDataObject(false, nullptr).IsIncremental());

  // 7 is a marker: a refused read must not overwrite it.
  int value = 7;
  EXPECT_FALSE(empty.ReadInt("x", value));
  EXPECT_EQ(7, value);
  EXPECT_FALSE(empty.WriteInt("x", value));

  // A void* variable picks the allocating form, a char buffer the filling form.
  void* data = &marker;
  uint64_t size = 3;
  EXPECT_FALSE(empty.ReadData("x", data, size));
  char buffer[4];
  EXPECT_FALSE(empty.ReadData("x", buffer, size));
  EXPECT_EQ(&marker, data);
  EXPECT_EQ(3u, size);

  CCountingObject object;
  EXPECT_FALSE(empty.ReadObject("x", object));
  EXPECT_FALSE(empty.WriteObject("x", object));
  EXPECT_EQ(0, object.calls);
}

} // namespace
} // namespace Korva::Serialization
