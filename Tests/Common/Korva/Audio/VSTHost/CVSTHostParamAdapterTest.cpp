/*
 * Checks how a hosted VST2 parameter appears to the rest of the host: its texts and units, its
 * change and capture events, its display metadata and its link to a macro. Values go down through
 * the parameter adapter to the test plug-in, while edits and display changes come back through
 * VSTHostCallback. Tests set control.config before Open() when the plug-in must start out that
 * way, and after it when the point is a later change. Listeners are local commands, so they are
 * removed before their test ends.
 */
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/PluginHost/Macros/CMappedParameter.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <cstdio>
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Support/CQueueInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Korva::Audio::VSTHost {
namespace {

class CVSTHostParamAdapterTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{
protected:
  CVSTHostParamAdapter& Param(int index) { return *Processor().GetParamsAdapter().Find(index); }
  // GetValueAsText hands over a new array; the unique_ptr frees it once the returned string has
  // copied the characters.
  std::string Text(const CVSTHostParamAdapter& param)
  {
    std::unique_ptr<char[]> text(param.GetValueAsText());
    return text.get();
  }
  struct SCounter
  {
    int count = 0;
    void Count() { ++count; }
  };
};

TEST_F(CVSTHostParamAdapterTest, TextsAndUnits)
{
  control.config.badUtf8Name = true;
  Open();
  // The plug-in's own display with its label; otherwise the percentage.
  EXPECT_EQ(Text(Param(0)), "-6.0 dB");
  // Parameter 2 shows the percentage fallback: its value of 0.5 reads as "50", with the "%" kept
  // apart in the unit.
  EXPECT_EQ(Text(Param(2)), "50");
  EXPECT_STREQ(Param(2).GetInfo().GetUnit(), "%");
  // The bytes EF BF BD are U+FFFD in UTF-8: the invalid part of the name is replaced, and the
  // valid "(" after it survives.
  EXPECT_STREQ(Param(1).GetInfo().GetName(), "Bad\xEF\xBF\xBD(");
  Param(2).SetValueFromText("25");
  EXPECT_FLOAT_EQ(static_cast<float>(Param(2).GetValue()), 0.25f);
  // Typed text is a percentage too, so "150" means 1.5 and is clamped to 1.0.
  Param(2).SetValueFromText("150");
  EXPECT_FLOAT_EQ(static_cast<float>(Param(2).GetValue()), 1.0f);
  // Text that is no number is refused, and the parameter keeps the 1.0 from the step before.
  EXPECT_FALSE(Param(2).SetFromText("loud"));
  EXPECT_FLOAT_EQ(static_cast<float>(Param(2).GetValue()), 1.0f);
}

TEST_F(CVSTHostParamAdapterTest, ThePluginConvertsACopyOfTheCallersText)
{
  control.config.string2ParameterWrites = true;
  Open();
  const char text[] = "-3 dB"; // read-only: a write into it would crash
  EXPECT_TRUE(Param(0).SetFromText(text));
  EXPECT_STREQ(control.state.lastStringGiven, "-3 dB");
  EXPECT_FLOAT_EQ(static_cast<float>(Param(0).GetValue()), 0.75f);
}

TEST_F(CVSTHostParamAdapterTest, ChangesFireOnceThroughTheHostCallback)
{
  Open();
  SCounter changed;
  SCounter begun;
  Core::TCommand<SCounter> onChange(&changed, &SCounter::Count);
  Core::TCommand<SCounter> onBegin(&begun, &SCounter::Count);
  Param(3).GetValueChangedEvent().AddListener(onChange);
  Param(3).GetBeginCaptureEvent().AddListener(onBegin);
  Param(3).SetValue(0.3);
  Param(3).SetValue(0.3); // the same value as float: nothing
  EXPECT_EQ(changed.count, 1);
  Param(3).BeginCapture();
  // A second begin during a capture fires no further event; after as many ends as begins the
  // parameter is free again.
  Param(3).BeginCapture();
  EXPECT_EQ(begun.count, 1);
  EXPECT_TRUE(Param(3).IsCapturing());
  Param(3).EndCapture();
  Param(3).EndCapture();
  EXPECT_FALSE(Param(3).IsCapturing());
  Param(3).GetValueChangedEvent().RemoveListener(&onChange);
  Param(3).GetBeginCaptureEvent().RemoveListener(&onBegin);
}

TEST_F(CVSTHostParamAdapterTest, CockosTextsReplaceThePercentage)
{
  control.config.cockos = true;
  Open();
  char* text = nullptr;
  Param(2).GetInfo().GetValueToText()->ValueToText(0.5, text);
  // ValueToText returns its array through the reference argument and the caller frees it; text
  // stays valid for the checks while owned lives.
  std::unique_ptr<char[]> owned(text);
  EXPECT_STREQ(text, "0.500");
  EXPECT_STRNE(Param(2).GetInfo().GetUnit(), "%");
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

TEST_F(CVSTHostParamAdapterTest, UpdateDisplayRefreshesTheMetadataNotTheName)
{
  Open();
  // Changed only after Open(), so the name taken at opening ("Param 0") and the plug-in's present
  // one ("Gain 0") can be told apart.
  std::snprintf(control.config.paramNamePrefix, sizeof(control.config.paramNamePrefix), "Gain");
  SCounter changed;
  Core::TCommand<SCounter> onChange(&changed, &SCounter::Count);
  const Runtime::IClonableNamedObjectsFactory* metadata = Param(0).GetInfo().GetMetadata();
  ASSERT_NE(metadata, nullptr);
  auto* mutableMetadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata);
  auto* event = static_cast<Core::IEventProvider*>(
      mutableMetadata->CreateObject("display_changed", Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(), nullptr));
  ASSERT_NE(event, nullptr);
  event->AddListener(onChange);
  // The report fires display_changed once and renews display_name, while GetName() keeps the name
  // from opening.
  VSTHostCallback(adapter->GetEffect(), VST2::audioMasterUpdateDisplay, 0, 0, nullptr, 0);
  EXPECT_STREQ(Param(0).GetInfo().GetName(), "Param 0");
  auto* name = static_cast<DataModel::IConstCaptureString*>(
      mutableMetadata->CreateObject("display_name", DataModel::Ids::kIConstCaptureString, nullptr));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetValue(), "Gain 0");
  EXPECT_EQ(changed.count, 1);
  (void)mutableMetadata->ReleaseObject(name, DataModel::Ids::kIConstCaptureString);
  // The listener goes first, because the event object may not be used after it is released.
  event->RemoveListener(&onChange);
  (void)mutableMetadata->ReleaseObject(event, Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId());
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

TEST_F(CVSTHostParamAdapterTest, AHostedParameterMovedByItsPluginDrivesItsMacroBack)
{
  Open();
  Korva::Testing::CQueueInvoker invoker;
  DataModel::Objects::CCaptureParam macro;
  macro.GetWritableInfo().SetMin(0.0);
  macro.GetWritableInfo().SetMax(100.0);
  SCounter macroEnds;
  Core::TCommand<SCounter> onMacroEnd(&macroEnds, &SCounter::Count);
  macro.GetEndCaptureEvent().AddListener(onMacroEnd);
  // The square curve is inverted on the way back: the macro's position is the square root of the
  // parameter's value, scaled to its range of 0 to 100.
  auto* mapped = new PluginHost::CMappedParameter(&invoker, &Param(2), &macro, /*curve: square*/ 1, 0.0, 1.0);

  // The plug-in's editor thread: an edit gesture reported through the host
  // callback, as a plug-in reports one.
  VST2::AEffect* effect = adapter->GetEffect();
  std::thread editor([effect] {
    (void)VSTHostCallback(effect, VST2::audioMasterBeginEdit, 2, 0, nullptr, 0.0f);
    for (const float value : {0.1f, 0.25f})
    {
      // The plug-in's own value is set before audioMasterAutomate reports it, so both agree when
      // the host hears of the change.
      effect->setParameter(effect, 2, value);
      (void)VSTHostCallback(effect, VST2::audioMasterAutomate, 2, 0, nullptr, value);
    }
    (void)VSTHostCallback(effect, VST2::audioMasterEndEdit, 2, 0, nullptr, 0.0f);
  });
  // Joining first makes the next check certain: the whole gesture has been reported, yet the macro
  // is still 0 because its update waits in the invoker's queue.
  editor.join();
  EXPECT_EQ(macro.GetValue(), 0.0);
  invoker.RunAll();
  // The last value wins: the square root of 0.25 is 0.5, which is 50 on the macro's range; the
  // earlier 0.1 would have given about 31.6.
  EXPECT_NEAR(macro.GetValue(), 50.0, 1e-9);
  EXPECT_FALSE(macro.IsCapturing());
  EXPECT_EQ(macroEnds.count, 1);

  PluginHost::CParameterListener::DisconnectAndDelete(mapped, &invoker);
  // Runs whatever the disconnection queued while the macro, the parameter and the invoker still
  // exist.
  invoker.RunAll();
  macro.GetEndCaptureEvent().RemoveListener(&onMacroEnd);
}

} // namespace
} // namespace Korva::Audio::VSTHost
