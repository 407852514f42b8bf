/*
 * Describes the trigger dialog of one action as model parameters and a list of columns. The
 * constructor puts views of the setting and of the learn switch into the model under string ids,
 * and DescribeColumns names the same ids. The base class finds the parameters by these ids when it
 * builds the controls, so an id changed in one place must be changed in the other. The setting and
 * the learn source are used by reference and have to outlive the dialog.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/SetupValueViews.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

namespace Korva::Audio::Plugin {
namespace Objects = DataModel::Objects;

namespace {
using Switch = TLearnSwitch<CMIDITriggerLearner, IMIDIActionTriggerSetting>;
constexpr int kColumnSpacing = 10;
constexpr int kLastChannel = 16;
constexpr int kLargestNumber = 127;

// Hands back the view it was given, so that a view can be created, described and added to the
// model in one expression.
template <class View>
View* Described(View* view, const char* name, Objects::EParamType type, double min, double max, double defaultValue)
{
  DescribeSetupValue(view->GetWritableInfo(), name, type, min, max, defaultValue);
  return view;
}
} // namespace

// The model is filled before any window exists, because the build of the content looks the
// parameters up by id. A null title is kept as an empty string.
CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting,
                                                           IConstMIDICCMessage& learnSource, const char* title,
                                                           Core::ICapture& editCapture)
    : CMIDISetupDialogBase(setting.GetChangedEvent(), editCapture, kColumnSpacing), m_setting(setting),
      m_title(title != nullptr ? title : ""), m_learn(learnSource, setting)
{
  AddModelObjects();
  GetModel().SetActive(true);
}

// The clean-up runs here and not in the base destructor, because DestroyContent calls the virtual
// StopLearning, which needs m_learn and this class's override.
CGUIActionTriggerSetupDialog::~CGUIActionTriggerSetupDialog()
{
  GetModel().DisconnectAll();
  if (HasNativeWindow())
    Close();
  DestroyContent();
}

void CGUIActionTriggerSetupDialog::AddModelObjects()
{
  using Objects::kBoolean;
  using Objects::kInteger;
  using Setting = IMIDIActionTriggerSetting;
  // The views of the setting share this one event, while the learn switch below reports through
  // its own.
  Core::IEventProvider* relay = &GetRecordEvent();
  Setting* record = &m_setting;
  AppEngine::CSkinModel& model = GetModel();
  model.AddParam("midiEnabled",
                 Described(new CTriggerFlagView(record, &Setting::IsMIDIEnabled, &Setting::SetMIDIEnabled, relay),
                           "MIDI Enabled", kBoolean, 0, 1, 0),
                 nullptr, 1);
  auto* type = Described(new CTriggerKindView(record, &Setting::GetType, &Setting::SetType, relay), "Type", kInteger,
                         0, Setting::kNoteOn, 0);
  // The names stand in the order of the type's values from 0, so 0 reads "CC". A new type needs
  // its name at the matching place.
  type->GetWritableInfo().SetValueToText(new Objects::CEnumToText("CC;Note On", 0, false), true);
  model.AddParam("type", type, nullptr, 1);
  model.AddParam("channel",
                 Described(new CTriggerNumberView(record, &Setting::GetChannel, &Setting::SetChannel, relay),
                           "Channel", kInteger, 0, kLastChannel, 0),
                 nullptr, 1);
  model.AddParam("number",
                 Described(new CTriggerNumberView(record, &Setting::GetNumber, &Setting::SetNumber, relay), "Number",
                           kInteger, 0, kLargestNumber, kDefaultNumber),
                 nullptr, 1);
  model.AddParam("learn",
                 Described(new TEnableView<Switch>(&m_learn, &Switch::IsEnabled,
                                           &Switch::SetEnabled, &m_learn.GetEnabledChangedEvent()),
                           "Learn", kBoolean, 0, 1, 0),
                 nullptr, 1);
}

std::string CGUIActionTriggerSetupDialog::MakeTitle() const
{
  // The quotes belong to the title: the action Tap Tempo gives "Tap Tempo" - MIDI Control
  // Settings.
  return "\"" + m_title + "\"" + kTitleSuffix;
}

std::vector<CMIDISetupDialogBase::SColumn> CGUIActionTriggerSetupDialog::DescribeColumns() const
{
  return {
    {"Enable", "MIDI", false, "midiEnabled", EControl::kCheckBox},
    {"MIDI Control", "Type", false, "type", EControl::kDropDown, 80},
    {"Channel", "(0-16)", true, "channel", EControl::kEditBox, 30},
    {"MIDI", "Ctrl #", false, "number", EControl::kEditBox, 30},
    {nullptr, nullptr, false, "learn", EControl::kToggle, 60, "Learn"},
    {},
    {},
  };
}

} // namespace Korva::Audio::Plugin
