/*
 * Checks how objects are saved behind an interface pointer and created again from the class id in
 * the record. CTypeSerializer writes a record with a null flag, the class id and the content of
 * the object; TRuntimeDeSerializer and TSerializableNamedTypedPointer read such records back,
 * using the factory registered here for CCircle. The tests cover the exact form of a record,
 * single and repeated reads, refused records and vectors of records. The last one covers
 * CTypeDeSerializerTester, which tells whether a record calls for a new object or an update of the
 * present one.
 */
#include "Common/Korva/Serialization/Xml/XmlLint.h"
#include "Common/Korva/Serialization/Xml/XmlScratch.h"

#include <Korva/Core/Buffers/Copier.h>
#include <Korva/Core/Buffers/TDynamicVector.h>
#include <Korva/Core/Buffers/GrowthStrategy.h>
#include <Korva/Runtime/CObjectsFactory.h>
#include <Korva/Runtime/TObjectFactory.h>
#include <Korva/Serialization/Streams/Base64.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Serializers/CTypeDeSerializerTester.h>
#include <Korva/Serialization/Serializers/CTypeSerializer.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Serializers/TSerializableNamedTypedPointer.h>
#include <Korva/Serialization/Serializers/TVectorSerializer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::Serialization {
namespace {

using Testing::CXmlScratch;
using Testing::Save;

class IShape : public virtual ITypeSerializable
{
public:
  static const char* GetInterfaceId() { return "{6A1F3C52-0B7E-4D1A-9F3E-2C5B8D7A4E10}"; }
  static const char* GetInterfaceName() { return "IShape"; }
};

class CCircle : public virtual IShape
{
public:
  static const char* GetClassId() { return "{2F9B7C1E-5D3A-4E8B-A6C2-1B0D9E8F7A65}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("radius", radius); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadDouble("radius", radius); }
  // The tests save other radii, such as 4, where they need to tell content that was read from this
  // default.
  double radius = 1;
};

// A shape whose class has no id: nothing a reader could create.
class CAnonymousShape : public virtual IShape
{
public:
  const char* GetTypeId() const override { return nullptr; }
  bool SerializeTo(IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }
};

// Runs during static initialization, so CCircle can be created by the time the tests start. The
// factory is static because the registry is given its address.
const bool gCircleRegistered = [] {
  static Runtime::TObjectFactory<CCircle, IShape> factory;
  return Runtime::RegisterObjectFactory(CCircle::GetClassId(), IShape::GetInterfaceId(), &factory);
}();

TEST(CTypeSerializerTest, RecordsHoldOnlyWhatAReaderCanUse)
{
  CMemDataObject none;
  // Writing a null pointer succeeds. The count of 1 shows that the record holds the null flag and
  // nothing else.
  EXPECT_TRUE(CTypeSerializer(nullptr).SerializeTo(none));
  EXPECT_EQ(1, none.GetCount());
  EXPECT_TRUE(none.GetValue("isNull")->IsEqual(true));

  CAnonymousShape anonymous;
  CMemDataObject noId;
  // An object without a class id is still written without error, but its record gets neither a
  // type nor content: only isNull, set to false.
  EXPECT_TRUE(CTypeSerializer(&anonymous).SerializeTo(noId));
  EXPECT_EQ(1, noId.GetCount());
  EXPECT_TRUE(noId.GetValue("isNull")->IsEqual(false));

  CCircle circle;
  circle.radius = 2.5;
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(document.WriteObject("shape", CTypeSerializer(&circle)));
  const std::string content = CTypeSerializer::ContentName(CCircle::GetClassId());
  // 45 bytes are 15 groups of three, and Base64 turns each group into four characters: 15 * 4 =
  // 60, with no padding at the end.
  EXPECT_EQ(60u, content.size()); // "content" and a 38-character id: 45 bytes
  // The whole text is compared, so the order of the attributes and the name of the content element
  // are fixed by this test as well.
  EXPECT_EQ(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><shape isNull=\"0\" type=\"") +
                CCircle::GetClassId() + "\"><" + content + " radius=\"2.5\"/></shape></Root>",
            Save(document));
  EXPECT_EQ("", Testing::XmlLintProblems(Save(document)));
}

TEST(CTypeSerializerTest, NamedTypedPointerCreatesTheClassAgain)
{
  // The named pointer takes over the circle; the test does not delete it.
  auto* original = new CCircle;
  original->radius = 4;
  TSerializableNamedTypedPointer<IShape> source("curve", original);
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(source.SerializeTo(document));

  TSerializableNamedTypedPointer<IShape> loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(document));
  EXPECT_STREQ("curve", loaded.GetName().GetString());
  // The cast shows that the class named in the record was created, not just some IShape. The
  // radius of 4 then shows that the content was read too.
  auto* circle = dynamic_cast<CCircle*>(loaded.GetObject());
  ASSERT_NE(nullptr, circle);
  EXPECT_EQ(4, circle->radius);

  // Reading the same class again keeps the object; copies share it.
  TSerializableNamedTypedPointer<IShape> copy(loaded);
  // The copy was made before this read. Had the second read created a new circle, loaded would
  // point to that one while copy kept the old.
  ASSERT_TRUE(loaded.DeSerializeFrom(document));
  EXPECT_EQ(circle, loaded.GetObject());
  EXPECT_EQ(circle, copy.GetObject());
}

TEST(CTypeSerializerTest, RecordsNamingUnknownClassesOrHoldingWrongKindsFail)
{
  const char* documents[] = {
      "<Root name=\"n\"><value isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/></Root>",
      "<Root name=\"n\"><value isNull=\"0\" type=\"not a class id\"/></Root>",
      "<Root name=\"n\"><value isNull=\"maybe\"/></Root>",
      "<Root name=\"n\" value=\"a plain value\"/>",
      "<Root name=\"n\"/>",
  };
  for (const char* text : documents)
  {
    CXmlScratch scratch(false, text);
    // The record starts with an object, so the null expected afterwards shows that a failed read
    // drops the old circle and does not leave it looking like loaded data.
    TSerializableNamedTypedPointer<IShape> record("old", new CCircle);
    EXPECT_FALSE(record.DeSerializeFrom(scratch.Level())) << text;
    EXPECT_EQ(nullptr, record.GetObject()) << text;
  }
}

TEST(CTypeSerializerTest, VectorsOfRecordsReadBackElementByElement)
{
  using CWriters = Core::TDynamicVector<CTypeSerializer, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;
  using CReaders =
      Core::TDynamicVector<TRuntimeDeSerializer<IShape>, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;
  CCircle small;
  small.radius = 1;
  CCircle large;
  large.radius = 2;
  CWriters writers;
  // Element 1 is never given an object and is written as a null record. It has to keep its place,
  // so that the large circle comes back at index 2 and not 1.
  writers.SetSize(3);
  writers[0].SetObject(&small);
  writers[2].SetObject(&large);
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(document.WriteObject("functions", TVectorSerializer<CWriters>(&writers, "item")));
  EXPECT_EQ("", Testing::XmlLintProblems(Save(document)));

  CReaders readers;
  TDynamicVectorDeSerializer<CReaders> reader(&readers, "item");
  ASSERT_TRUE(document.ReadObject("functions", reader));
  ASSERT_EQ(3, readers.GetCount());
  // The readers hand over the objects they created, so the test owns them. Both get an owner
  // before the next assertion, which could end the test early.
  std::unique_ptr<IShape> first(readers[0].GetObject());
  std::unique_ptr<IShape> third(readers[2].GetObject());
  EXPECT_EQ(nullptr, readers[1].GetObject());
  ASSERT_NE(nullptr, dynamic_cast<CCircle*>(third.get()));
  EXPECT_EQ(1, dynamic_cast<CCircle&>(*first).radius);
  EXPECT_EQ(2, dynamic_cast<CCircle&>(*third).radius);
}

// Walks through four cases. MustRecreate is true for a complete stream, for an incremental one
// that holds a type, and for a tester that was never used; it is false for an incremental stream
// without a type, where the present object can be updated.
TEST(CTypeSerializerTest, TesterTellsWhenAnIncrementalRecordNeedsANewObject)
{
  CXmlScratch complete(false, "<Root type=\"x\"/>");
  CTypeDeSerializerTester onComplete;
  // ReadObject reports false for a missing object. The tester is then run on the level directly,
  // and the checks below concern that call.
  EXPECT_TRUE(complete.Level().ReadObject("absent", onComplete) == false);
  EXPECT_TRUE(onComplete.DeSerializeFrom(complete.Level()));
  EXPECT_TRUE(onComplete.WasReached());
  EXPECT_FALSE(onComplete.IsIncremental());
  EXPECT_FALSE(onComplete.HasType()); // nothing else is read from a complete stream
  EXPECT_TRUE(onComplete.MustRecreate());

  // The first argument makes the level incremental. The same text now yields a type, which the
  // complete stream above did not report.
  CXmlScratch typed(true, "<Root type=\"x\"/>");
  CTypeDeSerializerTester onTyped;
  onTyped.DeSerializeFrom(typed.Level());
  EXPECT_TRUE(onTyped.HasType());
  EXPECT_FALSE(onTyped.HasIsNull());
  EXPECT_TRUE(onTyped.MustRecreate());

  // Without a type in the increment the class has not changed, so the object can stay.
  CXmlScratch contentOnly(true, "<Root/>");
  CTypeDeSerializerTester onContent;
  onContent.DeSerializeFrom(contentOnly.Level());
  EXPECT_FALSE(onContent.MustRecreate());

  // This tester is never passed to a stream, so it shows the starting answer: create a new object
  // unless a record says otherwise.
  CTypeDeSerializerTester unreached;
  EXPECT_TRUE(unreached.MustRecreate());
}

} // namespace
} // namespace Korva::Serialization
