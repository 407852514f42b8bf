#pragma once

#include "Korva/Audio/PluginHost/Values/IPluginEditorScaling.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Testing {

// A file-format cell value (VST2, VST3) offers its editor-scaling part by the
// interface's id, and the flag set through it is the one the value stores,
// reads back and hands to its clones; other ids answer no such part.
template <class TValue, class TMakeValue>
void ExpectEditorScalingThroughItsInterface(TMakeValue makeValue)
{
  using Audio::PluginHost::IPluginEditorScaling;
  std::unique_ptr<TValue> value = makeValue();
  auto* scaling = static_cast<IPluginEditorScaling*>(value->GetInterface(IPluginEditorScaling::GetInterfaceId()));
  ASSERT_NE(scaling, nullptr);
  const auto& constValue = *value;
  EXPECT_EQ(constValue.GetInterface(IPluginEditorScaling::GetInterfaceId()), scaling);
  EXPECT_EQ(value->GetInterface("{14377BD3-DEBC-4D60-BB7D-88B3D99E4931}"), nullptr);
  EXPECT_FALSE(scaling->IsAutoScaleEditor()) << "off for a new value";

  scaling->SetAutoScaleEditor(true);
  EXPECT_TRUE(value->IsAutoScaleEditor());
  Serialization::CMemDataObject document;
  ASSERT_TRUE(value->SerializeTo(document));
  bool stored = false;
  EXPECT_TRUE(document.ReadBool("autoScaleEditor", stored) && stored);

  std::unique_ptr<TValue> read = makeValue();
  (void)read->DeSerializeFrom(document);
  auto* readScaling = static_cast<IPluginEditorScaling*>(read->GetInterface(IPluginEditorScaling::GetInterfaceId()));
  ASSERT_NE(readScaling, nullptr);
  EXPECT_TRUE(readScaling->IsAutoScaleEditor());

  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(read->Clone());
  auto* cloneScaling = static_cast<IPluginEditorScaling*>(clone->GetInterface(IPluginEditorScaling::GetInterfaceId()));
  ASSERT_NE(cloneScaling, nullptr);
  EXPECT_TRUE(cloneScaling->IsAutoScaleEditor());
  cloneScaling->SetAutoScaleEditor(false);
  EXPECT_TRUE(readScaling->IsAutoScaleEditor()) << "a clone's flag is its own";
}

} // namespace Korva::Testing
