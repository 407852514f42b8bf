/*
 * Exercises a reader that rebuilds an object from a saved record, taking the class from the stored
 * id and putting the result into a caller's pointer slot. The suite registers one factory per test
 * shape, and the reader gets its new objects through those factories. ContentKey and WriteRecord
 * lay records out by hand, so the format is checked apart from the real writer, which the last
 * test brings in. Objects the reader creates belong to the test: it must delete them before
 * TearDown compares the live counts with zero.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/Base64.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Common/Korva/Serialization/Xml/XmlLint.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

using Testing::CFunctionSerializer;
class IShape : public virtual ITypeSerializable
{
public:
  // Half of the registration key: a factory is registered under its class id together with this
  // interface id.
  static const char* GetInterfaceId() { return "{5EA1E000-0000-4000-8000-000000000001}"; }
  static const char* GetInterfaceName() { return "IShape"; }
  virtual double Size() const = 0;
};

// A shape with one saved value; a complete read without it fails.
template <int kTag>
class TShape : public virtual IShape
{
public:
  // Has no general definition; each tag in use needs its own specialization below.
  static const char* GetClassId();
  // Counts live objects separately for each tag, because each instantiation has its own static.
  // This is how the tests notice a leaked or wrongly deleted shape.
  static int s_alive;
  TShape() { ++s_alive; }
  ~TShape() override { --s_alive; }

  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("size", size); }
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    // In an incremental stream a missing "size" means unchanged, so the read succeeds and the old
    // value stays.
    return stream.ReadDouble("size", size) || stream.IsIncremental();
  }
  const char* GetTypeId() const override { return GetClassId(); }
  double Size() const override { return size; }

  // The default differs from the sizes the tests expect to read back, so an object that was
  // created but not filled is noticed.
  double size = 1.0;
};
template <int kTag>
int TShape<kTag>::s_alive = 0;

using CCircle = TShape<0>;
using CSquare = TShape<1>;
// Explicit specializations have to be declared before the first code that would instantiate the
// member.
template <>
const char* CCircle::GetClassId()
{
  return "{C1C1E000-0000-4000-8000-000000000001}";
}
template <>
const char* CSquare::GetClassId()
{
  return "{50A2E000-0000-4000-8000-000000000001}";
}

// Remembers the pointers it is given without owning them, so a test can compare them with the
// slot.
class CRecordingCommand : public virtual Core::TIArgCommand<IShape*>
{
public:
  void Execute(IShape* shape) override { created.push_back(shape); }
  std::vector<IShape*> created;
};

// Builds the name of the content level: "content" and the class id, encoded together. The plain id
// could not serve as an XML element name because of its braces.
std::string ContentKey(const char* classId)
{
  const std::string text = std::string("content") + classId;
  std::unique_ptr<char[]> key(EncodeBase64(text.data(), text.size()));
  // The returned string copies the text before the owner frees the encoder's buffer.
  return key.get();
}

// A record as the typed-pointer writer lays it out; negative sizes leave the
// content out.
void WriteRecord(IWriteDataStream& stream, const char* classId, double size, const char* contentName = nullptr)
{
  // Written even for a real object, since a complete record without "isNull" is refused.
  stream.WriteBool("isNull", false);
  if (classId == nullptr)
    return;
  stream.WriteString("type", classId);
  const std::string key = contentName != nullptr ? std::string(contentName) : ContentKey(classId);
  if (size >= 0)
    stream.WriteObject(key.c_str(),
                       CFunctionSerializer([size](IWriteDataStream& s) { return s.WriteDouble("size", size); }));
}

// The factories are static because registration takes their addresses; they have to outlive each
// test and stay valid until the suite unregisters them.
class TRuntimeDeSerializerTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    Runtime::RegisterObjectFactory(CCircle::GetClassId(), IShape::GetInterfaceId(), &s_circles);
    Runtime::RegisterObjectFactory(CSquare::GetClassId(), IShape::GetInterfaceId(), &s_squares);
  }
  static void TearDownTestSuite()
  {
    Runtime::UnregisterObjectFactory(CCircle::GetClassId(), IShape::GetInterfaceId());
    Runtime::UnregisterObjectFactory(CSquare::GetClassId(), IShape::GetInterfaceId());
  }
  // Runs after the test body has ended, so local shapes and those held by a unique_ptr are already
  // gone. A count above zero is an object nobody deleted.
  void TearDown() override
  {
    EXPECT_EQ(CCircle::s_alive, 0);
    EXPECT_EQ(CSquare::s_alive, 0);
  }

  static Runtime::TObjectFactory<CCircle, IShape> s_circles;
  static Runtime::TObjectFactory<CSquare, IShape> s_squares;
};
Runtime::TObjectFactory<CCircle, IShape> TRuntimeDeSerializerTest::s_circles;
Runtime::TObjectFactory<CSquare, IShape> TRuntimeDeSerializerTest::s_squares;
} // namespace

TEST_F(TRuntimeDeSerializerTest, ContentKeyIsTheNameSafeEncodingOfContentAndClassId)
{
  const std::string key = ContentKey(CCircle::GetClassId());
  // "content" has 7 characters and the braced id 38, which makes 45 bytes or 15 groups of three,
  // and 15 * 4 = 60.
  EXPECT_EQ(key.size(), 60u); // 45 bytes, no padding
  // Ten characters carry 60 bits: the 56 of "content" and the top four of the opening brace, so
  // this prefix does not depend on the rest of the id.
  EXPECT_EQ(key.rfind("Y29udGVudH", 0), 0u);
}

TEST_F(TRuntimeDeSerializerTest, CreatesTheStoredClassAndTellsTheCallback)
{
  CIncrementalMemDataObject stream(nullptr);
  WriteRecord(stream, CCircle::GetClassId(), 4.0);

  // An empty slot forces the reader to create the object instead of filling an existing one.
  IShape* slot = nullptr;
  CRecordingCommand onCreated;
  TRuntimeDeSerializer<IShape> reader(slot, &onCreated);
  ASSERT_TRUE(reader.DeSerializeFrom(stream));
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->GetTypeId(), CCircle::GetClassId());
  EXPECT_EQ(slot->Size(), 4.0);
  ASSERT_EQ(onCreated.created.size(), 1u);
  EXPECT_EQ(onCreated.created[0], slot);
  // Neither the reader nor the command frees the object; without this line TearDown would count
  // one live circle.
  delete slot;
}

TEST_F(TRuntimeDeSerializerTest, SameClassReadsInPlaceOtherClassReplacesWithoutDeleting)
{
  // The unique_ptr stays the owner throughout, while the slot is just a second pointer that the
  // reader may redirect.
  auto circle = std::make_unique<CCircle>();
  IShape* slot = circle.get();
  TRuntimeDeSerializer<IShape> reader(slot);

  CIncrementalMemDataObject sameClass(nullptr);
  WriteRecord(sameClass, CCircle::GetClassId(), 2.0);
  ASSERT_TRUE(reader.DeSerializeFrom(sameClass));
  EXPECT_EQ(slot, circle.get());
  EXPECT_EQ(circle->size, 2.0);

  CIncrementalMemDataObject otherClass(nullptr);
  WriteRecord(otherClass, CSquare::GetClassId(), 3.0);
  ASSERT_TRUE(reader.DeSerializeFrom(otherClass));
  // This has to stop the test on failure: with the slot still at the circle, the delete below and
  // the unique_ptr would both free it.
  ASSERT_NE(slot, circle.get());
  EXPECT_STREQ(slot->GetTypeId(), CSquare::GetClassId());
  EXPECT_EQ(CCircle::s_alive, 1); // the previous object belongs to its owner
  delete slot;
}

TEST_F(TRuntimeDeSerializerTest, PlainContentLevelIsAccepted)
{
  CIncrementalMemDataObject stream(nullptr);
  // The content level may also carry the plain name "content" in place of the encoded key.
  WriteRecord(stream, CCircle::GetClassId(), 5.0, "content");
  IShape* slot = nullptr;
  // The temporary reader works on the caller's variable, so the result outlasts it.
  ASSERT_TRUE(TRuntimeDeSerializer<IShape>(slot).DeSerializeFrom(stream));
  EXPECT_EQ(slot->Size(), 5.0);
  delete slot;
}

// Saved data is outside input: whatever it names, the reader reports false,
// leaves the slot null and leaks nothing.
TEST_F(TRuntimeDeSerializerTest, HostileRecordsFailCleanly)
{
  struct Case
  {
    const char* what;
    std::function<void(IWriteDataStream&)> write;
  };
  const Case cases[] = {
      {"unknown class id", [](IWriteDataStream& s) { WriteRecord(s, "{DEAD0000-0000-4000-8000-000000000000}", 1); }},
      {"class registered under another interface",
       [](IWriteDataStream& s) { WriteRecord(s, Runtime::IDynamicObject::GetInterfaceId(), 1); }},
      {"empty class id", [](IWriteDataStream& s) { WriteRecord(s, "", 1); }},
      {"null class id", [](IWriteDataStream& s) { s.WriteBool("isNull", false), s.WriteString("type", nullptr); }},
      {"type of the wrong kind", [](IWriteDataStream& s) { s.WriteBool("isNull", false), s.WriteInt("type", 7); }},
      {"content missing", [](IWriteDataStream& s) { WriteRecord(s, CCircle::GetClassId(), -1); }},
      {"content of the wrong kind",
       [](IWriteDataStream& s) {
         // A size of -1 makes WriteRecord skip the content level, which leaves its key free for
         // the number written next.
         WriteRecord(s, CCircle::GetClassId(), -1);
         s.WriteInt(ContentKey(CCircle::GetClassId()).c_str(), 3);
       }},
      {"isNull missing", [](IWriteDataStream& s) { s.WriteString("type", CCircle::GetClassId()); }},
      {"isNull of the wrong kind", [](IWriteDataStream& s) { s.WriteString("isNull", "true"); }},
      {"type missing", [](IWriteDataStream& s) { s.WriteBool("isNull", false); }},
  };
  for (const Case& c : cases)
  {
    // A fresh stream and slot for each case keep one case from affecting the next.
    CIncrementalMemDataObject stream(nullptr);
    c.write(stream);
    IShape* slot = nullptr;
    CRecordingCommand onCreated;
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(slot, &onCreated).DeSerializeFrom(stream)) << c.what;
    EXPECT_EQ(slot, nullptr) << c.what;
    // Checked inside the loop so that a leak is reported with its case. The content cases name a
    // registered class, so an object may already exist when the read fails.
    EXPECT_EQ(CCircle::s_alive, 0) << c.what;
  }
}

TEST_F(TRuntimeDeSerializerTest, NullRecordsAndMissingTargets)
{
  CIncrementalMemDataObject nullRecord(nullptr);
  nullRecord.WriteBool("isNull", true);
  // The circle is on the stack, so a null record may clear the slot but must not delete what it
  // pointed to.
  CCircle circle;
  IShape* slot = &circle;
  EXPECT_TRUE(TRuntimeDeSerializer<IShape>(slot).DeSerializeFrom(nullRecord));
  EXPECT_EQ(slot, nullptr);

  // Without a slot there is nowhere to store a result, so even a null record fails.
  EXPECT_FALSE(TRuntimeDeSerializer<IShape>(static_cast<IShape**>(nullptr)).DeSerializeFrom(nullRecord));
}

TEST_F(TRuntimeDeSerializerTest, IncrementalStreamKeepsTheCurrentObject)
{
  // Only the content changed: no "isNull", no "type".
  CIncrementalMemDataObject delta(nullptr, true, nullptr);
  // The record names no type, so the key has to match the class of the object already in the slot.
  delta.WriteObject(ContentKey(CCircle::GetClassId()).c_str(),
                    CFunctionSerializer([](IWriteDataStream& s) { return s.WriteDouble("size", 8.0); }));
  CCircle circle;
  IShape* slot = &circle;
  EXPECT_TRUE(TRuntimeDeSerializer<IShape>(slot).DeSerializeFrom(delta));
  EXPECT_EQ(slot, &circle);
  EXPECT_EQ(circle.size, 8.0);

  // With neither a current object nor a stored type, the reader cannot know what to create.
  IShape* empty = nullptr;
  EXPECT_FALSE(TRuntimeDeSerializer<IShape>(empty).DeSerializeFrom(delta));

  // The same fields in a complete stream are an error, and the content is not applied: the size
  // stays 8.0 and does not become 9.0.
  CIncrementalMemDataObject complete(nullptr);
  complete.WriteObject(ContentKey(CCircle::GetClassId()).c_str(),
                       CFunctionSerializer([](IWriteDataStream& s) { return s.WriteDouble("size", 9.0); }));
  EXPECT_FALSE(TRuntimeDeSerializer<IShape>(slot).DeSerializeFrom(complete));
  EXPECT_EQ(circle.size, 8.0);
}

TEST_F(TRuntimeDeSerializerTest, CopiesOfOwnSlotReadersKeepTheirOwnSlot)
{
  CIncrementalMemDataObject stream(nullptr);
  WriteRecord(stream, CCircle::GetClassId(), 6.0);
  // Default-constructed readers hold the object pointer themselves instead of using a caller's
  // variable. A copy must then target its own slot, because the copied address would still lead
  // into the other vector.
  std::vector<TRuntimeDeSerializer<IShape>> readers(2);
  ASSERT_TRUE(readers[0].DeSerializeFrom(stream));
  std::vector<TRuntimeDeSerializer<IShape>> copies = readers;
  EXPECT_EQ(copies[0].GetObject(), readers[0].GetObject());
  EXPECT_NE(copies[0].GetTarget(), readers[0].GetTarget());
  EXPECT_EQ(copies[1].GetObject(), nullptr);
  // Copying a reader copies the pointer and not the shape, so both vectors refer to one circle and
  // it is deleted once.
  delete readers[0].GetObject();
}
// The content level's name is the encoded key, which must be a valid element
// name: a record survives the text of an XML document.
TEST_F(TRuntimeDeSerializerTest, ReadsARecordBackFromXmlText)
{
  CXmlDataObject document("Root", 0);
  ASSERT_TRUE(document.WriteObject("shape", CFunctionSerializer([](IWriteDataStream& level) {
                                     // 2.25 is exact in binary and short in decimal, so it can
                                     // pass through text and still compare equal.
                                     WriteRecord(level, CSquare::GetClassId(), 2.25);
                                     return true;
                                   })));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  const std::string xml = text;
  // SaveToString hands over an array that the caller frees, hence the copy into a string first.
  delete[] text;
  EXPECT_EQ(Testing::XmlLintProblems(xml), "") << xml;

  CXmlDataObject loaded;
  ASSERT_TRUE(loaded.LoadFromString(xml.c_str(), xml.size()));
  IShape* slot = nullptr;
  TRuntimeDeSerializer<IShape> reader(slot);
  ASSERT_TRUE(loaded.ReadObject("shape", reader));
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->GetTypeId(), CSquare::GetClassId());
  EXPECT_EQ(slot->Size(), 2.25);
  delete slot;
}
// What the typed-pointer writer writes, this reader reads: a null record, an
// object, and the object again into one of the same class.
TEST_F(TRuntimeDeSerializerTest, ReadsWhatTheTypedPointerWriterWrites)
{
  CSquare square;
  square.size = 7.5;
  CMemDataObject stream;
  ASSERT_TRUE(stream.WriteObject("shape", CTypeSerializer(&square)));
  ASSERT_TRUE(stream.WriteObject("none", CTypeSerializer(nullptr)));

  IShape* slot = nullptr;
  TRuntimeDeSerializer<IShape> reader(slot);
  ASSERT_TRUE(stream.ReadObject("shape", reader));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Size(), 7.5);
  // Kept because the null record read later clears the slot without deleting, which would lose the
  // last pointer to the object.
  IShape* const created = slot;
  ASSERT_TRUE(stream.ReadObject("shape", reader));
  EXPECT_EQ(slot, created); // same class: read in place
  ASSERT_TRUE(stream.ReadObject("none", reader));
  EXPECT_EQ(slot, nullptr);
  delete created;
}
} // namespace Korva::Serialization
