/*
 * Checks how a group combines the captures, changes, resets and stored content of the members it
 * borrows. The fixture creates parameters, publishes each as a dynamic object and keeps both,
 * while the group only refers to them. Events travel from member to group, whereas captures and
 * resets started on the group travel down, also into nested groups. Serialization goes through a
 * separate writer and reader that work on the group with the persistency policy.
 */
#include "Korva/DataModel/CObjectsGroup.h"

#include "DataModelTestSupport.h"
#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::DataModel {
namespace {
using Objects::CCaptureParam;
using Testing::CEventCounter;
using Testing::Publish;

// A group published under its interface ids, as the exposure layer does.
Runtime::CDynamicObject* PublishGroup(CObjectsGroup& group)
{
  // The caller owns the returned object and must delete it; the group itself is not owned by it.
  auto* object = new Runtime::CDynamicObject();
  // The part's static type decides T, so each cast below selects the interface that is stored
  // under the id.
  auto add = [object](auto* part, const char* id) {
    using T = std::remove_pointer_t<decltype(part)>;
    object->AddInterface(new Core::TOwnership<T>(part, Core::TOwnership<T>::Borrowed), id);
  };
  add(static_cast<IObjectsGroup*>(&group), IObjectsGroup::GetInterfaceId());
  add(static_cast<IConstObjectsGroup*>(&group), IConstObjectsGroup::GetInterfaceId());
  add(static_cast<Core::IValueChangedEventProvider*>(&group), Ids::kIValueChangedEventProvider);
  add(static_cast<Core::IConstCapture*>(&group), Ids::kIConstCapture);
  add(static_cast<Core::ICapture*>(&group), Ids::kICapture);
  return object;
}

// Parameters (range -10..10, default 0) published for a group to borrow.
class ObjectsGroup : public testing::Test
{
protected:
  // Each call appends one parameter, even if the group later refuses it, so Param(n) follows the
  // order of Member calls and not the ids in the group.
  Runtime::IDynamicObject* Member(double value = 0.0)
  {
    auto* param = new CCaptureParam();
    param->GetWritableInfo().SetMin(-10.0);
    param->GetWritableInfo().SetMax(10.0);
    param->SetValue(value);
    params.emplace_back(param);
    objects.emplace_back(Publish(param));
    return objects.back().get();
  }
  CCaptureParam& Param(int index) { return *params[index]; }

  std::vector<CCaptureParam*> params; // owned by their published objects
  std::vector<std::unique_ptr<Runtime::IDynamicObject>> objects;
  CObjectsGroup group; // destroyed before the members it borrows
};

TEST_F(ObjectsGroup, CapturesSpanTheFirstBeginAndTheLastEnd)
{
  ASSERT_TRUE(group.AddObject("a", Member()));
  ASSERT_TRUE(group.AddObject("b", Member()));
  // A duplicate id is refused, though the call still creates Param(2).
  EXPECT_FALSE(group.AddObject("a", Member()));
  CEventCounter begun(group.GetBeginCaptureEvent());
  CEventCounter ended(group.GetEndCaptureEvent());
  CEventCounter changed(group.GetContentChangedEvent());

  // The two captures overlap: a begins, b begins, a ends, b ends. The group sees this as one
  // capture, from the first begin to the last end.
  Param(0).BeginCapture();
  Param(1).BeginCapture();
  Param(0).EndCapture();
  EXPECT_TRUE(group.IsCapturing());
  Param(1).EndCapture();
  EXPECT_FALSE(group.IsCapturing());
  EXPECT_EQ(begun.Take(), 1);
  EXPECT_EQ(ended.Take(), 1);

  Param(0).SetValue(3.0);
  Param(1).SetValue(4.0);
  // Content changes are not merged: two members changed, so there are two notifications.
  EXPECT_EQ(changed.Take(), 2);

  // Passed down to both members. Their own begin events come back up, yet listeners of the group
  // still hear just one begin and, later, one end.
  group.BeginCapture();
  EXPECT_TRUE(Param(0).IsCapturing() && Param(1).IsCapturing());
  group.EndCapture();
  EXPECT_FALSE(Param(0).IsCapturing() || Param(1).IsCapturing());
  EXPECT_EQ(begun.Take(), 1);
  EXPECT_EQ(ended.Take(), 1);
}

TEST_F(ObjectsGroup, AddingAndRemovingACapturingMember)
{
  Runtime::IDynamicObject* member = Member();
  Param(0).BeginCapture();
  CEventCounter begun(group.GetBeginCaptureEvent());
  CEventCounter ended(group.GetEndCaptureEvent());
  // A member that is already capturing brings its capture along, so adding it begins one on the
  // group.
  ASSERT_TRUE(group.AddObject("a", member));
  EXPECT_EQ(begun.Count(), 1);
  // Removal ends the group's capture, although the parameter itself goes on capturing until its
  // own EndCapture below.
  group.RemoveObject("a");
  EXPECT_EQ(ended.Count(), 1);
  EXPECT_FALSE(group.IsCapturing());
  // No longer observed.
  CEventCounter changed(group.GetContentChangedEvent());
  Param(0).SetValue(2.0);
  EXPECT_EQ(changed.Count(), 0);
  Param(0).EndCapture();
  EXPECT_EQ(ended.Count(), 1);
}

// Param(0) sits in the inner group at 5 and Param(1) directly in the outer one at -5, so the outer
// group is at its default only when both levels are.
TEST_F(ObjectsGroup, ResetReachesNestedGroups)
{
  CObjectsGroup inner;
  ASSERT_TRUE(inner.AddObject("x", Member(5.0)));
  const std::unique_ptr<Runtime::IDynamicObject> innerObject(PublishGroup(inner));
  ASSERT_TRUE(group.AddObject("inner", innerObject.get()));
  ASSERT_TRUE(group.AddObject("y", Member(-5.0)));
  EXPECT_FALSE(IsGroupAtDefaultValue(&group));
  group.ResetToDefault();
  EXPECT_EQ(Param(0).GetValue(), 0.0);
  EXPECT_EQ(Param(1).GetValue(), 0.0);
  EXPECT_TRUE(IsGroupAtDefaultValue(&group));
  EXPECT_TRUE(IsAtDefaultValue(*innerObject));
  EXPECT_STREQ(GetModelObjectTypeId(*innerObject), IConstObjectsGroup::GetInterfaceId());

  Param(0).SetValue(1.0);
  // Resets through the published object instead of the group's class, which works because the
  // object exposes the group interfaces.
  EXPECT_TRUE(ResetObjectFacetsToDefault(*innerObject));
  EXPECT_EQ(Param(0).GetValue(), 0.0);
  // The fixture's group outlives inner and innerObject, so it is disconnected while both still
  // exist.
  group.Disconnect();
  inner.Disconnect();

  CObjectsGroup empty;
  // An empty group counts as being at its default, but a null group does not.
  EXPECT_TRUE(IsGroupAtDefaultValue(&empty));
  EXPECT_FALSE(IsGroupAtDefaultValue(nullptr));
}

TEST_F(ObjectsGroup, ContentRoundTripsAndAFailedMemberIsReported)
{
  ASSERT_TRUE(group.AddObject("gain", Member(2.5)));
  ASSERT_TRUE(group.AddObject("pan", Member(-1.0)));
  Containers::CNamedAttributes context;
  context.SetValue(kApplicativeContextAttribute, "Preset");
  const IDataModelPersistencyPolicy* policy = &CDataModelPersistencyPolicy::GetInstance();

  Serialization::CXmlDataObject document("Preset");
  // The policy's decisions depend on the context, so it has to be set before anything is written.
  document.SetContext(&context);
  ASSERT_TRUE(document.WriteObject("group", CObjectsGroupContentSerializer(group, policy)));
  // Clears both values, so that 2.5 and -1.0 below can only come from the document.
  Param(0).SetValue(0.0);
  Param(1).SetValue(0.0);
  CObjectsGroupContentDeSerializer reader(group, policy);
  EXPECT_TRUE(document.ReadObject("group", reader));
  EXPECT_TRUE(reader.WasCalled());
  EXPECT_EQ(Param(0).GetValue(), 2.5);
  EXPECT_EQ(Param(1).GetValue(), -1.0);

  // A complete stream missing one member: that member takes its default and
  // the read says it failed.
  Serialization::CMemDataObject partial(&context);
  // "pan" is left out on purpose: it goes from -1.0 to its default of 0, while "gain" still gets
  // its 1.5.
  ASSERT_TRUE(partial.WriteDouble("gain", 1.5));
  CObjectsGroupContentDeSerializer partialReader(group, policy);
  EXPECT_FALSE(partialReader.DeSerializeFrom(partial));
  EXPECT_EQ(Param(0).GetValue(), 1.5);
  EXPECT_EQ(Param(1).GetValue(), 0.0);
}

TEST_F(ObjectsGroup, DestructionTellsNoOne)
{
  Runtime::IDynamicObject* member = Member();
  int ends = 0;
  {
    // This group dies at the end of the scope while its member, which belongs to the fixture, is
    // still capturing.
    CObjectsGroup local;
    ASSERT_TRUE(local.AddObject("a", member));
    Param(0).BeginCapture();
    CEventCounter ended(local.GetEndCaptureEvent());
    ends = ended.Count();
  }
  // The member no longer knows the group: its events reach nothing freed.
  Param(0).EndCapture();
  Param(0).SetValue(1.0);
  EXPECT_EQ(ends, 0);
}
} // namespace
} // namespace Korva::DataModel
