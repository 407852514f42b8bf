/*
 * Checks the dynamic objects that CDynamicObjectBuilder makes around model objects: which
 * interface ids they answer, that each answer is the wrapped object seen through that interface,
 * and who deletes what. A table pairs the build call of each kind with the names of the ids it
 * must answer, and one test crosses it with the full id list, so a missing id fails as well as an
 * extra one. The table's model objects are shared and passed as not owned, so no case deletes
 * them. The other tests make their own objects to check added parts, ownership and the
 * initializers of custom properties.
 */
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"

#include "Support/ModelValueTestSupport.h"

#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/IFileLoader.h"
#include "Korva/DataModel/Exposure/IFileSaver.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korva::DataModel {
namespace {
using Objects::CCaptureCustomProperty;
using Objects::CCaptureCurve;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::CCaptureSurface;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;
using Testing::CLoggingInitFactory;
using Testing::CNumberValue;

// Every interface id a built object may answer, by the name the table below
// uses.
const std::vector<std::pair<std::string, const char*>>& AllIds()
{
  // The names are what the cases list in their answers. A name used there but absent here would
  // never be checked, so a new interface needs an entry in both places.
  static const std::vector<std::pair<std::string, const char*>> ids = {
      {"const param", Ids::kIConstCaptureParam},
      {"param", Ids::kICaptureParam},
      {"const string", Ids::kIConstCaptureString},
      {"string", Ids::kICaptureString},
      {"const curve", Ids::kIConstCaptureCurve},
      {"curve", Ids::kICaptureCurve},
      {"const surface", Ids::kIConstCaptureSurface},
      {"surface", Ids::kICaptureSurface},
      {"const property", Ids::kIConstCaptureCustomProperty},
      {"property", Ids::kICaptureCustomProperty},
      {"value changed", Ids::kIValueChangedEventProvider},
      {"const capture", Ids::kIConstCapture},
      {"capture", Ids::kICapture},
      {"info", Ids::kIConstObjectInfo},
      {"serialize", IValueSerialize::GetInterfaceId()},
      {"serializable", IValueSerializable::GetInterfaceId()},
      {"deserialize", IValueDeSerialize::GetInterfaceId()},
      {"file saver", IFileSaver::GetInterfaceId()},
      {"file loader", IFileLoader::GetInterfaceId()},
      {"action", Ids::kIConstAction},
      {"event", Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId()},
      {"const collection", IConstCollection::GetInterfaceId()},
      {"collection", ICollection::GetInterfaceId()},
      {"const group", IConstObjectsGroup::GetInterfaceId()},
      {"group", IObjectsGroup::GetInterfaceId()},
  };
  return ids;
}

// A collection of a fixed count that counts its destructions.
class CFakeCollection : public virtual ICollection
{
public:
  // The counter belongs to the test and must outlive the collection, because the destructor writes
  // to it.
  explicit CFakeCollection(int& destroyed) : m_destroyed(destroyed) {}
  ~CFakeCollection() override { ++m_destroyed; }
  int GetCount() const override { return m_count; }
  // Only stores the count; neither the changing nor the changed event fires.
  void SetCount(int count) override { m_count = count; }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  ICollectionItem* GetItem(int) override { return nullptr; }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const IConstObjectInfo* GetCountInfo() const override { return nullptr; }

private:
  int& m_destroyed;
  int m_count = 0;
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// A parameter that counts its destructions.
class CCountedParam : public CCaptureParam
{
public:
  // Counts in a variable of the test, which can still be read once the parameter is gone. A count
  // above 1 would reveal a double delete.
  explicit CCountedParam(int& destroyed) : m_destroyed(destroyed) {}
  ~CCountedParam() override { ++m_destroyed; }

private:
  int& m_destroyed;
};

struct SKindCase
{
  const char* kind;
  // Returns a new object that the caller has to delete; the test puts it in a unique_ptr at once.
  std::function<Runtime::CDynamicObject*(const CDynamicObjectBuilder&)> build;
  std::set<std::string> answers; // the names of AllIds the object answers; it answers no other
};

// The objects the cases wrap, alive for the whole test program.
struct SObjects
{
  CCaptureParam param;
  CCaptureString string{"text"};
  CCaptureCurve curve;
  CCaptureSurface surface;
  CCaptureCustomProperty property;
  Objects::CAction action;
  Core::CEventProvider event;
  // Must stay above collection: members are destroyed in reverse order, and the collection's
  // destructor still increments this counter.
  int collectionDestroyed = 0;
  CFakeCollection collection{collectionDestroyed};
  CObjectsGroup group;
};

SObjects& Objects()
{
  // Made on the first call, which comes from a build function while a test runs. The table only
  // stores those functions, so filling it does not touch these objects.
  static SObjects objects;
  return objects;
}

// The ids that every value kind and the groups answer, read-only or writable. Actions, events and
// plain collections answer none of them. Both sets must stay above kKindCases, which copies them
// while it is initialized, and variables of one file are initialized in order of definition.
const std::set<std::string> kConstSet = {"value changed", "const capture", "info", "serialize"};
const std::set<std::string> kWritableAdditions = {"capture", "serializable", "deserialize"};

// Returns the union, so a name given twice counts once. For the writable parameter it joins 4 + 3
// + 2 names into 9.
std::set<std::string> Join(std::initializer_list<std::set<std::string>> sets)
{
  std::set<std::string> joined;
  for (const auto& set : sets)
    joined.insert(set.begin(), set.end());
  return joined;
}

// The writable kinds list their const id too, since a writable object must also answer as a
// read-only one. The read-only kinds leave out the writable ids, which makes the test check that
// those are refused.
const SKindCase kKindCases[] = {
    {"const param", [](const auto& b) { return b.CreateForConstParam(Objects().param, false); },
     Join({kConstSet, {"const param"}})},
    {"param", [](const auto& b) { return b.CreateForParam(Objects().param, false); },
     Join({kConstSet, kWritableAdditions, {"const param", "param"}})},
    {"const string", [](const auto& b) { return b.CreateForConstString(Objects().string, false); },
     Join({kConstSet, {"const string"}})},
    {"string", [](const auto& b) { return b.CreateForString(Objects().string, false); },
     Join({kConstSet, kWritableAdditions, {"const string", "string"}})},
    {"const curve", [](const auto& b) { return b.CreateForConstCurve(Objects().curve, false); },
     Join({kConstSet, {"const curve"}})},
    {"curve", [](const auto& b) { return b.CreateForCurve(Objects().curve, false); },
     Join({kConstSet, kWritableAdditions, {"const curve", "curve"}})},
    {"const surface", [](const auto& b) { return b.CreateForConstSurface(Objects().surface, false); },
     Join({kConstSet, {"const surface"}})},
    {"surface", [](const auto& b) { return b.CreateForSurface(Objects().surface, false); },
     Join({kConstSet, kWritableAdditions, {"const surface", "surface"}})},
    // A read-only custom property can be saved to a file, a writable one
    // loaded from one.
    {"const property", [](const auto& b) { return b.CreateForConstCustomProperty(Objects().property, false); },
     Join({kConstSet, {"const property", "file saver"}})},
    {"property", [](const auto& b) { return b.CreateForCustomProperty(Objects().property, false); },
     Join({kConstSet, kWritableAdditions, {"const property", "property", "file loader"}})},
    {"action", [](const auto& b) { return b.CreateForAction(Objects().action, false); }, {"action"}},
    {"event", [](const auto& b) { return b.CreateForEvent(Objects().event, false); }, {"event"}},
    {"const collection", [](const auto& b) { return b.CreateForConstCollection(Objects().collection, false); },
     {"const collection"}},
    {"collection", [](const auto& b) { return b.CreateForCollection(Objects().collection, false); },
     {"const collection", "collection"}},
    {"const group", [](const auto& b) { return b.CreateForConstObjectsGroup(Objects().group, false); },
     Join({kConstSet, {"const group"}})},
    {"group", [](const auto& b) { return b.CreateForObjectsGroup(Objects().group, false); },
     Join({kConstSet, kWritableAdditions, {"const group", "group"}})},
};

TEST(CDynamicObjectBuilderTest, EachKindAnswersExactlyItsInterfaceIds)
{
  const CDynamicObjectBuilder builder;
  for (const SKindCase& kindCase : kKindCases)
  {
    // Names the kind in each failure message; the checks below add the name of the interface.
    SCOPED_TRACE(kindCase.kind);
    const std::unique_ptr<Runtime::CDynamicObject> object(kindCase.build(builder));
    // Stops the test here on null, because the loop below dereferences the object.
    ASSERT_NE(object, nullptr);
    // Compares two yes/no answers for each id: whether the object gives a pointer and whether the
    // case lists the name. Either one without the other fails.
    for (const auto& [name, id] : AllIds())
      EXPECT_EQ(object->GetInterface(id) != nullptr, kindCase.answers.count(name) == 1) << name;
  }
}

TEST(CDynamicObjectBuilderTest, FacesOfOneObjectAreThatObject)
{
  const CDynamicObjectBuilder builder;
  CCaptureParam param;
  // The range up to 1 has room for both values used below, 0.25 and 0.75.
  param.GetWritableInfo().SetMax(1.0);
  const std::unique_ptr<Runtime::CDynamicObject> object(builder.CreateForParam(param, false));
  // GetInterface returns an untyped pointer that callers cast straight to the interface. With
  // several bases each interface can sit at its own address inside the object, so the expected
  // pointer is cast to that exact interface before the comparison.
  EXPECT_EQ(object->GetInterface(Ids::kICaptureParam), static_cast<ICaptureParam*>(&param));
  EXPECT_EQ(object->GetInterface(Ids::kIConstCaptureParam), static_cast<IConstCaptureParam*>(&param));
  EXPECT_EQ(object->GetInterface(Ids::kIConstObjectInfo), static_cast<const IConstObjectInfo*>(&param.GetInfo()));
  // The reader is one object under two ids; the writer of the read-only set
  // is another.
  auto* serializable = static_cast<IValueSerializable*>(object->GetInterface(IValueSerializable::GetInterfaceId()));
  // Casting from one interface to the other adjusts the address, so equality here means that both
  // ids lead to the same reader.
  EXPECT_EQ(object->GetInterface(IValueDeSerialize::GetInterfaceId()), static_cast<IValueDeSerialize*>(serializable));

  param.SetValue(0.25);
  Serialization::CMemDataObject stream;
  Serialization::CWriteDataStreamAttribute holder(stream, "x");
  EXPECT_TRUE(static_cast<IValueSerialize*>(object->GetInterface(IValueSerialize::GetInterfaceId()))
                  ->SerializeValue(holder));
  // Overwrites the saved 0.25, so that finding 0.25 again at the end proves it came from the
  // stream.
  param.SetValue(0.75);
  const Serialization::CReadDataStreamAttribute reader(stream, "x");
  EXPECT_TRUE(serializable->DeSerializeValue(reader));
  EXPECT_EQ(param.GetValue(), 0.25);
}

// Every face of every value kind, read-only and writable, is the value seen
// through that interface: the faces reached through virtual bases included.
template <class IConstX, class IX, class CValue>
void ExpectFacesOf(CValue& value, Runtime::CDynamicObject* (CDynamicObjectBuilder::*create)(IX&, bool) const,
                   Runtime::CDynamicObject* (CDynamicObjectBuilder::*createConst)(const IConstX&, bool) const)
{
  // Callers name only IConstX. IX is deduced from the parameter of the create function and CValue
  // from the value, so a create function for another kind does not compile.
  const CDynamicObjectBuilder builder;
  const std::unique_ptr<Runtime::CDynamicObject> object((builder.*create)(value, false));
  const std::unique_ptr<Runtime::CDynamicObject> constObject((builder.*createConst)(value, false));
  // What the two objects have in common is checked in one loop; the faces in which they differ
  // follow after it.
  for (Runtime::CDynamicObject* built : {object.get(), constObject.get()})
  {
    // Some ids are asked for through a const reference, so the lookup is also tried on an object
    // that may not be changed.
    const Runtime::CDynamicObject& read = *built;
    EXPECT_EQ(read.GetInterface(Runtime::TInterfaceTraits<IConstX>::GetInterfaceId()),
              static_cast<const IConstX*>(&value));
    EXPECT_EQ(built->GetInterface(Ids::kIValueChangedEventProvider),
              static_cast<Core::IValueChangedEventProvider*>(&value));
    EXPECT_EQ(built->GetInterface(Ids::kIConstCapture), static_cast<Core::IConstCapture*>(&value));
    EXPECT_EQ(read.GetInterface(Ids::kIConstObjectInfo), static_cast<const IConstObjectInfo*>(&value.GetInfo()));
  }
  EXPECT_EQ(object->GetInterface(Runtime::TInterfaceTraits<IX>::GetInterfaceId()), static_cast<IX*>(&value));
  EXPECT_EQ(object->GetInterface(Ids::kICapture), static_cast<Core::ICapture*>(&value));
  // The read-only object offers the capture state but must not let a caller begin or end a
  // capture.
  EXPECT_EQ(constObject->GetInterface(Ids::kICapture), nullptr);
}

TEST(CDynamicObjectBuilderTest, EveryFaceOfAValueKindIsTheValueThroughThatInterface)
{
  CCaptureParam param;
  CCaptureString string("text");
  CCaptureCurve curve;
  CCaptureSurface surface;
  // The four value kinds go through the same checks. Each call passes the writable create function
  // first and the read-only one second, the order the helper's parameters expect.
  ExpectFacesOf<IConstCaptureParam>(param, &CDynamicObjectBuilder::CreateForParam,
                                    &CDynamicObjectBuilder::CreateForConstParam);
  ExpectFacesOf<IConstCaptureString>(string, &CDynamicObjectBuilder::CreateForString,
                                     &CDynamicObjectBuilder::CreateForConstString);
  ExpectFacesOf<IConstCaptureCurve>(curve, &CDynamicObjectBuilder::CreateForCurve,
                                    &CDynamicObjectBuilder::CreateForConstCurve);
  ExpectFacesOf<IConstCaptureSurface>(surface, &CDynamicObjectBuilder::CreateForSurface,
                                      &CDynamicObjectBuilder::CreateForConstSurface);
}

// A part that reads the value it is a face of when it goes.
struct SValueWatcher
{
  explicit SValueWatcher(const CCaptureString& value, std::string& seen) : value(value), seen(seen) {}
  // Reads the string during destruction, which is valid only while the string still exists. The
  // test below thereby pins the order in which the parts go.
  ~SValueWatcher() { seen = value.GetValue(); }
  const CCaptureString& value;
  std::string& seen;
};

// The skin model adds faces of its own to the objects the builder makes.
TEST(CDynamicObjectBuilderTest, AValueKindTakesFurtherPartsButNotItsOwnIdsAgain)
{
  // An id that none of the builder's own parts uses, so the first AddInterface with it must
  // succeed.
  constexpr const char* kExtraId = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
  const CDynamicObjectBuilder builder;
  // Handed over with owned set to true: the dynamic object deletes it at the end of the inner
  // block, and it must not be used after that.
  auto* string = new CCaptureString("kept");
  // Lives outside the block because the watcher writes to it while the dynamic object is being
  // destroyed.
  std::string seen;
  {
    const std::unique_ptr<Runtime::CDynamicObject> object(builder.CreateForString(*string, /*owned=*/true));
    using CHolder = Core::TOwnership<SValueWatcher>;
    auto* watcher = new SValueWatcher(*string, seen);
    EXPECT_TRUE(object->AddInterface(new CHolder(watcher, CHolder::Owned), kExtraId));
    // The lookup returns the part itself and not the holder it was added in.
    EXPECT_EQ(object->GetInterface(kExtraId), watcher);
    // One of its own ids, or the extra one again, is refused; the first stays.
    int refusedAlive = 0;
    // Counts its living instances, to show what becomes of a part that is refused.
    struct SCounted
    {
      explicit SCounted(int& alive) : alive(alive) { ++alive; }
      ~SCounted() { --alive; }
      int& alive;
    };
    using CCountedHolder = Core::TOwnership<SCounted>;
    // Covers the id of the value, the id of its info, which is a separate object, and the id added
    // above.
    for (const char* id : {Ids::kICaptureString, Ids::kIConstObjectInfo, kExtraId})
      EXPECT_FALSE(object->AddInterface(new CCountedHolder(new SCounted(refusedAlive)), id)) << id;
    // A refused holder is deleted along with its part: the count goes from 0 to 1 and back to 0
    // each time. The caller has passed it on even on failure and must not delete it again.
    EXPECT_EQ(refusedAlive, 0);
    // The refusals left the first answers in place, both the builder's own and the added one.
    EXPECT_EQ(object->GetInterface(Ids::kICaptureString), static_cast<ICaptureString*>(string));
    EXPECT_EQ(object->GetInterface(kExtraId), watcher);
    // The added id without its last digit finds nothing, so ids are compared over their whole
    // length.
    EXPECT_EQ(object->GetInterface("{27D125AE-F5BF-49a3-BFC1-50C5E94910B}"), nullptr);
  }
  // The added part went first, while the value it watched was still there.
  EXPECT_EQ(seen, "kept");
}

TEST(CDynamicObjectBuilderTest, OwnedObjectsAreDeletedOnceWithTheDynamicObject)
{
  const CDynamicObjectBuilder builder;
  int paramDestroyed = 0;
  // The parameter has no other owner, so exactly 1 means neither a leak nor a second delete.
  delete builder.CreateForParam(*new CCountedParam(paramDestroyed), /*owned=*/true);
  EXPECT_EQ(paramDestroyed, 1);
  // A borrowed one is left alone.
  {
    CCountedParam borrowed(paramDestroyed);
    delete builder.CreateForParam(borrowed, /*owned=*/false);
    // Has to be checked inside the block: at its end the borrowed parameter is destroyed by its
    // own scope, which raises the counter to 2.
    EXPECT_EQ(paramDestroyed, 1);
  }
  int collectionDestroyed = 0;
  Runtime::CDynamicObject* collection =
      builder.CreateForCollection(*new CFakeCollection(collectionDestroyed), /*owned=*/true);
  // Asks for a face before the delete, so that the object has been in use when it goes.
  EXPECT_NE(collection->GetInterface(IConstCollection::GetInterfaceId()), nullptr);
  delete collection;
  EXPECT_EQ(collectionDestroyed, 1);
}

TEST(CDynamicObjectBuilderTest, CustomPropertyFileLoaderAndReaderEachGetTheirOwnInitializer)
{
  // Declared outside the block, so that the log can still be read after the builder and its object
  // are gone.
  CLoggingInitFactory factory;
  CCaptureCustomProperty property;
  {
    const CDynamicObjectBuilder builder(nullptr, &factory);
    const std::unique_ptr<Runtime::CDynamicObject> object(builder.CreateForCustomProperty(property, false));
    // One initializer for the file loader and one for the reader, both made while the object is
    // built and before anything is loaded.
    EXPECT_EQ(factory.log.created, 2);
    // The read-only face makes none.
    delete builder.CreateForConstCustomProperty(property, false);
    EXPECT_EQ(factory.log.created, 2);
  }
  // The end of the block destroyed the dynamic object, and both initializers went with it,
  // although the property was only borrowed.
  EXPECT_EQ(factory.log.destroyed, 2);

  // Without a factory nothing is initialized when a value is read.
  const CDynamicObjectBuilder plain;
  const std::unique_ptr<Runtime::CDynamicObject> object(plain.CreateForCustomProperty(property, false));
  Serialization::CMemDataObject stream;
  Serialization::CWriteDataStreamAttribute holder(stream, "v");
  property.SetValue(CNumberValue(4));
  ASSERT_TRUE(static_cast<IValueSerialize*>(object->GetInterface(IValueSerialize::GetInterfaceId()))
                  ->SerializeValue(holder));
  // Replaces the saved 4 with an empty value, so the comparison below can succeed only if the read
  // put the 4 back.
  property.SetValue(Objects::CEmptyDynamicPropertyValue());
  const Serialization::CReadDataStreamAttribute reader(stream, "v");
  EXPECT_TRUE(static_cast<IValueDeSerialize*>(object->GetInterface(IValueDeSerialize::GetInterfaceId()))
                  ->DeSerializeValue(reader));
  EXPECT_TRUE(property.GetValue().IsEqual(CNumberValue(4)));
  // The factory was not given to this builder, and the earlier object never read a value, so the
  // log has no entry from either.
  EXPECT_TRUE(factory.log.initialized.empty());
}
} // namespace
} // namespace Korva::DataModel
