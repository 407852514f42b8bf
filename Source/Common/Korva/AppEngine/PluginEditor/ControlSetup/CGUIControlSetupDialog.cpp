/*
 * Describes the setup dialog of one parameter, for the input or the output side, as model
 * parameters and columns that the base class turns into controls. The output flag, fixed at
 * construction, decides about the automation switch, the channel range, the curve names and the
 * title. AddModelObjects and DescribeColumns have to agree on the ids and on what depends on that
 * flag, since each control finds its parameter by id. The setting's views and the learn switch
 * carry the edits, and the parameter's own description shapes the "min" and "max" values.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/SetupValueViews.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CFilteredMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/GUI/Resources/CCursor.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Korva::Audio::Plugin {
namespace Objects = DataModel::Objects;
using Core::C2DSize;

namespace {
using Switch = TLearnSwitch<CMIDILearner, IMIDICCSetting>;
constexpr int kColumnSpacing = 8;
constexpr int kMinMaxWidth = 70;
constexpr int kMinMaxHeight = 14;
constexpr int kDragPixels = 100;

// One name for each type value, in order from 0. The range of "type" ends at kTypeCount - 1, so
// the list and the enumeration have to grow together.
constexpr const char kTypeNames[] =
  "CC;CC 14-bit;NRPN;Note Velocity;Note On/Off;Note;Aftertouch;Pitch Bend;Channel Pressure";
// Thirteen names for the curve values 0 to kLastCurve: 0 is "Fast 5", 6 is "Linear" and 12 is
// "Slow 5".
constexpr const char kInputCurveNames[] =
  "Fast 5;Fast 4;Fast 3;Fast 2;Fast 1;Fast;Linear;Slow;Slow 1;Slow 2;Slow 3;Slow 4;Slow 5";
// An output's value goes the reverse way through the curve, so the names
// read backwards: 0 is "Slow 5", 6 is still "Linear".
constexpr const char kOutputCurveNames[] =
  "Slow 5;Slow 4;Slow 3;Slow 2;Slow 1;Slow;Linear;Fast;Fast 1;Fast 2;Fast 3;Fast 4;Fast 5";
constexpr int kLastCurve = 12;
// The middle of both name lists, so the same default reads "Linear" for an input and for an
// output.
constexpr int kLinearCurve = 6;
// The largest 14-bit number, 2^14 - 1. NRPN numbers reach this far, while plain controller numbers
// end at 127.
constexpr int kLargestNumber = 16383;
constexpr int kLastChannel = 16;

template <class View>
View* Described(View* view, const char* name, Objects::EParamType type, double min, double max, double defaultValue)
{
  DescribeSetupValue(view->GetWritableInfo(), name, type, min, max, defaultValue);
  return view;
}
} // namespace

// m_output is set before the body runs, as AddModelObjects already chooses by it.
CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage& learnSource,
                                               const Objects::IConstParamInfo& parameter,
                                               Core::ICapture& editCapture, bool output)
    : CMIDISetupDialogBase(setting.GetChangedEvent(), editCapture, kColumnSpacing), m_setting(setting),
      m_parameter(parameter), m_output(output), m_learn(learnSource, setting)
{
  AddModelObjects();
  GetModel().SetActive(true);
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
  // The base's content goes first: its controls hold the model's views.
  GetModel().DisconnectAll();
  // Both steps need this class still whole, because DestroyContent calls StopLearning, which
  // switches m_learn off. DestroyContent is called even without a window.
  if (HasNativeWindow())
    Close();
  DestroyContent();
}

void CGUIControlSetupDialog::AddModelObjects()
{
  using Objects::kBoolean;
  using Objects::kInteger;
  Core::IEventProvider* relay = &GetRecordEvent();
  IMIDICCSetting* record = &m_setting;
  AppEngine::CSkinModel& model = GetModel();
  // Only an output has this parameter, and DescribeColumns adds its column under the same
  // condition.
  if (m_output)
    model.AddParam("automationEnabled",
                   Described(new CCCSettingFlagView(record, &IMIDICCSetting::IsAutomationEnabled,
                                                    &IMIDICCSetting::SetAutomationEnabled, relay),
                             "Automation Enabled", kBoolean, 0, 1, 0),
                   nullptr, 1);
  model.AddParam("midiEnabled",
                 Described(new CCCSettingFlagView(record, &IMIDICCSetting::IsMIDIEnabled,
                                                  &IMIDICCSetting::SetMIDIEnabled, relay),
                           "MIDI Enabled", kBoolean, 0, 1, 0),
                 nullptr, 1);
  auto* type = Described(new CCCSettingKindView(record, &IMIDICCSetting::GetType, &IMIDICCSetting::SetType, relay),
                         "Type", kInteger, 0, IMIDICCSetting::kTypeCount - 1, 0);
  type->GetWritableInfo().SetValueToText(new Objects::CEnumToText(kTypeNames, 0, false), true);
  model.AddParam("type", type, nullptr, 1);
  // Serves as both the lowest value and the default: an output starts at channel 1, an input at 0.
  const int firstChannel = m_output ? 1 : 0;
  model.AddParam("channel",
                 Described(new CCCSettingNumberView(record, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                                    relay),
                           "Channel", kInteger, firstChannel, kLastChannel, firstChannel),
                 nullptr, 1);
  model.AddParam("number",
                 Described(new CCCSettingNumberView(record, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber,
                                                    relay),
                           "Number", kInteger, 0, kLargestNumber, 0),
                 nullptr, 1);
  auto* curve = Described(new CCCSettingNumberView(record, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, relay),
                          "Curve", kInteger, 0, kLastCurve, kLinearCurve);
  // The stored number keeps its range on both sides and only the wording changes: 0 reads "Fast 5"
  // for an input and "Slow 5" for an output.
  curve->GetWritableInfo().SetValueToText(
    new Objects::CEnumToText(m_output ? kOutputCurveNames : kInputCurveNames, 0, false), true);
  model.AddParam("curve", curve, nullptr, 1);
  // "min" and "max" are values of the parameter: its description without
  // the metadata entry "default_value", so that a reset goes to the
  // parameter's own minimum or maximum.
  for (const bool isMax : {false, true})
  {
    auto* view = isMax ? new CCCSettingRealView(record, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, relay)
                       : new CCCSettingRealView(record, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, relay);
    Objects::CParamInfo& info = view->GetWritableInfo();
    // The copy has to come first, since the next steps replace parts of the description. For a
    // parameter from 20 to 20000, "min" then resets to 20 and "max" to 20000.
    info.CopyFromWithoutMetadata(m_parameter);
    info.SetDefault(isMax ? m_parameter.GetMax() : m_parameter.GetMin());
    // Range ends read short with SI multiplier letters (8.00k for 8000).
    if (auto* toText = dynamic_cast<Objects::CParamValueToText*>(info.GetValueToText()); toText != nullptr)
      toText->SetValueSuffix(true);
    if (const Runtime::IClonableNamedObjectsFactory* metadata = m_parameter.GetMetadata(); metadata != nullptr)
    {
      // The filter stands over the parameter's metadata and leaves one entry out. The parameter
      // itself is only read.
      const Objects::CFilteredMetadata filtered(*metadata, "default_value");
      info.SetMetadata(&filtered);
    }
    model.AddParam(isMax ? "max" : "min", view, nullptr, 1);
  }
  // This view works on the learn switch and not on the setting, so it listens to the switch's own
  // event. That keeps the toggle right when StopLearning turns the switch off.
  auto* learn = Described(new TEnableView<Switch>(&m_learn, &Switch::IsEnabled,
                                          &Switch::SetEnabled, &m_learn.GetEnabledChangedEvent()),
                          "Learn", kBoolean, 0, 1, 0);
  model.AddParam("learn", learn, nullptr, 1);
}

std::string CGUIControlSetupDialog::MakeTitle() const
{
  // A parameter without a name is treated as having an empty one, so the string functions below
  // never get null.
  const char* name = m_parameter.GetName() != nullptr ? m_parameter.GetName() : "";
  std::string title = std::string("\"") + name;
  if (m_parameter.GetMetadata() != nullptr)
  {
    const Objects::CDynamicDisplayName displayName(m_parameter);
    const char* shown = displayName.Get();
    // The display name is added only when it says something new. The name Cutoff with the display
    // name Filter gives "Cutoff / Filter" before the suffix; with an empty or equal display name
    // it stays "Cutoff".
    if (shown[0] != '\0' && std::strcmp(shown, name) != 0)
      title += std::string(" / ") + shown;
  }
  return title + "\"" + (m_output ? kOutputTitleSuffix : kInputTitleSuffix);
}

std::vector<CMIDISetupDialogBase::SColumn> CGUIControlSetupDialog::DescribeColumns() const
{
  std::vector<SColumn> columns;
  if (m_output)
    columns.push_back({"Enable", "Autom.", false, "automationEnabled", EControl::kCheckBox});
  columns.push_back({"Enable", "MIDI", false, "midiEnabled", EControl::kCheckBox});
  columns.push_back({"MIDI Control", "Type", false, "type", EControl::kDropDown, 100});
  // The label repeats the range that AddModelObjects gives the channel, so the two have to change
  // together.
  columns.push_back({"Channel", m_output ? "(1-16)" : "(0-16)", true, "channel", EControl::kEditBox, 30});
  columns.push_back({"MIDI", "Ctrl #", false, "number", EControl::kEditBox, 40});
  columns.push_back({nullptr, nullptr, false, "learn", EControl::kToggle, 60, "Learn"});
  columns.push_back({});
  columns.push_back({});
  columns.push_back({"Control", "Response", false, "curve", EControl::kDropDown, 72});
  // Text controls are light widgets and get their size in SetUpTextControl, not from a column
  // width.
  columns.push_back({"Control", "Min", false, "min", EControl::kTextControl});
  columns.push_back({"Control", "Max", false, "max", EControl::kTextControl});
  return columns;
}

// Runs from the base's CreateTextControl for "min" and "max", once the control is in the content
// root. The cast to a reference throws std::bad_cast for any other kind of widget.
void CGUIControlSetupDialog::SetUpTextControl(GUI::ILightWidget& widget, const SColumn&)
{
  auto& control = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl&>(widget);
  const char* unit = m_parameter.GetUnit();
  auto& toText = control.GetViewer().GetDataToText();
  // Without a unit the template also drops the space, so nothing trails the value.
  toText.SetContent(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}");
  toText.GetNumberConverter().SetValueSuffix(true);
  Graphics::CTextDrawer& drawer = control.GetTextGraphics().GetTextDrawer();
  // The width is fixed so that the column does not move as the value's text grows or shrinks.
  drawer.SetAutoSize(/*width=*/false, /*height=*/true);
  const C2DSize own = control.GetSize();
  // kMinMaxWidth is a lower bound: an own width of 50 becomes 70, while 90 stays 90.
  control.SetSize(C2DSize(std::max(kMinMaxWidth, own.width), kMinMaxHeight));
  control.SetPixelRange(kDragPixels);
  const std::unique_ptr<GUI::ICursor> cursor(GUI::CCursor::Create(GUI::CCursor::kSizeVertical));
  control.SetCursor(cursor.get());
}

} // namespace Korva::Audio::Plugin
