/*
 * Checks how lists of CC settings and collections of input objects are written to XML and read
 * back. SectionXml turns a serializer into text that the tests search for element and attribute
 * names, and CurveAtZero reduces a curve to one number. The read tests give each outcome its own
 * number, so the value found tells which rule applied.
 */
#include <string>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/State/TInputObjectsSerializer.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include <cmath>
#include <memory>
#include "Korva/Serialization/Serializers/TVectorSerializer.h"
#include "Support/ModelObjectsTestSupport.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

namespace Korva::Audio::Plugin {
namespace {

using DataModel::Objects::IConstCurveInfo;

// Writes the section under a Root element and returns the XML text. The buffer SaveToString hands
// out is the caller's, so it is copied and then freed. EXPECT is used because ASSERT cannot leave
// a function that returns a value.
std::string SectionXml(const Serialization::ISerialize& section)
{
  Serialization::CXmlDataObject document("Root", 0);
  EXPECT_TRUE(document.WriteObject("section", section));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::string result(text);
  delete[] text;
  return result;
}

TEST(StateSectionSerializersTest, CCSettingListsUseTheSettingPrefix)
{
  CMIDIController three(3, 0);
  three.GetInputCCSettings().GetAt(2)->SetNumber(77);
  three.GetInputCCSettings().GetAt(1)->SetNumber(66);
  Serialization::CXmlDataObject document("Root", 0);
  const Serialization::TVectorSerializer writer(&three.GetInputSettingItems().GetItems(), "setting");
  ASSERT_TRUE(document.WriteObject("MIDIInputSettings", writer));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  const std::string xml(text);
  delete[] text;
  EXPECT_NE(xml.find("settingCount=\"3\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<setting2 "), std::string::npos) << xml;

  // The block holds three settings and this controller two: the read still succeeds, takes
  // setting1 with its 66 and drops setting2 with its 77, and the count stays 2.
  CMIDIController two(2, 0);
  Serialization::TVectorDeSerializer reader(&two.GetInputSettingItems().GetItems(), "setting");
  EXPECT_TRUE(document.ReadObject("MIDIInputSettings", reader));
  EXPECT_EQ(two.GetInputCCSettings().GetCount(), 2);
  EXPECT_EQ(two.GetInputCCSettings().GetAt(1)->GetNumber(), 66);
}

TEST(StateSectionSerializersTest, InputObjectsAreWrittenAsTypedObjects)
{
  // An empty collection writes no count at all, rather than a count of 0.
  TMTRefCountCaptureObjectFactories<IConstCurveInfo> none;
  EXPECT_EQ(SectionXml(TInputObjectsSerializer<IConstCurveInfo>(none)).find("count"), std::string::npos);

  TMTRefCountCaptureObjectFactories<IConstCurveInfo> curves;
  curves.SetSize(2);
  for (int index = 0; index < 2; ++index)
    curves.GetItem(index).SetValue(Math::CConstantFunction(index + 0.5));
  const std::string xml = SectionXml(TInputObjectsSerializer<IConstCurveInfo>(curves));
  EXPECT_NE(xml.find("count=\"2\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<obj0"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<obj1"), std::string::npos) << xml;
  EXPECT_EQ(xml.find(".meta"), std::string::npos) << xml;
}

// The value of curve index of the collection at x = 0, or NaN without one.
double CurveAtZero(const TMTRefCountCaptureObjectFactories<IConstCurveInfo>& curves, int index)
{
  const std::unique_ptr<Math::IFunction> value(curves.GetItem(index).CreateValue());
  // NaN compares equal to nothing, so a missing curve fails EXPECT_DOUBLE_EQ whatever number was
  // expected.
  return value != nullptr ? value->Evaluate(0.0) : std::nan("");
}

TEST(StateSectionSerializersTest, InputObjectsAreReadBackByTheirOwnRules)
{
  // The numbers tell the outcomes apart: -1 is the default, 7 the value a target holds before a
  // read, and 0.5 and 1.5 the saved ones. A 7 left after a full read would mean that an absent
  // element had been ignored.
  DataModel::Objects::CCurveInfo info("curve");
  info.SetDefaultFunction(Math::CConstantFunction(-1.0));
  auto makeCurves = [&info](TMTRefCountCaptureObjectFactories<IConstCurveInfo>& curves) {
    curves.SetSize(2);
    for (int index = 0; index < 2; ++index)
    {
      curves.GetItem(index).InitInfo(info);
      curves.GetItem(index).SetValue(Math::CConstantFunction(7.0));
    }
  };
  TMTRefCountCaptureObjectFactories<IConstCurveInfo> source;
  makeCurves(source);
  source.GetItem(0).SetValue(Math::CConstantFunction(0.5));
  source.GetItem(1).SetValue(Math::CConstantFunction(1.5));
  const std::string saved = SectionXml(TInputObjectsSerializer<IConstCurveInfo>(source));

  struct SCase
  {
    const char* what;
    std::string text;
    double expected0;
    double expected1;
  };
  // obj0 names a class that does not exist and obj1 is missing, so both curves are expected at -1,
  // and the read still reports success.
  const std::string unknown = "<Root><section count=\"2\"><obj0 isNull=\"0\" type=\"NoSuchClass\"/></section></Root>";
  const SCase cases[] = {
      {"a saved block reads back", saved, 0.5, 1.5},
      {"a full block without elements resets to the default", "<Root><section count=\"2\"/></Root>", -1.0, -1.0},
      {"an unknown class reads as absent", unknown, -1.0, -1.0},
  };
  for (const SCase& c : cases)
  {
    TMTRefCountCaptureObjectFactories<IConstCurveInfo> target;
    makeCurves(target);
    Serialization::CXmlDataObject document("Root", 0);
    ASSERT_TRUE(document.LoadFromString(c.text.data(), c.text.size())) << c.what;
    TInputObjectsSerializer<IConstCurveInfo> reader(target);
    EXPECT_TRUE(document.ReadObject("section", reader)) << c.what;
    EXPECT_DOUBLE_EQ(CurveAtZero(target, 0), c.expected0) << c.what;
    EXPECT_DOUBLE_EQ(CurveAtZero(target, 1), c.expected1) << c.what;
  }

  // An undo step's block that lacks an element leaves that input alone.
  TMTRefCountCaptureObjectFactories<IConstCurveInfo> target;
  makeCurves(target);
  // The empty object offers no elements, like the second case above, but with incremental set
  // their absence means unchanged, so 7 is expected instead of -1.
  TInputObjectsSerializer<IConstCurveInfo> reader(target, /*incremental=*/true);
  const Serialization::CEmptyDataObject empty(true, nullptr);
  EXPECT_TRUE(reader.DeSerializeFrom(empty));
  EXPECT_DOUBLE_EQ(CurveAtZero(target, 0), 7.0);
  EXPECT_DOUBLE_EQ(CurveAtZero(target, 1), 7.0);
}

// A custom property value compared by its number.
class CNumberValue : public DataModel::Objects::CEmptyDynamicPropertyValue
{
public:
  explicit CNumberValue(int value) : m_value(value) {}
  IDynamicPropertyValue* Clone() const override { return new CNumberValue(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    // For a value of another type the cast gives null, which counts as unequal.
    const auto* number = dynamic_cast<const CNumberValue*>(&other);
    return number != nullptr && number->m_value == m_value;
  }
  int m_value;
};

TEST(StateSectionSerializersTest, ThePolicyDecidesWhichInputsAreStored)
{
  using DataModel::Objects::IConstCustomPropertyInfo;
  // Input 0 is stored only away from its default, input 1 never.
  DataModel::Objects::CCustomPropertyInfo atDefault("a");
  // Created with new and not deleted here, because owned=true passes it to the property's info.
  auto* skipDefault = new DataModel::Testing::CTestMetadata();
  skipDefault->AddParam("persistent_when_default", 0.0);
  atDefault.AttachMetadata(skipDefault, /*owned=*/true);
  // Input 0 is first given 5, equal to this default, so it is left out of the text; changing it to
  // 6 further down brings it in.
  atDefault.SetDefaultValue(CNumberValue(5));
  DataModel::Objects::CCustomPropertyInfo never("b");
  auto* notPersistent = new DataModel::Testing::CTestMetadata();
  notPersistent->AddParam("persistent", -1.0);
  never.AttachMetadata(notPersistent, /*owned=*/true);

  TMTRefCountCaptureObjectFactories<IConstCustomPropertyInfo> inputs;
  inputs.SetSize(2);
  inputs.GetItem(0).InitInfo(atDefault);
  inputs.GetItem(0).SetValue(CNumberValue(5));
  inputs.GetItem(1).InitInfo(never);
  inputs.GetItem(1).SetValue(CNumberValue(1));
  // Built once and used for both texts: it looks at the inputs when it writes, so the later change
  // to 6 is picked up.
  const TInputObjectsSerializer<IConstCustomPropertyInfo> serializer(inputs);
  std::string xml = SectionXml(serializer);
  EXPECT_NE(xml.find("obj1.meta"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<obj0 "), std::string::npos) << xml;
  // The opening tag is searched for both with and without attributes, since a bare obj1 would also
  // match the obj1.meta expected above.
  EXPECT_EQ(xml.find("<obj1 "), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<obj1>"), std::string::npos) << xml;

  inputs.GetItem(0).SetValue(CNumberValue(6));
  xml = SectionXml(serializer);
  EXPECT_TRUE(xml.find("<obj0 ") != std::string::npos || xml.find("<obj0>") != std::string::npos) << xml;
}

} // namespace
} // namespace Korva::Audio::Plugin
