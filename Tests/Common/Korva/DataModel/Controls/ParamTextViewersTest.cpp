/*
 * Shows a parameter as text and turns typed text back into its value. CParamDataToText expands a
 * template's tokens from the parameter's value, info and metadata, CParamTextViewer keeps the
 * result and signals its changes, and CParamTextControl also parses input. Writes to metadata
 * entries are shown by a command posted to the widget's invoker, which CManualRefresh holds back
 * until a test runs it.
 */
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include "../DataModelTestSupport.h"
#include "Support/ModelObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Controls {
namespace {
using Testing::CEventCounter;

// A widget's refresh: posted commands run when the test says so.
class CManualRefresh : public virtual System::IThreadInvoker
{
public:
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    // The flag is kept with the command, because an owned command can be deleted only after it has
    // run.
    m_queue.push_back({command, deleteAfter});
    return true;
  }
  bool IsCurrentThread() override { return true; }
  int Refresh()
  {
    // The queue is taken out first, so a command that posts another while it runs adds to the
    // member and not to the vector being walked. The new one waits for the next call. The clear
    // makes the moved-from vector certainly empty.
    const auto queue = std::move(m_queue);
    m_queue.clear();
    for (const auto& [command, owned] : queue)
    {
      command->Execute();
      if (owned)
        delete command;
    }
    return static_cast<int>(queue.size());
  }
  // Runs what is still queued, so that owned commands are deleted too.
  ~CManualRefresh() override { Refresh(); }

private:
  std::vector<std::pair<Core::ICommand*, bool>> m_queue;
};

// The parameter "Mix", 0..100 %, at 50, described "Dry/wet balance".
struct CMixParam
{
  // The range is set before the value, so 50 is held against 0..100. The converter writes the unit
  // itself, which is why {text_value} ends in " %" while {value} gives the number alone.
  CMixParam()
  {
    Objects::CParamInfo& info = param.GetWritableInfo();
    info.SetName("Mix");
    info.SetDescription("Dry/wet balance");
    info.SetUnit("%");
    info.SetMin(0);
    info.SetMax(100);
    info.SetDefault(25);
    info.SetValueToText(new Objects::CParamValueToText("%.1f", false, "{value} %"), true);
    param.SetValue(50);
  }
  Objects::CCaptureParam param;
};

TEST(CParamDataToText, TemplatesExpandTheirTokens)
{
  struct CCase
  {
    const char* content;
    const char* text;
  };
  // {as_string} adds the unit to a text that already has one, giving "50.0 % %". A doubled brace
  // stands for one literal brace, and unknown or unclosed tokens are copied as they are.
  const CCase cases[] = {
      {"{name}: {text_value}", "Mix: 50.0 %"},
      {"{as_string}", "50.0 % %"},
      {"{value}{unit}", "50.0%"},
      {"{min}..{max} ({default})", "0.0..100.0 (25.0)"},
      {"{comment}", "Dry/wet balance"},
      {"{display_name}", "Mix"},
      {"{{name}", "{name}"},
      {"{unknown} {name", "{unknown} {name"},
      {"{}", "{}"},
      {"", ""},
  };
  CMixParam mix;
  Objects::CParamDataToText toText;
  char* text = nullptr;
  toText.ToText(mix.param, text);
  EXPECT_EQ(text, nullptr); // no info yet
  toText.SetInfo(&mix.param.GetInfo());
  for (const CCase& c : cases)
  {
    toText.SetContent(c.content);
    toText.ToText(mix.param, text);
    const std::unique_ptr<char[]> owner(text);
    EXPECT_STREQ(text, c.text) << c.content;
  }
}

TEST(CParamDataToText, MetadataChangesShowOnceAtTheNextRefresh)
{
  Testing::CTestMetadata metadata;
  metadata.AddString("unit", "dB");
  metadata.AddString("display_name", "Blend");
  CMixParam mix;
  CManualRefresh refresh;
  CParamTextViewer viewer(nullptr, &refresh);
  viewer.GetDataToText().SetContent("{display_name} {unit}");
  viewer.Connect(mix.param);
  EXPECT_STREQ(viewer.GetValue(), "Mix %"); // the info's own unit
  mix.param.GetWritableInfo().SetMetadata(&metadata);
  // Replacing the metadata as a whole shows at once, unlike the writes to its entries below.
  EXPECT_STREQ(viewer.GetValue(), "Blend dB");
  // The info holds a clone: change its entries.
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(mix.param.GetInfo().GetMetadata());
  auto* unit = static_cast<ICaptureString*>(factory->CreateObject("unit", Ids::kICaptureString, nullptr));
  ASSERT_NE(unit, nullptr);
  CEventCounter changed(viewer.GetValueChangedEvent());
  unit->SetValue("Hz");
  unit->SetValue("kHz");
  EXPECT_EQ(changed.Count(), 0);
  // Both writes share one posted command, which reads the entry when it runs, so "Hz" is never
  // shown.
  EXPECT_EQ(refresh.Refresh(), 1);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_STREQ(viewer.GetValue(), "Blend kHz");
}

TEST(CParamTextViewer, WholeNumbersShowWithoutDecimals)
{
  Objects::CCaptureParam integer;
  integer.GetWritableInfo().SetType(Objects::kInteger);
  integer.GetWritableInfo().SetMax(10);
  integer.SetValue(3);
  Objects::CCaptureParam real;
  real.GetWritableInfo().SetMax(10);
  real.SetValue(3);
  CParamTextViewer viewer;
  viewer.GetDataToText().SetContent("{value}");
  viewer.Connect(integer);
  EXPECT_STREQ(viewer.GetValue(), "3");
  viewer.Connect(real);
  EXPECT_STREQ(viewer.GetValue(), "3.0");
  viewer.Disconnect();
  real.SetValue(4);
  EXPECT_STREQ(viewer.GetValue(), "3.0"); // the last text stays
}

TEST(CParamTextControl, TypedTextIsParsedIntoTheParameterInsideOneGesture)
{
  Objects::CCaptureParam freq;
  Objects::CParamInfo& info = freq.GetWritableInfo();
  info.SetMin(20);
  info.SetMax(20000);
  info.SetValueToText(new Objects::CParamValueToText("%.0f", true, "{value}Hz"), true);
  freq.SetValue(440);
  CParamTextControl control(&freq);
  control.GetDataToText().SetContent("{text_value}");
  EXPECT_STREQ(control.GetValue(), "440Hz");
  CEventCounter begin(freq.GetBeginCaptureEvent());
  CEventCounter end(freq.GetEndCaptureEvent());
  CEventCounter shown(control.GetValueChangedEvent());
  control.BeginCapture();
  control.BeginCapture();
  // The prefix k multiplies by 1000, so 1500 is stored. The text then shows 1.5 without decimals,
  // as "2kHz", while the parameter keeps the exact value.
  control.SetValue("1.5k");
  EXPECT_EQ(freq.GetValue(), 1500);
  EXPECT_STREQ(control.GetValue(), "2kHz"); // the parameter's own formatting
  control.SetValue("loud");
  EXPECT_EQ(freq.GetValue(), 1500);
  EXPECT_STREQ(control.GetValue(), "2kHz"); // the update shows the value that stands
  // A typed number beyond the range is limited to it, here to 20000.
  control.SetValue("99999");
  EXPECT_EQ(freq.GetValue(), 20000);
  control.EndCapture();
  EXPECT_EQ(begin.Count(), 1);
  EXPECT_EQ(end.Count(), 1);
  // A minimum, since one typed text may update the display more than once.
  EXPECT_GE(shown.Count(), 3);
  // A gesture is not left open on a parameter the control lets go of.
  control.BeginCapture();
  control.Disconnect();
  EXPECT_FALSE(freq.IsCapturing());
}
} // namespace
} // namespace Korva::DataModel::Controls
