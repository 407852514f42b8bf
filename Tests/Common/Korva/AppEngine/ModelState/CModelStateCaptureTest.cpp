// Capturing a model's objects into a state and restoring them from it, under
// the persistency policy.

#include "Korva/AppEngine/ModelState/CModelState.h"

#include "Support/ModelStreams.h"
#include "Support/ModelValueTestSupport.h"

#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::CDynamicObjectBuilder;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Testing::CLoggingInitFactory;
using DataModel::Testing::CNumberValue;

// A collection of a settable count, with the description of its count
// parameter when given one; counts its SetCount calls.
class CCollection : public virtual DataModel::ICollection
{
public:
  int GetCount() const override { return m_count; }
  void SetCount(int count) override
  {
    // Counts every call, even one with an equal count, so a test can tell "not called" from
    // "called with the same value".
    ++sets;
    m_count = count;
  }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return countInfo; }

  int sets = 0;
  // Null unless a test sets it; the test sets the pointer and keeps the object.
  const DataModel::IConstObjectInfo* countInfo = nullptr;

private:
  int m_count = 0;
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// A curve that can hold its info's very default function, not a copy.
class CDefaultHoldingCurve : public CCaptureCurve
{
public:
  // Passes the address of the default function, which belongs to the info, hence not owned.
  // SetValue with an equal function would not make this case, as the capture distinguishes the
  // two.
  void HoldDefault() { StoreInitial(&GetInfo().GetDefaultFunction(), /*owned=*/false); }
};

// A model of published objects; each object keeps its metadata (when given
// one) so the test can reach the items. Records the order in which the
// objects' values change.
class CModel
{
public:
  // A member is held by both its group and the dictionary, through the same pointer. Taking the
  // members out of the groups here, before the dictionary goes, leaves no group pointing at an
  // object that was destroyed before it.
  ~CModel()
  {
    for (auto& group : m_groups)
      for (const std::string& alias : group.second)
        group.first->RemoveObject(alias.c_str());
  }

  // The model keeps the metadata and objects attach it without owning it, so one instance can
  // serve several objects.
  CMTSharedMetadata* NewMetadata() { return m_metadata.emplace_back(std::make_unique<CMTSharedMetadata>()).get(); }

  // Default, metadata and value are set before Publish adds the listener, so this setup leaves no
  // entry in changes. A later SetValue by the test does.
  CCaptureParam& Param(const char* id, double value, double defaultValue = 0.0, CMTSharedMetadata* metadata = nullptr)
  {
    auto* param = new CCaptureParam();
    param->SetClip(false);
    param->GetWritableInfo().SetDefault(defaultValue);
    Attach(param->GetWritableInfo(), metadata);
    param->SetValue(value);
    Publish(id, builder.CreateForParam(*param, true), param);
    return *param;
  }
  CCaptureString& String(const char* id, const char* value, const char* defaultText = "")
  {
    auto* string = new CCaptureString(value);
    string->GetWritableInfo().SetDefault(defaultText);
    string->SetValue(value);
    Publish(id, builder.CreateForString(*string, true), string);
    return *string;
  }
  // Takes only a default. A test that wants a value sets it afterwards, when the listener is
  // already attached, so that call is recorded as a change.
  CCaptureCurve& Curve(const char* id, double defaultValue, CMTSharedMetadata* metadata = nullptr)
  {
    // Always this derived type, which is what makes the downcast to CDefaultHoldingCurve in a test
    // valid.
    auto* curve = new CDefaultHoldingCurve();
    curve->GetWritableInfo().SetDefaultFunction(Math::CConstantFunction(defaultValue));
    Attach(curve->GetWritableInfo(), metadata);
    Publish(id, builder.CreateForCurve(*curve, true), curve);
    return *curve;
  }
  CCaptureCustomProperty& Property(const char* id, int number)
  {
    auto* property = new CCaptureCustomProperty();
    property->GetWritableInfo().SetDefaultValue(CNumberValue(0));
    property->SetValue(CNumberValue(number));
    Publish(id, builder.CreateForCustomProperty(*property, true), property);
    return *property;
  }
  CCollection& Collection(const char* id)
  {
    auto* collection = new CCollection();
    // Not sent through Publish: a collection gets no listener, so its counts never show in
    // changes.
    objects.AddObject(id, builder.CreateForCollection(*collection, true), true);
    return *collection;
  }
  // A group of members already published in this model.
  DataModel::CObjectsGroup& Group(const char* id, std::vector<std::string> members, CMTSharedMetadata* metadata = nullptr)
  {
    // The members must be published already, since they are looked up in the dictionary by id.
    // They then belong to the group under the same id, besides staying at the top level.
    auto* group = new DataModel::CObjectsGroup();
    Attach(group->GetWritableInfo(), metadata);
    for (const std::string& member : members)
      group->AddObject(member.c_str(), objects.GetObject(member.c_str()));
    // The ids are moved only after the loop above has used them; the destructor needs them to undo
    // the group.
    m_groups.emplace_back(group, std::move(members));
    objects.AddObject(id, builder.CreateForObjectsGroup(*group, true), true);
    return *group;
  }

private:
  class CChangeListener : public Core::ICommand
  {
  public:
    CChangeListener(std::vector<std::string>& changes, std::string id) : m_changes(changes), m_id(std::move(id)) {}
    void Execute() override { m_changes.push_back(m_id); }

  private:
    std::vector<std::string>& m_changes;
    std::string m_id;
  };

  static void Attach(DataModel::CObjectInfo& info, CMTSharedMetadata* metadata)
  {
    if (metadata != nullptr)
      info.AttachMetadata(metadata, /*owned=*/false);
  }
  template <class CObject>
  void Publish(const char* id, Runtime::CDynamicObject* object, CObject* value)
  {
    ASSERT_TRUE(objects.AddObject(id, object, true));
    auto& listener = m_listeners.emplace_back(std::make_unique<CChangeListener>(changes, id));
    // Attached last, so only changes after publication are recorded.
    value->GetValueChangedEvent().AddListener(*listener);
  }

  std::vector<std::unique_ptr<CChangeListener>> m_listeners;
  std::vector<std::unique_ptr<CMTSharedMetadata>> m_metadata;
  std::vector<std::pair<DataModel::CObjectsGroup*, std::vector<std::string>>> m_groups;

public:
  std::vector<std::string> changes; // object identifiers, in the order their values changed
  CDynamicObjectBuilder builder{&DataModel::CDataModelPersistencyPolicy::GetInstance()};
  // Declared last, destroyed first: the objects go while their listeners
  // and metadata still exist.
  CAppObjectsDictionary objects;
};

// Gives the first entry of that name, or null. The pointer leads into the state's own list, so it
// must not be used after another Capture or after entries are added or erased.
template <class Entry>
const Entry* FindEntry(const CModelState::TList<Entry>& list, const char* name)
{
  for (const Entry& entry : list)
    if (std::string(entry.GetName().GetString()) == name)
      return &entry;
  return nullptr;
}

// A null applicative context leaves the attribute out altogether, and "Incremental" is written
// only when asked for.
Containers::CNamedAttributes Context(const char* applicative, bool incremental = false)
{
  Containers::CNamedAttributes context;
  if (applicative != nullptr)
    context.SetValue("ApplicativeContext", applicative);
  if (incremental)
    context.SetValue("Incremental", "true");
  return context;
}

// A state captured, written, read back from XML and restored: every kind of
// object comes back; a complete state resets what it does not name.
TEST(CModelStateCaptureTest, EveryKindComesBackThroughASavedState)
{
  CModel model;
  CCaptureParam& gain = model.Param("gain", 0.25, 0.5);
  CCaptureString& title = model.String("title", "Lead");
  CCaptureCurve& shape = model.Curve("shape", 0.0);
  shape.SetValue(Math::CConstantFunction(0.75));
  CCaptureCustomProperty& slot = model.Property("slot", 4);
  CCollection& rows = model.Collection("rows");
  rows.SetCount(3);
  CCaptureParam& level = model.Param("level", 0.125);
  model.Group("voice", {"level"});

  CModelState captured;
  captured.Capture(model.objects, nullptr);
  // The group's member counts at the top level as well, so level is stored twice: here and inside
  // voice.
  EXPECT_EQ(captured.GetParams().size(), 2u); // gain and level
  // A collection's count is filed under the collection's id with ".count" added.
  ASSERT_NE(FindEntry(captured.GetCollectionCounts(), "rows.count"), nullptr);
  ASSERT_NE(FindEntry(captured.GetGroups(), "voice"), nullptr);
  EXPECT_TRUE(captured.IsFactoryApplied() == false);

  const Korva::Testing::CSavedStream saved(Korva::Testing::EStreamForm::kXml,
                                           [&](auto& stream) { return captured.SerializeTo(stream); });
  EXPECT_EQ(Korva::Testing::XmlLintErrors(saved.GetXml()), "");
  // Every object is moved away from its saved value, so a restore that skipped one of them would
  // show.
  gain.SetValue(0.9);
  title.SetValue("Pad");
  shape.SetValue(Math::CConstantFunction(0.1));
  slot.SetValue(CNumberValue(8));
  rows.SetCount(1);
  level.SetValue(0.9);
  // An object the state does not name.
  CCaptureParam& added = model.Param("added", 0.3, 0.7);

  CModelState read;
  ASSERT_TRUE(saved.Read([&](const auto& stream) { return read.DeSerializeFrom(stream); }));
  read.Restore(model.objects);
  EXPECT_EQ(gain.GetValue(), 0.25);
  EXPECT_STREQ(title.GetValue(), "Lead");
  EXPECT_EQ(shape.GetValue().Evaluate(0.0), 0.75);
  EXPECT_TRUE(slot.GetValue().IsEqual(CNumberValue(4)));
  EXPECT_EQ(rows.GetCount(), 3);
  EXPECT_EQ(level.GetValue(), 0.125);
  // Published after the capture with 0.3, so the state has no entry for it, and a complete state
  // puts it back to its default of 0.7.
  EXPECT_EQ(added.GetValue(), 0.7);
}

TEST(CModelStateCaptureTest, AnIncrementalStateLeavesWhatItDoesNotNameAlone)
{
  CModel model;
  CCaptureParam& x = model.Param("x", 0.3, 0.5);
  for (bool incremental : {false, true})
  {
    SCOPED_TRACE(incremental ? "incremental" : "complete");
    // The first pass leaves x at its default of 0.5, so the second needs the 0.3 set again to show
    // that it is kept.
    x.SetValue(0.3);
    CModelState state;
    // A preset without entries names nothing, so the outcome depends only on how it is read: 0.5
    // after the complete form, 0.3 after the incremental one.
    const std::string xml = "<Preset version=\"5\"/>";
    Serialization::CXmlDataObject document;
    ASSERT_TRUE(document.LoadFromString(xml.c_str(), xml.size()));
    if (incremental)
      ASSERT_TRUE(state.DeSerializeFrom(Korva::Testing::CIncrementalStreamView(document)));
    else
      ASSERT_TRUE(state.DeSerializeFrom(document));
    state.Restore(model.objects);
    EXPECT_EQ(x.GetValue(), incremental ? 0.3 : 0.5);
  }
}

TEST(CModelStateCaptureTest, CollectionCountsAreCapturedAlwaysAndRestoredAsThePolicyLets)
{
  CModel model;
  CCollection& free = model.Collection("free");
  CCollection& held = model.Collection("held");
  CMTSharedMetadata* notPersistent = model.NewMetadata();
  notPersistent->AddPersistentParam(false);
  // The policy for a count is asked of the info of the count, so the metadata that forbids
  // persistence is attached here and not to the collection.
  DataModel::CObjectInfo countInfo;
  countInfo.AttachMetadata(notPersistent, false);
  held.countInfo = &countInfo;
  free.SetCount(2);
  held.SetCount(2);

  CModelState state;
  state.Capture(model.objects, nullptr);
  // Both counts are in the state, held included; its metadata matters only at the restore.
  ASSERT_EQ(state.GetCollectionCounts().size(), 2u);
  // Clears the call made by SetCount(2) above, so that only calls from the restore are counted.
  free.sets = 0;
  state.Restore(model.objects);
  // An equal count is left alone.
  EXPECT_EQ(free.sets, 0);
  free.SetCount(5);
  held.SetCount(5);
  state.Restore(model.objects);
  EXPECT_EQ(free.GetCount(), 2);
  // The state holds 2 for both collections, but held is not persistent and keeps its 5.
  EXPECT_EQ(held.GetCount(), 5);
}

TEST(CModelStateCaptureTest, WhatTheCaptureLeavesOutAtItsDefault)
{
  CModel model;
  CMTSharedMetadata* skipDefault = model.NewMetadata();
  // Objects sharing this metadata are left out of a complete capture while at their default.
  // "plain" has the same 0.5 and 0.5 as "atDefault" but no such metadata, and is captured.
  skipDefault->AddPersistentWhenDefaultParam(false);
  model.Param("atDefault", 0.5, 0.5, skipDefault);
  model.Param("nan", std::numeric_limits<double>::quiet_NaN(), 0.5, skipDefault);
  model.Param("plain", 0.5, 0.5);
  CCaptureCurve& copyOfDefault = model.Curve("copyOfDefault", 0.25, skipDefault);
  // Equal to the default at every point, yet a function object of its own.
  copyOfDefault.SetValue(Math::CConstantFunction(0.25));
  CCaptureCurve& veryDefault = model.Curve("veryDefault", 0.25, skipDefault);
  static_cast<CDefaultHoldingCurve&>(veryDefault).HoldDefault();

  CModelState state;
  state.Capture(model.objects, nullptr);
  EXPECT_EQ(FindEntry(state.GetParams(), "atDefault"), nullptr);
  // NaN is never at its default.
  ASSERT_NE(FindEntry(state.GetParams(), "nan"), nullptr);
  EXPECT_TRUE(std::isnan(FindEntry(state.GetParams(), "nan")->GetValue()));
  EXPECT_NE(FindEntry(state.GetParams(), "plain"), nullptr);
  // An equal function that is not the very default object is captured.
  EXPECT_NE(FindEntry(state.GetCurves(), "copyOfDefault"), nullptr);
  EXPECT_EQ(FindEntry(state.GetCurves(), "veryDefault"), nullptr);

  // An incremental capture takes defaults too.
  const Containers::CNamedAttributes incremental = Context(nullptr, true);
  // Capture into the same state replaces the need for a fresh one: atDefault, absent after the
  // first capture, is now found.
  state.Capture(model.objects, &incremental);
  EXPECT_NE(FindEntry(state.GetParams(), "atDefault"), nullptr);
}

TEST(CModelStateCaptureTest, AStringWithoutTextIsCapturedAndRestoredAsEmptyText)
{
  CModel model;
  CCaptureString& empty = model.String("empty", "x", "default");
  // Null takes the place of the text "x"; the default text is a third value, so the result shows
  // which of them came back.
  empty.SetValue(nullptr);
  CModelState state;
  state.Capture(model.objects, nullptr);
  ASSERT_NE(FindEntry(state.GetStrings(), "empty"), nullptr);
  empty.SetValue("changed");
  state.Restore(model.objects);
  // The entry exists, so the object counts as named and is not reset to "default".
  EXPECT_STREQ(empty.GetValue(), "");
}

TEST(CModelStateCaptureTest, GroupsAreNestedStatesOfTheirMembers)
{
  CModel model;
  CMTSharedMetadata* skipDefault = model.NewMetadata();
  skipDefault->AddPersistentWhenDefaultParam(false);
  CCaptureParam& a = model.Param("a", 0.0, 0.0);
  CCaptureParam& b = model.Param("b", 0.0, 0.0);
  // The metadata belongs to the group, not to a or b. What counts is whether the group as a whole
  // is at its default.
  model.Group("ab", {"a", "b"}, skipDefault);
  CModelState state;
  state.Capture(model.objects, nullptr);
  // Both members are at 0.0, so the whole group is at its default and gets no entry.
  EXPECT_EQ(FindEntry(state.GetGroups(), "ab"), nullptr);

  b.SetValue(0.5);
  state.Capture(model.objects, nullptr);
  const auto* entry = FindEntry(state.GetGroups(), "ab");
  ASSERT_NE(entry, nullptr);
  // One changed member is enough to store the complete group: a is in it with its default of 0.0,
  // beside b with 0.5.
  EXPECT_EQ(entry->GetValue().GetParams().size(), 2u);
  // Restoring the group's state also resets the members it does not name.
  CModelState partial = state;
  // Erases from a copy, so the captured state keeps both entries.
  partial.GetGroups()[0].GetValue().GetParams().erase(partial.GetGroups()[0].GetValue().GetParams().begin());
  a.SetValue(0.9);
  b.SetValue(0.9);
  partial.Restore(model.objects);
  EXPECT_EQ(a.GetValue(), 0.0);
  EXPECT_EQ(b.GetValue(), 0.5);
}

TEST(CModelStateCaptureTest, MetadataIsCapturedEvenForAnObjectWhoseValueIsNot)
{
  CModel model;
  CMTSharedMetadata* metadata = model.NewMetadata();
  // Stops the value of the object from being saved, but not the metadata itself.
  metadata->AddPersistentParam(false);
  DataModel::Objects::CMTCaptureParam* locked = metadata->AddLockedParam(true);
  model.Param("hidden", 0.2, 0.0, metadata);
  CModelState state;
  state.Capture(model.objects, nullptr);
  EXPECT_EQ(FindEntry(state.GetParams(), "hidden"), nullptr);
  // Metadata is a nested state of its own, filed under the object's id with ".meta" added; the
  // lock is a parameter in it.
  const auto* meta = FindEntry(state.GetMeta(), "hidden.meta");
  ASSERT_NE(meta, nullptr);
  ASSERT_NE(FindEntry(meta->GetValue().GetParams(), "locked"), nullptr);
  locked->SetValue(0.0);
  state.Restore(model.objects);
  // Set to 0.0 just before and back at 1.0, although "hidden" has no entry for its value.
  EXPECT_EQ(locked->GetValue(), 1.0);
}

// "locked" does not travel in the context of its lock ("Preset" unless the
// metadata says otherwise); where it travels, it is restored before the
// values and so governs their loads.
TEST(CModelStateCaptureTest, TheLockTravelsOnlyOutsideItsContextAndGovernsTheLoads)
{
  CModel model;
  CMTSharedMetadata* metadata = model.NewMetadata();
  DataModel::Objects::CMTCaptureParam* locked = metadata->AddLockedParam(false);
  CCaptureParam& gain = model.Param("gain", 0.25, 0.0, metadata);

  // Restore takes no context. What the two states do differently below comes from the context each
  // was captured in.
  const Containers::CNamedAttributes preset = Context("Preset");
  CModelState inPreset;
  inPreset.Capture(model.objects, &preset);
  EXPECT_EQ(FindEntry(inPreset.GetMeta(), "gain.meta"), nullptr);

  CModelState inSession;
  inSession.Capture(model.objects, nullptr);
  ASSERT_NE(FindEntry(inSession.GetMeta(), "gain.meta"), nullptr);

  // Locked now: a preset does not load the value, a session state does and
  // brings the lock back to what it saved.
  locked->SetValue(1.0);
  gain.SetValue(0.9);
  inPreset.Restore(model.objects);
  EXPECT_EQ(gain.GetValue(), 0.9);
  EXPECT_EQ(locked->GetValue(), 1.0);
  // The saved 0.0 reaches the lock first, so gain is no longer locked when its 0.25 arrives.
  inSession.Restore(model.objects);
  EXPECT_EQ(locked->GetValue(), 0.0);
  EXPECT_EQ(gain.GetValue(), 0.25);
}

TEST(CModelStateCaptureTest, SavedPropertyValuesAreInitializedOnceAfterARead)
{
  CModel model;
  model.Property("slot", 4);
  CLoggingInitFactory factory;
  CModelState captured;
  captured.Capture(model.objects, nullptr);
  const Korva::Testing::CSavedStream saved(Korva::Testing::EStreamForm::kBinary,
                                           [&](auto& stream) { return captured.SerializeTo(stream); });
  // The factory goes to the state that reads, since initialization concerns values that were just
  // loaded.
  CModelState read(&factory);
  ASSERT_TRUE(saved.Read([&](const auto& stream) { return read.DeSerializeFrom(stream); }));
  // Forgets anything logged during the read, so the log covers the restore alone.
  factory.log.initialized.clear();
  read.Restore(model.objects);
  EXPECT_EQ(factory.log.initialized, std::vector<int>{4});
  EXPECT_TRUE(read.IsFactoryApplied());
  // The state now reports its factory as applied, so a second restore initializes nothing and the
  // log keeps its single 4.
  read.Restore(model.objects);
  EXPECT_EQ(factory.log.initialized, std::vector<int>{4});
}

// A restore applies collection counts, metadata and groups first, then the
// defaults of what it does not name, then the values kind by kind. An entry
// whose object is missing or of another kind is skipped and kept.
TEST(CModelStateCaptureTest, TheRestoreChangesObjectsInItsOrderAndSkipsWhatDoesNotMatch)
{
  CModel model;
  CCaptureParam& member = model.Param("member", 0.1);
  model.Group("group", {"member"});
  CCaptureParam& param = model.Param("param", 0.2);
  model.Curve("curve", 0.0).SetValue(Math::CConstantFunction(0.3));
  CCaptureString& string = model.String("string", "s");
  CCaptureCustomProperty& property = model.Property("property", 5);
  CModelState state;
  state.Capture(model.objects, nullptr);
  // Two entries that cannot be applied: this one names an object of another kind, the next an
  // object that does not exist.
  state.GetParams().emplace_back().SetName("string"); // a parameter entry for what is a string
  state.GetParams().emplace_back().SetName("gone");

  // Published after the capture, so the state does not name it. Its 0.4 differs from the default
  // 0.0, which makes the reset visible as a change.
  model.Param("unnamed", 0.4, 0.0);
  // These objects are moved off their captured values because writing an equal value would leave
  // nothing in the log. The curve is not moved and is listed all the same.
  member.SetValue(0.9);
  param.SetValue(0.9);
  string.SetValue("t");
  property.SetValue(CNumberValue(8));
  // Drops the changes made by the setup, so the log starts with the restore.
  model.changes.clear();
  state.Restore(model.objects);
  // A curve is set to a copy of the saved function, which is always a change.
  EXPECT_EQ(model.changes, (std::vector<std::string>{"member", "unnamed", "param", "curve", "string", "property"}));
  EXPECT_STREQ(string.GetValue(), "s");
  // member and param from the capture plus the two added entries; the restore removes none of
  // them.
  EXPECT_EQ(state.GetParams().size(), 4u);
}
} // namespace
} // namespace Korva::AppEngine
