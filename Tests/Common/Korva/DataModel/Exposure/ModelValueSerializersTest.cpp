// The value writers and readers of every kind, through the XML and binary
// streams, complete and incremental.

#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"

#include "Support/ModelStreams.h"
#include "Support/ModelValueTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace Korva::DataModel {
namespace {
using Objects::CCaptureCustomProperty;
using Objects::CCaptureCurve;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::CCaptureSurface;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerialize;
using Testing::CNumberValue;
using Korva::Testing::CSavedStream;
using Korva::Testing::EStreamForm;

// The three values a test puts into an object: its info's default, the one
// saved and another one the read must replace.
enum EValue
{
  // The first three enumerators double as indexes 0 to 2 into kNumbers and kTexts, so their order
  // must match those arrays. kUnknown is only a result of Get: as index 3 it would lie past the
  // end of either array and must not be passed to Set.
  kDefault,
  kSaved,
  kOther,
  kUnknown
};

// One published object of a kind, set to and recognised by EValue.
class CKindFixture
{
public:
  virtual ~CKindFixture() = default;
  virtual Runtime::IDynamicObject& Object() = 0;
  virtual void Set(EValue value) = 0;
  virtual EValue Get() const = 0;

  // Asks the published object for its value writer by interface id. The cast relies on the id and
  // the target type naming the same interface, so the two must change together.
  bool Write(Serialization::IWriteDataStream& stream)
  {
    // The attribute ties the stream to the name "v". Read and WriteRecord use the same name, which
    // is what lets a fixture read both its own saves and the hand-written records.
    Serialization::CWriteDataStreamAttribute holder(stream, "v");
    return static_cast<IValueSerialize*>(Object().GetInterface(IValueSerialize::GetInterfaceId()))
        ->SerializeValue(holder);
  }
  bool Read(const Serialization::IReadDataStream& stream)
  {
    const Serialization::CReadDataStreamAttribute holder(stream, "v");
    return static_cast<IValueDeSerialize*>(Object().GetInterface(IValueDeSerialize::GetInterfaceId()))
        ->DeSerializeValue(holder);
  }
};

// Numbers stand for the three values: a parameter holds them, a string their
// text, a function or a custom property value returns them.
constexpr double kNumbers[] = {0.5, 0.25, 0.75};

// Compares exactly, without a tolerance. That works because 0.5, 0.25 and 0.75 are exact in binary
// floating point; 0.25 gives index 1, kSaved, while a number such as 0.3 gives kUnknown. A new
// entry should be a sum of powers of two as well.
EValue FromNumber(double number)
{
  for (int i = 0; i < 3; ++i)
    if (number == kNumbers[i])
      return static_cast<EValue>(i);
  return kUnknown;
}

class CParamFixture : public CKindFixture
{
public:
  explicit CParamFixture(const Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
  {
    // The maximum of 1.0 lies above all three numbers, so none of them exceeds the range.
    m_param.GetWritableInfo().SetMax(1.0);
    m_param.GetWritableInfo().SetDefault(kNumbers[kDefault]);
    if (metadata != nullptr)
      m_param.GetWritableInfo().SetMetadata(metadata);
    // The object is published last, once default, maximum and metadata are in place.
    m_object.reset(CDynamicObjectBuilder().CreateForParam(m_param, false));
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override { m_param.SetValue(kNumbers[value]); }
  EValue Get() const override { return FromNumber(m_param.GetValue()); }

private:
  // The declaration order matters: members are destroyed in reverse, so the published object goes
  // first, while the parameter it was built from is still alive. The other fixtures keep the same
  // order.
  CCaptureParam m_param;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

class CStringFixture : public CKindFixture
{
public:
  CStringFixture()
  {
    m_string.GetWritableInfo().SetDefault(Text(kDefault));
    m_object.reset(CDynamicObjectBuilder().CreateForString(m_string, false));
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override { m_string.SetValue(Text(value)); }
  // Compares the characters, not the pointers, since the string's buffer need not be the literal
  // that Set passed in. A text that matches none of the three gives kUnknown.
  EValue Get() const override
  {
    for (EValue value : {kDefault, kSaved, kOther})
      if (std::strcmp(m_string.GetValue(), Text(value)) == 0)
        return value;
    return kUnknown;
  }

private:
  static const char* Text(EValue value)
  {
    // The saved text holds an ampersand, angle brackets and quotes, which have a meaning in XML
    // markup, so the XML round trip succeeds only if the writer escapes them and the reader
    // restores them.
    static const char* const kTexts[] = {"default", "saved & <quoted> \"text\"", "other"};
    return kTexts[value];
  }
  CCaptureString m_string;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

class CCurveFixture : public CKindFixture
{
public:
  CCurveFixture()
  {
    m_curve.GetWritableInfo().SetDefaultFunction(Math::CConstantFunction(kNumbers[kDefault]));
    m_object.reset(CDynamicObjectBuilder().CreateForCurve(m_curve, false));
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override { m_curve.SetValue(Math::CConstantFunction(kNumbers[value])); }
  // A constant function has the same result everywhere, so one evaluation at 0.0 identifies it.
  // The identity function gives 0 there, which is none of the numbers, and so reads as kUnknown.
  EValue Get() const override { return FromNumber(m_curve.GetValue().Evaluate(0.0)); }
  CCaptureCurve& Curve() { return m_curve; }

private:
  CCaptureCurve m_curve;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

class CSurfaceFixture : public CKindFixture
{
public:
  CSurfaceFixture()
  {
    m_surface.GetWritableInfo().SetDefaultFunction(Math::CConstantBinaryFunction(kNumbers[kDefault]));
    m_object.reset(CDynamicObjectBuilder().CreateForSurface(m_surface, false));
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override { m_surface.SetValue(Math::CConstantBinaryFunction(kNumbers[value])); }
  // As with the curve, one point is enough to recognise a constant function of two arguments.
  EValue Get() const override { return FromNumber(m_surface.GetValue().Evaluate(0.0, 0.0)); }

private:
  CCaptureSurface m_surface;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

class CPropertyFixture : public CKindFixture
{
public:
  explicit CPropertyFixture(const Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
  {
    // The number kept here is the enumerator itself, not an entry of kNumbers: kSaved is stored as
    // 1, not as 0.25.
    m_property.GetWritableInfo().SetDefaultValue(CNumberValue(kDefault));
    if (metadata != nullptr)
      m_property.GetWritableInfo().SetMetadata(metadata);
    m_object.reset(CDynamicObjectBuilder().CreateForCustomProperty(m_property, false));
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override { m_property.SetValue(CNumberValue(value)); }
  EValue Get() const override
  {
    // A value of another class makes the cast give null, and a number outside 0 to 2 has no
    // enumerator among the three; both come out as kUnknown instead of a wrong match.
    const auto* number = dynamic_cast<const CNumberValue*>(&m_property.GetValue());
    return number != nullptr && number->number >= 0 && number->number < 3 ? static_cast<EValue>(number->number)
                                                                          : kUnknown;
  }
  CCaptureCustomProperty& Property() { return m_property; }

private:
  CCaptureCustomProperty m_property;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

// A group of a parameter and a string, all of whose members hold one value.
class CGroupFixture : public CKindFixture
{
public:
  CGroupFixture()
  {
    m_group.AddObject("p", &m_param.Object());
    m_group.AddObject("s", &m_string.Object());
    // Unlike the other fixtures, the group passes a persistency policy to its builder.
    m_object.reset(CDynamicObjectBuilder(&CDataModelPersistencyPolicy::GetInstance()).CreateForObjectsGroup(m_group, false));
  }
  // The body runs while all the members still exist, so the group drops both objects before the
  // nested fixtures that own them are destroyed. The names must match those given to AddObject.
  ~CGroupFixture() override
  {
    m_group.RemoveObject("p");
    m_group.RemoveObject("s");
  }
  Runtime::IDynamicObject& Object() override { return *m_object; }
  void Set(EValue value) override
  {
    m_param.Set(value);
    m_string.Set(value);
  }
  // Both members must agree. If a read restored the parameter but not the string, the result would
  // be kUnknown and the test would fail.
  EValue Get() const override { return m_param.Get() == m_string.Get() ? m_param.Get() : kUnknown; }

private:
  CParamFixture m_param;
  CStringFixture m_string;
  CObjectsGroup m_group;
  std::unique_ptr<Runtime::CDynamicObject> m_object;
};

// Holds a maker, not a fixture, so that each combination of stream form and mode starts from a new
// object with nothing left over from the one before.
struct SKind
{
  const char* name;
  std::function<std::unique_ptr<CKindFixture>()> make;
};

// A kind added here is picked up by both tests that loop over this table, with four combinations
// in each: two stream forms, each read completely and incrementally.
const SKind kKinds[] = {
    {"parameter", [] { return std::make_unique<CParamFixture>(); }},
    {"string", [] { return std::make_unique<CStringFixture>(); }},
    {"curve", [] { return std::make_unique<CCurveFixture>(); }},
    {"surface", [] { return std::make_unique<CSurfaceFixture>(); }},
    {"custom property", [] { return std::make_unique<CPropertyFixture>(); }},
    {"objects group", [] { return std::make_unique<CGroupFixture>(); }},
};

const bool kIncremental[] = {false, true};

TEST(ModelValueSerializersTest, EveryKindRoundTripsThroughEveryStream)
{
  for (const SKind& kind : kKinds)
    for (EStreamForm form : {EStreamForm::kXml, EStreamForm::kBinary})
      for (bool incremental : kIncremental)
      {
        SCOPED_TRACE(std::string(kind.name) + ", " + Korva::Testing::FormName(form) + (incremental ? ", incremental" : ""));
        auto fixture = kind.make();
        fixture->Set(kSaved);
        const CSavedStream saved(form, [&](auto& stream) { return fixture->Write(stream); });
        // An ASSERT leaves the whole test function, so after a failed write the remaining kinds
        // are not run. The checks after the read are EXPECTs and let the loop go on.
        ASSERT_TRUE(saved.WasWritten());
        if (form == EStreamForm::kXml)
        {
          EXPECT_EQ(Korva::Testing::XmlLintErrors(saved.GetXml()), "");
        }
        // Overwrites the saved value before reading. Without this step a reader that did nothing
        // would still leave kSaved in place and pass.
        fixture->Set(kOther);
        EXPECT_TRUE(saved.Read([&](const auto& stream) { return fixture->Read(stream); }, incremental));
        EXPECT_EQ(fixture->Get(), kSaved);
      }
}

// A value the stream lacks: the default and a failure in a complete stream,
// unchanged and a success in an incremental one.
TEST(ModelValueSerializersTest, AMissingValueFollowsTheStreamsRule)
{
  for (const SKind& kind : kKinds)
    for (EStreamForm form : {EStreamForm::kXml, EStreamForm::kBinary})
      for (bool incremental : kIncremental)
      {
        SCOPED_TRACE(std::string(kind.name) + ", " + Korva::Testing::FormName(form) + (incremental ? ", incremental" : ""));
        auto fixture = kind.make();
        // The writer adds nothing and reports success, which gives a valid stream that has no "v".
        const CSavedStream empty(form, [](auto&) { return true; });
        // kOther differs from the default, so a reset to the default and a value left alone can be
        // told apart.
        fixture->Set(kOther);
        const bool read = empty.Read([&](const auto& stream) { return fixture->Read(stream); }, incremental);
        // A group reads each member from an empty level; each member keeps
        // the rule.
        EXPECT_EQ(read, incremental);
        EXPECT_EQ(fixture->Get(), incremental ? kOther : kDefault);
      }
}

// An object that a save leaves out while it holds its default (an object
// file, a group's member) reads back as its default, and that is a success.
TEST(ModelValueSerializersTest, AnObjectSavedAtItsDefaultWithoutValueReadsBackAsItsDefault)
{
  Objects::CMTSharedMetadata metadata;
  // This entry is what sets the case apart from the previous test: there a value missing from a
  // complete stream is a failure, here the same empty stream must read successfully.
  metadata.AddPersistentWhenDefaultParam(false);
  for (EStreamForm form : {EStreamForm::kXml, EStreamForm::kBinary})
  {
    SCOPED_TRACE(Korva::Testing::FormName(form));
    // Each lambda has a type of its own, and a braced list in a range-for needs one common type,
    // hence the explicit std::function around both. They capture metadata by reference, which is
    // declared outside the loops and outlives every fixture.
    for (auto make : {std::function<std::unique_ptr<CKindFixture>()>([&] { return std::make_unique<CParamFixture>(&metadata); }),
                      std::function<std::unique_ptr<CKindFixture>()>([&] { return std::make_unique<CPropertyFixture>(&metadata); })})
    {
      auto fixture = make();
      const CSavedStream withoutValue(form, [](auto&) { return true; });
      fixture->Set(kOther);
      EXPECT_TRUE(withoutValue.Read([&](const auto& stream) { return fixture->Read(stream); }));
      EXPECT_EQ(fixture->Get(), kDefault);
    }
  }
}

// Writes a typed-object record by hand: fields is called on the record's
// level.
class CRecord : public virtual Serialization::ISerialize
{
public:
  // Keeps its own copy of the function, so a lambda passed as a temporary stays usable for as long
  // as the record exists. What the function returns becomes the result of the write.
  explicit CRecord(std::function<bool(Serialization::IWriteDataStream&)> fields) : m_fields(std::move(fields)) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_fields(stream); }

private:
  std::function<bool(Serialization::IWriteDataStream&)> m_fields;
};

// Puts the record under the name the fixtures read, so to them it looks like a value that Write
// had saved. The CRecord is a temporary that lives only until WriteObject returns.
bool WriteRecord(Serialization::IWriteDataStream& stream, const std::function<bool(Serialization::IWriteDataStream&)>& fields)
{
  return stream.WriteObject("v", CRecord(fields));
}

TEST(ModelValueSerializersTest, TypedRecordsThatNameNoClassOrAnUnknownOne)
{
  using Serialization::CTypeSerializer;
  // Content alone, incremental: read into a copy of the current value.
  {
    CPropertyFixture fixture;
    fixture.Set(kSaved);
    const CSavedStream contentOnly(EStreamForm::kXml, [](auto& stream) {
      return WriteRecord(stream, [](auto& record) {
        // Only the content level is written, under a name derived from the class id, with neither
        // "isNull" nor "type" beside it. The content is empty too, so nothing in it can replace
        // the number, and kSaved must survive the read.
        return record.WriteObject(CTypeSerializer::ContentName(CNumberValue::GetClassId()).c_str(),
                                  CRecord([](auto&) { return true; }));
      });
    });
    EXPECT_TRUE(contentOnly.Read([&](const auto& stream) { return fixture.Read(stream); }, /*incremental=*/true));
    EXPECT_EQ(fixture.Get(), kSaved);
  }
  // A record of another class replaces the function by a new one of it.
  {
    CCurveFixture fixture;
    // Starts from a function of a different class that does not evaluate to the saved number, so
    // both the type check and the value check below would fail if the old function stayed.
    fixture.Curve().SetValue(Math::FunctionsLibrary::IdentityInstance());
    const Math::CConstantFunction saved(kNumbers[kSaved]);
    const CSavedStream other(EStreamForm::kXml, [&](auto& stream) {
      // The serializer is given the address of saved, which therefore has to exist until the
      // stream is written.
      return stream.WriteObject("v", CTypeSerializer(&saved));
    });
    EXPECT_TRUE(other.Read([&](const auto& stream) { return fixture.Read(stream); }, /*incremental=*/true));
    EXPECT_STREQ(fixture.Curve().GetValue().GetTypeId(), Math::CConstantFunction::GetClassId());
    EXPECT_EQ(fixture.Get(), kSaved);
  }
  // A class the registry does not know makes nothing: the default in a
  // complete stream, a failure.
  for (bool incremental : kIncremental)
  {
    CPropertyFixture fixture;
    fixture.Set(kOther);
    const CSavedStream unknown(EStreamForm::kXml, [](auto& stream) {
      return WriteRecord(stream, [](auto& record) {
        // The record names a class but has no content. The && stops at the first field that cannot
        // be written and passes that failure on.
        return record.WriteBool("isNull", false) && record.WriteString("type", "{00000000-0000-0000-0000-00000000DEAD}");
      });
    });
    EXPECT_EQ(unknown.Read([&](const auto& stream) { return fixture.Read(stream); }, incremental), incremental);
    EXPECT_EQ(fixture.Get(), incremental ? kOther : kDefault);
  }
  // A stored null is a read that gives no value.
  for (bool incremental : kIncremental)
  {
    CPropertyFixture fixture;
    fixture.Set(kOther);
    const CSavedStream null(EStreamForm::kBinary, [](auto& stream) {
      // Differs from the unknown class in the result only: the read succeeds in both modes, while
      // the value still follows the mode, the default when complete and unchanged when
      // incremental.
      return WriteRecord(stream, [](auto& record) { return record.WriteBool("isNull", true); });
    });
    EXPECT_TRUE(null.Read([&](const auto& stream) { return fixture.Read(stream); }, incremental));
    EXPECT_EQ(fixture.Get(), incremental ? kOther : kDefault);
  }
}

// A record of the current class with a content that names only the number:
// a reference property reads it into a copy of its value and keeps the tag,
// any other one into a fresh value.
TEST(ModelValueSerializersTest, AReferencePropertyIsAlwaysReadIntoACopyOfItsValue)
{
  Objects::CMTSharedMetadata reference;
  reference.AddIsReferenceParam();
  // Saved once and read by both fixtures below, so the metadata is the only difference between the
  // two passes.
  const CSavedStream record(EStreamForm::kXml, [](auto& stream) {
    return WriteRecord(stream, [](auto& level) {
      return level.WriteBool("isNull", false) && level.WriteString("type", CNumberValue::GetClassId()) &&
             level.WriteObject(Serialization::CTypeSerializer::ContentName(CNumberValue::GetClassId()).c_str(),
                               CRecord([](auto& content) { return content.WriteInt("n", kSaved); }));
    });
  });
  // The casts give both elements the same pointer type, which the braced list needs; a bare
  // nullptr beside a pointer to reference would not compile.
  for (const Runtime::IClonableNamedObjectsFactory* metadata : {static_cast<const Runtime::IClonableNamedObjectsFactory*>(&reference), static_cast<const Runtime::IClonableNamedObjectsFactory*>(nullptr)})
  {
    CPropertyFixture fixture(metadata);
    CNumberValue tagged(kOther);
    // The tag is not part of the record, so it shows which object was read into. Starting from
    // number 2 and tag 7, a read into a copy ends with number 1 and tag 7, and a read into a fresh
    // value with number 1 and tag 0.
    tagged.tag = 7;
    fixture.Property().SetValue(tagged);
    EXPECT_TRUE(record.Read([&](const auto& stream) { return fixture.Read(stream); }));
    const auto& value = dynamic_cast<const CNumberValue&>(fixture.Property().GetValue());
    EXPECT_EQ(value.number, kSaved);
    EXPECT_EQ(value.tag, metadata != nullptr ? 7 : 0);
  }
}
} // namespace
} // namespace Korva::DataModel
