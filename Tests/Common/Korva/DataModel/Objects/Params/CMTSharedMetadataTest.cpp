/*
 * Checks the metadata factory that describes a model object through named entries such as its
 * lock. Entries are added through typed methods, then asked for by name and interface id, and each
 * object obtained that way is released under the same id. The interface asked for matters, because
 * some entries are handed out only as constant objects. Later tests clone the factory, put another
 * factory in front of it, and carry an entry through saving and loading a whole model.
 */
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
// The names are sorted so that the expectations do not depend on the order of iteration;
// duplicates are kept.
std::vector<std::string> SortedNames(Runtime::INamedObjectsFactory& metadata)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(metadata.CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  std::sort(names.begin(), names.end());
  return names;
}

// The value of a parameter item, or -999 without one.
double Param(const Runtime::IClonableNamedObjectsFactory& metadata, const char* name)
{
  // None of the entries read here holds -999, so a failed read cannot pass for a real value.
  double value = -999.0;
  (void)ReadMetadataParam(&metadata, name, value);
  return value;
}

TEST(MTSharedMetadata, StartsEmpty)
{
  CMTSharedMetadata metadata;
  EXPECT_EQ(metadata.CreateObject("locked", Ids::kIConstCaptureParam, nullptr), nullptr);
  EXPECT_TRUE(SortedNames(metadata).empty());
}

TEST(MTSharedMetadata, LockedParameterForms)
{
  // Without an argument the entry is fixed at 1 and handed out only through the constant
  // interface; with a bool it is writable and starts at that value.
  CMTSharedMetadata fixed;
  ASSERT_NE(fixed.AddLockedParam(), nullptr);
  void* item = fixed.CreateObject("locked", Ids::kIConstCaptureParam, nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<IConstCaptureParam*>(item)->GetValue(), 1.0);
  // The text arrives as an array the caller must free, hence the owner.
  const std::unique_ptr<char[]> text(static_cast<IConstCaptureParam*>(item)->GetValueAsText());
  EXPECT_STREQ(text.get(), "On");
  EXPECT_TRUE(fixed.ReleaseObject(item, Ids::kIConstCaptureParam));
  // The same entry exists but is refused as a writable parameter, and GetLockedParam finds nothing
  // either.
  EXPECT_EQ(fixed.CreateObject("locked", Ids::kICaptureParam, nullptr), nullptr);
  EXPECT_EQ(GetLockedParam(&fixed), nullptr);

  CMTSharedMetadata editable;
  ASSERT_NE(editable.AddLockedParam(false), nullptr);
  ICaptureParam* locked = GetLockedParam(&editable);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->GetValue(), 0.0);
  // The display name in the info differs from the lower-case key used for the lookup.
  EXPECT_STREQ(locked->GetInfo().GetName(), "Locked");
  ReleaseMetadataItem<ICaptureParam>(&editable, locked, Ids::kICaptureParam);
  // A second entry under a taken name is refused; the first stays.
  EXPECT_EQ(editable.AddLockedParam(true), nullptr);
  // Still 0, so the refused call did not overwrite the value with its true.
  EXPECT_EQ(Param(editable, "locked"), 0.0);
}

TEST(MTSharedMetadata, CatalogueOfStandardAttributes)
{
  CMTSharedMetadata metadata;
  metadata.AddPrivateObjectMetadata();
  // One call adds all four entries; the values checked below mark the object as not persistent,
  // read-only and a reference.
  EXPECT_EQ(SortedNames(metadata),
            (std::vector<std::string>{"is_reference", "persistent", "read_only", "self_plugin"}));
  EXPECT_EQ(Param(metadata, "persistent"), 0.0);
  EXPECT_EQ(Param(metadata, "read_only"), 1.0);
  EXPECT_EQ(Param(metadata, "is_reference"), 1.0);
  EXPECT_EQ(Param(metadata, "self_plugin"), 1.0);

  CMTCaptureParam* slope = metadata.AddMaxSlopeParam(100.0);
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(slope->GetInfo().GetType(), kReal);
  // The single argument becomes both the upper limit and the starting value.
  EXPECT_EQ(slope->GetInfo().GetMax(), 100.0);
  EXPECT_EQ(slope->GetValue(), 100.0);
  CMTCaptureString* context = metadata.AddPersistenceContext("-Undo");
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->GetValue(), "-Undo");
  // The persistence context cannot be had as a writable string, although the adder returned a
  // writable object; the lock context below can.
  EXPECT_EQ(metadata.CreateObject("persistence_context", Ids::kICaptureString, nullptr), nullptr);
  EXPECT_STREQ(metadata.AddLockContext("Init")->GetValue(), "Init");
  void* lockContext = metadata.CreateObject("lock_context", Ids::kICaptureString, nullptr);
  EXPECT_NE(lockContext, nullptr);
  EXPECT_TRUE(metadata.ReleaseObject(lockContext, Ids::kICaptureString));
  EXPECT_NE(metadata.AddEventProvider("reset"), nullptr);
  // Events have no constant in Ids here; their id comes from the interface traits, and creation
  // and release must use the same one.
  const char* eventId = Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId();
  void* reset = metadata.CreateObject("reset", eventId, nullptr);
  EXPECT_NE(reset, nullptr);
  EXPECT_TRUE(metadata.ReleaseObject(reset, eventId));
}

TEST(MTSharedMetadata, ClonesAreIndependentCopies)
{
  CMTSharedMetadata source;
  source.AddLockedParam(true);
  source.AddReadOnlyParam();
  source.AddLockContext("Init");
  source.AddEventProvider("changed");
  // The default is 4 and the value is then set to 7, so reading 7 from the clone shows that the
  // value itself was copied, not just the info.
  CParamInfo stepsInfo(kInteger, "Steps", "", "", nullptr, 0.0, 10.0, 4.0);
  source.AddParam("steps", stepsInfo)->SetValue(7.0);
  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(source.Clone());
  EXPECT_EQ(SortedNames(*clone), SortedNames(source));
  EXPECT_EQ(Param(*clone, "steps"), 7.0);
  EXPECT_EQ(Param(*clone, "read_only"), 1.0);
  EXPECT_EQ(clone->CreateObject("read_only", Ids::kICaptureParam, nullptr), nullptr); // exposure kept
  EXPECT_EQ(ReadMetadataString(clone.get(), "lock_context").value_or("<none>"), "Init");

  // CreateObject returns a void pointer, so the cast must name exactly the interface that was
  // asked for.
  auto* steps = static_cast<ICaptureParam*>(clone->CreateObject("steps", Ids::kICaptureParam, nullptr));
  ASSERT_NE(steps, nullptr);
  steps->SetValue(2.0);
  EXPECT_EQ(Param(*clone, "steps"), 2.0);
  EXPECT_EQ(Param(source, "steps"), 7.0);
  ReleaseMetadataItem<ICaptureParam>(clone.get(), steps, Ids::kICaptureParam);
  // Each copy has a lock of its own, so holding one does not hold the other.
  EXPECT_NE(&dynamic_cast<CMTSharedMetadata&>(*clone).GetLock(), &source.GetLock());
}

TEST(MTSharedMetadata, ExtraFactoriesAreAskedFirst)
{
  CMTSharedMetadata metadata;
  metadata.AddConstString("unit", CStringInfo("Unit", "", "dB"));
  Testing::CTestMetadata extra;
  extra.AddString("unit", "Hz");
  metadata.AddFactory(extra);
  // Both factories know "unit"; the added one answers first with "Hz", hiding the "dB" entry.
  EXPECT_EQ(ReadMetadataString(&metadata, "unit").value_or("<none>"), "Hz");
  // Hiding applies to lookups only: the list of names shows the entry of each factory.
  EXPECT_EQ(SortedNames(metadata), (std::vector<std::string>{"unit", "unit"}));
}

TEST(MTSharedMetadata, TheLockTravelsWithUndoStepsAndNotWithPresets)
{
  // The raw pointers to the metadata and to the parameter are kept for use further down; the
  // metadata belongs to the parameter's info from AttachMetadata on and must not be deleted here.
  auto* metadata = new CMTSharedMetadata();
  metadata->AddLockedParam(true);
  metadata->AddPersistentWhenDefaultParam(true);
  auto* gain = new Objects::CCaptureParam();
  gain->GetWritableInfo().SetMax(10.0);
  gain->GetWritableInfo().AttachMetadata(metadata, /*owned=*/true);
  gain->SetValue(4.0);
  Runtime::CDynamicObjectsDictionary model;
  ASSERT_TRUE(model.AddObject("gain", Testing::Publish(gain), true));
  const IDataModelPersistencyPolicy* policy = &CDataModelPersistencyPolicy::GetInstance();

  // Saves the model under the given application context and returns the XML text. The attributes
  // are declared before the document, which holds a pointer to them, so they outlive it.
  auto save = [&](const char* context) {
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kApplicativeContextAttribute, context);
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(&attributes);
    EXPECT_TRUE(SerializeDictionaryObjects(document, model, policy));
    char* text = nullptr;
    EXPECT_TRUE(document.SaveToString(text));
    // Frees the saved text once the returned string has copied it.
    const std::unique_ptr<char[]> owner(text);
    return std::string(text);
  };
  const std::string undo = save("Undo");
  EXPECT_NE(undo.find("locked=\"1\""), std::string::npos) << undo;
  const std::string preset = save("Preset");
  EXPECT_EQ(preset.find("locked"), std::string::npos) << preset;

  ICaptureParam* locked = GetLockedParam(metadata);
  ASSERT_NE(locked, nullptr);
  // The lock goes to 0 here and the gain to 0 below, so the 1 and the 4 found after loading can
  // only come from the undo text.
  locked->SetValue(0.0);
  Containers::CNamedAttributes attributes;
  attributes.SetValue(kApplicativeContextAttribute, "Undo");
  Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(document.LoadFromString(undo.c_str(), undo.size()));
  // Loading needs the same context as saving, set before the objects are read.
  document.SetContext(&attributes);
  gain->SetValue(0.0);
  EXPECT_TRUE(DeSerializeDictionaryObjects(document, model, policy));
  EXPECT_EQ(locked->GetValue(), 1.0);
  EXPECT_EQ(gain->GetValue(), 4.0);
  ReleaseMetadataItem<ICaptureParam>(metadata, locked, Ids::kICaptureParam);
}
} // namespace
} // namespace Korva::DataModel::Objects
