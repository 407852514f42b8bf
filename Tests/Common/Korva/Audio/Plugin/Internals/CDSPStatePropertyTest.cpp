/*
 * Checks how a plug-in core's DSP state travels as a property value. CDSPStateProperty takes a
 * snapshot of the core into a CDSPStatePropertyValue when it is read, and writes a given snapshot
 * back into its core when it is set. The value tests then save a snapshot as text under "data",
 * read it back from several kinds of stream, and create the class through the runtime factory by
 * its id.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"

#include "Korva/Audio/Plugin/Internals/CDSPStateProperty.h"
#include "Korva/Audio/Plugin/Internals/CDSPStatePropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CFakePluginCore;

int ReadLevel(const DataModel::Objects::IDynamicPropertyValue& value)
{
  // Constness is cast away to call GetData, though the value is only read. A value of another
  // class makes the reference dynamic_cast throw, which fails the test.
  auto& snapshot = const_cast<CDSPStatePropertyValue&>(dynamic_cast<const CDSPStatePropertyValue&>(value));
  // Stays -1 when the snapshot holds no level, which later marks a cleared value.
  int level = -1;
  snapshot.GetData().ReadInt("level", level);
  return level;
}

TEST(CDSPStateProperty, ReadingSnapshotsTheCoreAndSettingRestoresIt)
{
  CFakePluginCore source(2, 0, 0, true);
  CFakePluginCore target(2, 0, 0, true);
  System::CCriticalSection lock;
  source.dspState.level = 7;
  target.dspState.level = 3;
  CDSPStateProperty sourceProperty(source, &lock);
  CDSPStateProperty targetProperty(target, &lock);
  EXPECT_EQ(target.dspState.level, 3) << "making the property leaves the core's state alone";
  EXPECT_EQ(target.dspState.reads, 0);

  // The reference leads to the property's own value, so the 7 has to be checked before the next
  // GetValue refreshes it to 9.
  const DataModel::Objects::IDynamicPropertyValue& first = sourceProperty.GetValue();
  EXPECT_EQ(ReadLevel(first), 7);
  source.dspState.level = 9;
  const DataModel::Objects::IDynamicPropertyValue& second = sourceProperty.GetValue();
  EXPECT_EQ(&first, &second) << "the snapshot is refreshed in the same value";
  EXPECT_EQ(ReadLevel(second), 9);

  targetProperty.SetValue(second);
  EXPECT_EQ(target.dspState.level, 9) << "another instance's state reaches this core";
}

TEST(CDSPStateProperty, ACoreWithoutStateAndValuesOfAnotherClassAreLeftAlone)
{
  CFakePluginCore stateless(2, 0, 0, false);
  CDSPStateProperty property(stateless, nullptr);
  CDSPStatePropertyValue stored;
  stored.GetData().WriteInt("level", 4);
  property.SetValue(stored);
  // With no state in the core to read from, the property gives back the snapshot it was handed.
  EXPECT_EQ(ReadLevel(property.GetValue()), 4);

  CFakePluginCore core(2, 0, 0, true);
  core.dspState.level = 5;
  CDSPStateProperty withState(core, nullptr);
  withState.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  EXPECT_EQ(core.dspState.level, 5);
  // The wrong class is turned away before the core is asked to read anything.
  EXPECT_EQ(core.dspState.reads, 0);
}

// What a saved value reads back as, by stream kind and "data" text.
TEST(CDSPStatePropertyValue, SavedFormReadsBackAndRefusesWhatIsNotADocument)
{
  CDSPStatePropertyValue original;
  original.GetData().WriteInt("level", 11);
  Serialization::CXmlDataObject saved("Preset");
  ASSERT_TRUE(original.SerializeTo(saved));

  CDSPStatePropertyValue copy;
  ASSERT_TRUE(copy.DeSerializeFrom(saved));
  EXPECT_EQ(ReadLevel(copy), 11);
  // The comparison is false even for one and the same object.
  EXPECT_FALSE(copy.IsEqual(copy));

  Serialization::CXmlDataObject corrupt("Preset");
  corrupt.WriteString("data", "<Root level=");
  EXPECT_FALSE(copy.DeSerializeFrom(corrupt));
  EXPECT_EQ(ReadLevel(copy), 11) << "a corrupt text keeps the snapshot";

  // Nothing is stored under "data" in either stream below: the incremental one means "unchanged"
  // and succeeds, the full one fails and clears the snapshot.
  Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  EXPECT_TRUE(copy.DeSerializeFrom(incremental));
  EXPECT_EQ(ReadLevel(copy), 11);
  Serialization::CMemDataObject full;
  EXPECT_FALSE(copy.DeSerializeFrom(full));
  EXPECT_EQ(ReadLevel(copy), -1) << "a full stream without data clears it";
}

TEST(CDSPStatePropertyValue, IsCreatedByItsClassIdOnly)
{
  const char* interfaceId = DataModel::Objects::IDynamicPropertyValue::GetInterfaceId();
  void* made = Runtime::CreateObject("{05F50BE1-02C8-48A6-9340-CF3D48BBF570}", interfaceId);
  ASSERT_NE(made, nullptr);
  // The factory returns a void pointer for the requested interface, so it must be cast to exactly
  // that interface; the unique_ptr then owns the object.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(made));
  EXPECT_STREQ(value->GetTypeId(), CDSPStatePropertyValue::GetClassId());
  // Differs from the valid id in the last digit only.
  EXPECT_EQ(Runtime::CreateObject("{05F50BE1-02C8-48A6-9340-CF3D48BBF571}", interfaceId), nullptr);
  EXPECT_EQ(Runtime::CreateObject(CDSPStatePropertyValue::GetClassId(), "{00000000-0000-0000-0000-000000000000}"),
            nullptr);
}
} // namespace
} // namespace Korva::Audio::Plugin
