#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

std::string Text(const char* owned)
{
  const std::unique_ptr<const char[]> owner(owned);
  return owned != nullptr ? owned : "<null>";
}

class CaptureParam : public ::testing::Test
{
protected:
  CaptureParam()
  {
    param.GetWritableInfo().SetMax(1);
    param.GetWritableInfo().SetUnit("dB");
  }
  CCaptureParam param;
  CEventCounter changed{param.GetValueChangedEvent()};
  CEventCounter set{param.GetValueSetEvent()};
};

TEST_F(CaptureParam, ClampsEventsAndText)
{
  param.SetValue(5);
  EXPECT_EQ(param.GetValue(), 1);
  param.SetValue(1);
  EXPECT_EQ(changed.Take(), 1); // changed once, set twice
  EXPECT_EQ(set.Take(), 2);
  param.SetClip(false);
  param.SetValue(5);
  EXPECT_EQ(param.GetValue(), 5);
  param.SetValueFromText("5"); // text is clamped whatever the clip flag
  EXPECT_EQ(param.GetValue(), 1);
  EXPECT_EQ(Text(param.GetValueAsText()), "1.00 dB");
  param.GetWritableInfo().SetUnit(nullptr);
  EXPECT_EQ(Text(param.GetValueAsText()), "1.00"); // no trailing blank
  changed.Take();

  // Text that does not parse, or parses to no number, changes nothing.
  for (const char* text : {"abc", "nan", "inf", "-inf", ""})
  {
    EXPECT_FALSE(SetParamValueFromText(param, text)) << text;
    EXPECT_EQ(param.GetValue(), 1) << text;
  }
  EXPECT_TRUE(SetParamValueFromText(param, "-1"));
  EXPECT_EQ(param.GetValue(), 0);
  EXPECT_EQ(changed.Take(), 1);
}

TEST_F(CaptureParam, InfoChangesNeverMoveTheValue)
{
  param.GetWritableInfo().SetMax(10);
  param.SetValue(8);
  changed.Take();
  set.Take();
  param.GetWritableInfo().SetMax(2);
  EXPECT_EQ(param.GetValue(), 8);
  EXPECT_EQ(changed.Take(), 0);

  param.GetWritableInfo().SetMin(2);
  param.GetWritableInfo().SetMax(1);
  param.SetValue(-3);
  EXPECT_EQ(param.GetValue(), 1); // minimum above maximum: the maximum
  param.SetValueUnclamped(7);
  EXPECT_EQ(param.GetValue(), 7);
  EXPECT_EQ(set.Take(), 1); // the unclamped set fires no value-set

  param.BeginCapture();
  param.BeginCapture();
  param.EndCapture();
  param.EndCapture();
  EXPECT_FALSE(param.IsCapturing());
}

TEST(CaptureObjects, CaptureEventsFireOncePerTransition)
{
  CCaptureString text;
  CEventCounter begin(text.GetBeginCaptureEvent(), [&] { EXPECT_TRUE(text.IsCapturing()); });
  CEventCounter end(text.GetEndCaptureEvent(), [&] { EXPECT_FALSE(text.IsCapturing()); });
  text.BeginCapture();
  text.BeginCapture();
  text.EndCapture();
  text.EndCapture();
  EXPECT_EQ(begin.Count(), 1);
  EXPECT_EQ(end.Count(), 1);
}

TEST(CaptureObjects, StringsKeepCopiesAndNull)
{
  CCaptureString text(nullptr);
  ASSERT_NE(text.GetValue(), nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  CEventCounter changed(text.GetValueChangedEvent());
  std::string source = "abc";
  text.SetValue(source.c_str());
  source[0] = 'x';
  EXPECT_STREQ(text.GetValue(), "abc");
  text.SetValue("abc");
  text.SetValue(nullptr);
  EXPECT_EQ(text.GetValue(), nullptr);
  text.SetValueFromText("");
  EXPECT_STREQ(text.GetValue(), "");
  EXPECT_EQ(changed.Count(), 3);
  EXPECT_EQ(Text(text.GetValueAsText()), "");
}

// Texts short enough to sit in the object and long ones on the heap, in
// every order, each also set from a part of the stored text itself (a
// caller trimming the value): the stored text is what was given, and each
// real change fires once.
TEST(CaptureObjects, StringsKeepShortAndLongTextsAndTheirOwnParts)
{
  const std::string shortText = "name";
  const std::string edge(63, 'e'); // with its NUL, the most the object holds
  const std::string longText = "/a/folder/path/that/is/longer/than/what/the/object/holds/itself.wav";
  const std::string steps[] = {shortText, longText, edge, edge + "+", shortText, longText, longText, "", edge};
  CCaptureString text;
  CEventCounter changed(text.GetValueChangedEvent());
  int changes = 0;
  std::string previous = text.GetValue();
  for (const std::string& step : steps)
  {
    text.SetValue(step.c_str());
    changes += step != previous ? 1 : 0;
    previous = step;
    ASSERT_STREQ(text.GetValue(), step.c_str());
    // The stored text's own tail, then its own whole.
    if (!step.empty())
    {
      text.SetValue(text.GetValue() + 1);
      ASSERT_STREQ(text.GetValue(), step.c_str() + 1);
      ++changes;
      previous = step.substr(1);
    }
    text.SetValue(text.GetValue());
    ASSERT_EQ(changed.Count(), changes) << step;
  }
  text.SetValue(nullptr);
  EXPECT_EQ(text.GetValue(), nullptr);
  text.SetValue(longText.c_str());
  EXPECT_EQ(text.GetValue(), longText);
}

TEST(CaptureObjects, CurvesCloneOtherObjectsAndKeepTheirOwn)
{
  CCaptureCurve curve;
  EXPECT_STREQ(curve.GetValue().GetTypeId(), Math::FunctionsLibrary::IdentityInstance().GetTypeId());
  CEventCounter changed(curve.GetValueChangedEvent());
  curve.SetValue(curve.GetValue()); // the very object it holds
  EXPECT_EQ(changed.Take(), 0);
  const Math::CConstantFunction three(3);
  curve.SetValue(three);
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_NE(&curve.GetValue(), &three);
  EXPECT_EQ(curve.GetValue().Evaluate(9), 3);
  curve.SetValue(three); // same behaviour, another object: a change
  EXPECT_EQ(changed.Take(), 1);
  curve.GetWritableInfo().SetName("Response");
  EXPECT_EQ(Text(curve.GetValueAsText()), "Response");

  const Math::CConstantFunction borrowed(4);
  {
    CCaptureCurve holder(&borrowed, 0); // not owned: left alone
    EXPECT_EQ(&holder.GetValue(), &borrowed);
  }
  EXPECT_EQ(borrowed.Evaluate(0), 4);

  CCaptureSurface surface;
  EXPECT_EQ(surface.GetValue().Evaluate(1, 2), 0); // the info's default constant
}

class CCountingInit : public ICustomPropertyInit
{
public:
  explicit CCountingInit(int* inits) : m_inits(inits) {}
  void SetInfo(const IConstCustomPropertyInfo& info) override { m_info = &info; }
  void Init(IDynamicPropertyValue* value) override
  {
    if (value != nullptr && m_info != nullptr)
      ++*m_inits;
  }

private:
  int* m_inits;
  const IConstCustomPropertyInfo* m_info = nullptr;
};

class CCountingInitFactory : public ICustomPropertyInitFactory
{
public:
  int made = 0;
  int inits = 0;
  ICustomPropertyInit* CreateInit() override
  {
    ++made;
    return new CCountingInit(&inits);
  }
};

TEST(CaptureObjects, CustomPropertiesCloneAndInitialise)
{
  CCaptureCustomProperty plain;
  CEventCounter changed(plain.GetValueChangedEvent());
  plain.SetValue(CEmptyDynamicPropertyValue()); // equal to the stored empty value
  EXPECT_EQ(changed.Take(), 0);

  CCountingInitFactory factory;
  CCaptureCustomProperty initialised(&factory);
  CEventCounter initChanged(initialised.GetValueChangedEvent());
  initialised.SetValue(CEmptyDynamicPropertyValue());
  initialised.SetValue(CEmptyDynamicPropertyValue());
  EXPECT_EQ(factory.made, 1);
  EXPECT_EQ(factory.inits, 2);
  EXPECT_EQ(initChanged.Count(), 0); // equal values: no change
}
} // namespace
} // namespace Korva::DataModel::Objects
