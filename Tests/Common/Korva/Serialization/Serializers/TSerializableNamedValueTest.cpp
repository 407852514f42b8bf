/*
 * Checks that a name and its value are stored as the two fields "name" and "value" of one level
 * and come back from there. The value form holds its own data, while the pointer form reads and
 * writes an object supplied by the caller.
 */
#include "Common/Korva/Serialization/Xml/XmlScratch.h"

#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Serializers/TSerializableNamedValue.h>

#include <gtest/gtest.h>

namespace Korva::Serialization {
namespace {

using Testing::CXmlScratch;

TEST(TSerializableNamedValueTest, WritesNameAndValueOfEachKind)
{
  CMemDataObject stream;
  EXPECT_TRUE(TSerializableNamedValue<double>("gain", 0.5).SerializeTo(stream));
  EXPECT_TRUE(stream.GetValue("name")->IsEqual("gain"));
  EXPECT_TRUE(stream.GetValue("value")->IsEqual(0.5));

  TSerializableNamedValue<int> number;
  // The name is taken over even though the value then fails, so a false result does not mean the
  // object is unchanged.
  EXPECT_TRUE(number.DeSerializeFrom(stream) == false); // "value" holds a double
  EXPECT_STREQ("gain", number.GetName().GetString());

  CMemDataObject text;
  TSerializableNamedValue<char*>("k", "v").SerializeTo(text);
  TSerializableNamedValue<char*> loaded;
  EXPECT_TRUE(loaded.DeSerializeFrom(text));
  EXPECT_STREQ("v", loaded.GetValue().GetString());
}

TEST(TSerializableNamedValueTest, AMissingNameKeepsTheOldOneAndReportsTheFlag)
{
  for (const bool incremental : {false, true})
  {
    // The value is read as 3 in both modes; the missing name decides just the result, false for a
    // complete stream and true for an incremental one.
    CXmlScratch scratch(incremental, "<Root value=\"3\"/>");
    TSerializableNamedValue<int> value("old", 1);
    EXPECT_EQ(incremental, value.DeSerializeFrom(scratch.Level()));
    EXPECT_STREQ("old", value.GetName().GetString());
    EXPECT_EQ(3, value.GetValue());
  }
}

TEST(TSerializableNamedValueTest, NamedPointerReadsTheObjectInPlace)
{
  CMemDataObject target;
  CMemDataObject inner;
  inner.WriteInt("x", 1);
  CMemDataObject stream;
  EXPECT_TRUE(TSerializableNamedPointer<CMemDataObject>("state", &inner).SerializeTo(stream));

  // The target must exist beforehand, as the stored fields are read into it.
  TSerializableNamedPointer<CMemDataObject> loaded(nullptr, &target);
  EXPECT_TRUE(loaded.DeSerializeFrom(stream));
  EXPECT_STREQ("state", loaded.GetName().GetString());
  EXPECT_TRUE(target.GetValue("x")->IsEqual(1));

  // A null pointer leaves nothing to write and is reported as a failure.
  TSerializableNamedPointer<CMemDataObject> empty("e", nullptr);
  EXPECT_FALSE(empty.SerializeTo(stream));
}

} // namespace
} // namespace Korva::Serialization
