/*
 * Saves and loads a dictionary of model objects together with their metadata, and checks what is
 * written, skipped, reset or kept. The fixture holds the dictionary and a context whose attributes
 * tell a save or load whether it serves an undo step or a preset. Tests fill the model, pass it
 * through an XML document or a memory stream, change the values in between and then compare.
 * Others break a stream or an object on purpose to see which failures are reported while the
 * remaining values still get through.
 */
#include "Korva/DataModel/NamedObjectPersistence.h"

#include "DataModelTestSupport.h"
#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel {
namespace {
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Testing::CEventCounter;
using Testing::CTestMetadata;
using Testing::Publish;

const IDataModelPersistencyPolicy* Policy()
{
  return &CDataModelPersistencyPolicy::GetInstance();
}

// A model of named parameters with metadata, as a plug-in or a skin keeps it.
class NamedObjectPersistence : public testing::Test
{
protected:
  // Tests begin in the undo context; those about presets overwrite the attribute before they save
  // or load.
  NamedObjectPersistence() { context.SetValue(kApplicativeContextAttribute, "Undo"); }

  // A parameter (range -1000..1000) under name, its metadata attached as it
  // is, so the test can see the items.
  CCaptureParam& AddParam(const char* name, double value, CTestMetadata* metadata = nullptr, double defaultValue = 0.0)
  {
    auto* param = new CCaptureParam();
    param->GetWritableInfo().SetName(name);
    param->GetWritableInfo().SetMin(-1000.0);
    param->GetWritableInfo().SetMax(1000.0);
    param->GetWritableInfo().SetDefault(defaultValue);
    // Attached as owned, the metadata is deleted with the parameter, so tests create it with new
    // and do not delete it.
    if (metadata != nullptr)
      param->GetWritableInfo().AttachMetadata(metadata, /*owned=*/true);
    param->SetValue(value);
    // The dictionary takes over the published object and with it param, so the returned reference
    // lives as long as the model.
    EXPECT_TRUE(model.AddObject(name, Publish(param), /*owned=*/true));
    return *param;
  }

  std::string SaveXml()
  {
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(&context);
    EXPECT_TRUE(SerializeDictionaryObjects(document, model, Policy()));
    char* text = nullptr;
    EXPECT_TRUE(document.SaveToString(text));
    // The returned string is built from text before owner frees the array.
    const std::unique_ptr<char[]> owner(text);
    return text;
  }

  bool LoadXml(const std::string& text)
  {
    Serialization::CXmlDataObject document("Preset");
    EXPECT_TRUE(document.LoadFromString(text.c_str(), text.size()));
    // The stream borrows the fixture's context, so the attributes in force at the time of the call
    // apply, not those set when the text was saved.
    document.SetContext(&context);
    return DeSerializeDictionaryObjects(document, model, Policy());
  }

  Containers::CNamedAttributes context;
  Runtime::CDynamicObjectsDictionary model;
};

TEST_F(NamedObjectPersistence, MetaBlocksRoundTripThroughXml)
{
  CTestMetadata itemMetadataSource;
  itemMetadataSource.AddString("comment", "about the lock");
  auto* metadata = new CTestMetadata();
  // This item has metadata of its own, which is how a block inside a block comes about:
  // locked.meta within gain.meta.
  metadata->AddParam("locked", 1.0, 0.0, &itemMetadataSource);
  metadata->AddString("display_name", "Gain");
  CCaptureParam& gain = AddParam("gain", 3.5, metadata);
  CCaptureParam& plain = AddParam("plain", -2.0);

  const std::string text = SaveXml();
  EXPECT_NE(text.find("gain.meta"), std::string::npos) << text;
  EXPECT_NE(text.find("locked.meta"), std::string::npos) << text;
  EXPECT_NE(text.find("about the lock"), std::string::npos) << text;
  // An object without metadata gets no block at all, not an empty one.
  EXPECT_EQ(text.find("plain.meta"), std::string::npos) << text;

  // Values and metadata items all move away from what was saved, so a load that skipped one of
  // them would show.
  gain.SetValue(0.0);
  plain.SetValue(0.0);
  metadata->FindParam("locked")->SetValue(0.0);
  metadata->FindString("display_name")->SetValue("changed");
  EXPECT_TRUE(LoadXml(text));
  EXPECT_EQ(gain.GetValue(), 3.5);
  EXPECT_EQ(plain.GetValue(), -2.0);
  EXPECT_EQ(metadata->FindParam("locked")->GetValue(), 1.0);
  EXPECT_STREQ(metadata->FindString("display_name")->GetValue(), "Gain");
}

TEST_F(NamedObjectPersistence, ALockedObjectKeepsItsValueWhenAPresetLoads)
{
  auto* metadata = new CTestMetadata();
  metadata->AddParam("locked", 1.0);
  CCaptureParam& gain = AddParam("gain", 3.5, metadata);
  const std::string undo = SaveXml();
  context.SetValue(kApplicativeContextAttribute, "Preset");
  const std::string preset = SaveXml();
  // The lock flag travels with undo steps, never with presets.
  EXPECT_NE(undo.find("locked"), std::string::npos);
  EXPECT_EQ(preset.find("locked"), std::string::npos) << preset;

  gain.SetValue(1.0);
  EXPECT_TRUE(LoadXml(preset));
  // The preset was saved while gain was 3.5, yet gain stays at 1 because the lock is on. The load
  // still reports success.
  EXPECT_EQ(gain.GetValue(), 1.0);
  context.SetValue(kApplicativeContextAttribute, "Undo");
  EXPECT_TRUE(LoadXml(undo));
  // In the undo context the lock does not hold the value back, so the saved 3.5 returns.
  EXPECT_EQ(gain.GetValue(), 3.5);
}

TEST_F(NamedObjectPersistence, AnObjectAtItsDefaultIsLeftOutButKeepsItsBlock)
{
  auto* metadata = new CTestMetadata();
  // The item is 0, so level is not written while its value equals its default, here 0 and 0.
  metadata->AddParam("persistent_when_default", 0.0, 1.0);
  metadata->AddString("display_name", "Level");
  CCaptureParam& level = AddParam("level", 0.0, metadata, /*defaultValue=*/0.0);
  context.SetValue(kApplicativeContextAttribute, "Preset");
  std::string text = SaveXml();
  EXPECT_NE(text.find("level.meta"), std::string::npos) << text;
  // The leading space makes the search match a whole attribute name and not the end of a longer
  // one.
  EXPECT_EQ(text.find(" level="), std::string::npos) << text;

  // Once the value differs from the default it is written again.
  level.SetValue(2.0);
  text = SaveXml();
  EXPECT_NE(text.find(" level=\"2\""), std::string::npos) << text;
}

TEST_F(NamedObjectPersistence, ACompleteStreamWithoutTheBlockReadsEveryItemAsMissing)
{
  auto* metadata = new CTestMetadata();
  metadata->AddParam("locked", 1.0, /*defaultValue=*/0.0);
  metadata->AddString("display_name", "Gain");
  CCaptureParam& gain = AddParam("gain", 3.5, metadata);
  Serialization::CMemDataObject stream(&context);
  ASSERT_TRUE(stream.WriteDouble("gain", 7.0));
  EXPECT_TRUE(DeSerializeDictionaryObjects(stream, model, Policy()));
  // The stream holds the value but no block. The load counts as complete, while the lock falls
  // back to its default 0 and the name to an empty text.
  EXPECT_EQ(gain.GetValue(), 7.0);
  EXPECT_EQ(metadata->FindParam("locked")->GetValue(), 0.0);
  EXPECT_STREQ(metadata->FindString("display_name")->GetValue(), "");

  // A complete stream without the value itself resets it and reports it.
  Serialization::CMemDataObject empty(&context);
  // TValueSerializer returns false for a value missing from a complete stream after resetting it,
  // and that result reaches the caller.
  EXPECT_FALSE(DeSerializeDictionaryObjects(empty, model, Policy()));
  EXPECT_EQ(gain.GetValue(), 0.0);
}

TEST_F(NamedObjectPersistence, AnIncrementalLoadKeepsWhatTheStreamDoesNotHold)
{
  auto* metadata = new CTestMetadata();
  metadata->AddParam("locked", 1.0);
  CCaptureParam& gain = AddParam("gain", 3.5, metadata);
  CCaptureParam& pan = AddParam("pan", -4.0);
  // The context attribute and the stream's own flag both say incremental.
  context.SetValue(kIncrementalAttribute, "true");
  Serialization::CIncrementalMemDataObject step(nullptr, /*incremental=*/true, &context);
  ASSERT_TRUE(step.WriteDouble("pan", 9.0));
  EXPECT_TRUE(DeSerializeDictionaryObjects(step, model, Policy()));
  EXPECT_EQ(pan.GetValue(), 9.0);
  // The step holds nothing for gain, which in an incremental stream means unchanged, so neither
  // the value nor the lock is reset and the load succeeds.
  EXPECT_EQ(gain.GetValue(), 3.5);
  EXPECT_EQ(metadata->FindParam("locked")->GetValue(), 1.0);
}

TEST_F(NamedObjectPersistence, PriorityObjectsAreReadFirst)
{
  std::vector<std::string> order;
  std::vector<std::unique_ptr<CEventCounter>> listeners;
  auto add = [&](const char* name, double priority) {
    CTestMetadata* metadata = nullptr;
    if (priority != 0.0)
    {
      metadata = new CTestMetadata();
      metadata->AddParam("persistence_priority", priority);
    }
    CCaptureParam& param = AddParam(name, 1.0, metadata);
    // The listener is attached after AddParam has set the first value, so the order list records
    // just the changes made by the load. The name pointer is captured by value, since the
    // parameter ends with the call.
    listeners.push_back(
        std::make_unique<CEventCounter>(param.GetValueChangedEvent(), [&order, name] { order.push_back(name); }));
  };
  add("alpha", 1.0);
  add("beta", 0.0);
  add("gamma", 2.0);
  add("delta", -1.0);
  Serialization::CMemDataObject stream(&context);
  for (const char* name : {"alpha", "beta", "gamma", "delta"})
    ASSERT_TRUE(stream.WriteDouble(name, 5.0));
  EXPECT_TRUE(DeSerializeDictionaryObjects(stream, model, Policy()));

  // Within a pass the dictionary's own order holds.
  std::vector<std::string> dictionaryOrder;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(model.CreateNamesIterator());
  for (names->Start(); !names->IsDone(); names->Next())
    dictionaryOrder.push_back(names->GetCurrent());
  std::vector<std::string> expected;
  // Builds the expected order in two passes: first the names with a priority above zero, then the
  // rest. Were the dictionary's order alpha, beta, delta, gamma, this would give alpha, gamma,
  // beta, delta. The size of the priority does not matter, so gamma's 2 does not overtake alpha's
  // 1, and delta's -1 counts like none.
  for (const bool first : {true, false})
    for (const std::string& name : dictionaryOrder)
      if ((name == "alpha" || name == "gamma") == first)
        expected.push_back(name);
  EXPECT_EQ(order, expected);
}

TEST_F(NamedObjectPersistence, DefaultsResetsAndKinds)
{
  CCaptureParam& gain = AddParam("gain", 3.5, nullptr, /*defaultValue=*/1.0);
  auto* text = new CCaptureString("x");
  // Setting the default leaves the current value "x" alone, so the object is not at its default
  // until it is reset.
  text->GetWritableInfo().SetDefault("default text");
  ASSERT_TRUE(model.AddObject("text", Publish(text), true));
  Runtime::IDynamicObject& gainObject = *model.GetObject("gain");
  Runtime::IDynamicObject& textObject = *model.GetObject("text");

  EXPECT_FALSE(IsAtDefaultValue(gainObject));
  EXPECT_FALSE(IsAtDefaultValue(textObject));
  EXPECT_TRUE(ResetObjectToDefault(gainObject));
  EXPECT_EQ(gain.GetValue(), 1.0);
  EXPECT_TRUE(ResetObjectFacetsToDefault(textObject));
  EXPECT_STREQ(text->GetValue(), "default text");
  EXPECT_TRUE(IsAtDefaultValue(gainObject));
  EXPECT_TRUE(IsAtDefaultValue(textObject));
  // The type id is that of the const interface, even though the object is published as writable.
  EXPECT_STREQ(GetModelObjectTypeId(gainObject), Ids::kIConstCaptureParam);
  EXPECT_STREQ(GetModelObjectTypeId(textObject), Ids::kIConstCaptureString);

  // Read-only objects cannot be reset.
  auto* fixed = new CCaptureParam();
  ASSERT_TRUE(model.AddObject("fixed", Publish(fixed, /*writable=*/false), true));
  // Published without its writable interfaces, the object gives the reset nothing to write
  // through.
  EXPECT_FALSE(ResetObjectToDefault(*model.GetObject("fixed")));
  Runtime::CDynamicObject nothing;
  // An object with no known interface is not at its default and has no type id, so callers must be
  // ready for null.
  EXPECT_FALSE(IsAtDefaultValue(nothing));
  EXPECT_EQ(GetModelObjectTypeId(nothing), nullptr);

  CTestMetadata metadata;
  metadata.AddParam("max_slope", 4.0, 4.0);
  metadata.AddParam("locked", 1.0, 0.0);
  // An item is compared with its own default, not with zero: 4 against 4 is at default, 1 against
  // 0 is not. A missing item gives false too.
  EXPECT_TRUE(IsMetadataItemAtDefault(metadata, "max_slope"));
  EXPECT_FALSE(IsMetadataItemAtDefault(metadata, "locked"));
  EXPECT_FALSE(IsMetadataItemAtDefault(metadata, "absent"));

  Objects::CCaptureCustomProperty property;
  EXPECT_TRUE(IsCustomPropertyAtDefault(property));
}

// A stream whose nested levels cannot be written (a full disk, a document
// nested too deep).
class CNoLevelsStream : public Serialization::CMemDataObject
{
public:
  using CMemDataObject::CMemDataObject;
  // Fails nested objects alone; plain values still go to the base class, which lets the test tell
  // the two apart.
  bool WriteObject(const char*, const Serialization::ISerialize&) override { return false; }
};

TEST_F(NamedObjectPersistence, AMetadataBlockThatCannotBeWrittenFailsTheSave)
{
  auto* metadata = new CTestMetadata();
  metadata->AddString("display_name", "Gain");
  AddParam("gain", 3.5, metadata);
  CNoLevelsStream stream(&context);
  // The display name makes a block necessary, so the refused level turns the whole save into a
  // failure.
  EXPECT_FALSE(SerializeDictionaryObjects(stream, model, Policy()));
  double saved = 0.0;
  EXPECT_TRUE(stream.ReadDouble("gain", saved)); // the value itself is still written
  EXPECT_EQ(saved, 3.5);
}

TEST_F(NamedObjectPersistence, AnObjectThatCannotBeSavedFailsTheDictionaryButNotTheOthers)
{
  CCaptureParam& gain = AddParam("gain", 3.5);
  // A dynamic object without interfaces offers nothing to save or load a value with.
  ASSERT_TRUE(model.AddObject("opaque", new Runtime::CDynamicObject(), true));
  Serialization::CMemDataObject stream(&context);
  EXPECT_FALSE(SerializeDictionaryObjects(stream, model, Policy()));
  double saved = 0.0;
  EXPECT_TRUE(stream.ReadDouble("gain", saved));
  EXPECT_EQ(saved, 3.5);
  gain.SetValue(0.0);
  // The load fails for the same object, but goes on with the others and restores gain.
  EXPECT_FALSE(DeSerializeDictionaryObjects(stream, model, Policy()));
  EXPECT_EQ(gain.GetValue(), 3.5);
}
} // namespace
} // namespace Korva::DataModel
