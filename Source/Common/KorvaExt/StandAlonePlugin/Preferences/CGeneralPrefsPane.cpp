/*
 * Builds a settings column for the audio engine and keeps it in step with it. Numbers and status
 * texts are bound to parameters that read and write the engine, while the driver, device, rate and
 * channel lists are filled by hand, with tables that map list rows back to engine values. A
 * selection goes to the engine first, and the dependent lists are then refilled from what the
 * engine reports. Rows are rebuilt at each opening, while the lists, buttons and parameters are
 * members that last as long as the pane. Refreshing flags keep programmatic selections from being
 * stored as the user's choices.
 */
#include "KorvaExt/StandAlonePlugin/Preferences/CGeneralPrefsPane.h"

#include <algorithm>
#include <cstdio>

#include "Korva/AppEngine/PluginEditor/ControlSetup/MIDISetupMenuCommands.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/Devices/IAudioSystem.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Roots/CWindowRoot.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPaneText.h"

namespace KorvaExt::StandAlonePlugin {
namespace IO = Korva::Audio::IO;
namespace GW = Korva::DataModel::GUIWidgets;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::DataModel::Objects::CEnumToText;
using Korva::DataModel::Objects::CParamInfo;
using Korva::DataModel::Objects::CParamValueToText;
using Korva::DataModel::Objects::EParamType;
using Korva::GUI::IWidget;
using Korva::GUI::Widgets::CDropDownList;

namespace {
constexpr int kMargin = 10;
// A shown row takes 22 + 3 = 25 pixels of the column, whatever the height of its controls, which
// LayOut centres in it.
constexpr int kRowHeight = 22;
constexpr int kRowSpacing = 3;
constexpr int kControlSpacing = 6;
constexpr int kGroupIndent = 20;
constexpr int kChannelListWidth = 180;

void Describe(CParamInfo& info, const char* name, EParamType type, double min, double max, double defaultValue,
              const char* format)
{
  info.SetName(name);
  info.SetType(type);
  info.SetMin(min);
  info.SetMax(max);
  info.SetDefault(defaultValue);
  // Without a format the parameter keeps the value text it has; the running state relies on this
  // and gets its own words afterwards.
  if (format != nullptr)
    info.SetValueToText(new CParamValueToText(format, false, "{value}"), true);
}

// "Main (2 in-2 out)", or "2 in-2 out" without a name.
std::string ConfigurationText(const Korva::Audio::DSP::IIOConfiguration& configuration)
{
  const char* name = configuration.GetName();
  const bool named = name != nullptr && name[0] != '\0';
  char counts[64];
  std::snprintf(counts, sizeof counts, "%d in-%d out", configuration.GetInputsInfo().GetCount(),
                configuration.GetOutputsInfo().GetCount());
  return named ? std::string(name) + " (" + counts + ")" : std::string(counts);
}

// IndexOf and EntryAt translate between engine values and list rows. Both use -1 for no match,
// which is also the table entry for "None" and "No Device", so an invalid row reads as no choice.
int IndexOf(const std::vector<int>& table, int entry)
{
  const auto found = std::find(table.begin(), table.end(), entry);
  return found != table.end() ? static_cast<int>(found - table.begin()) : -1;
}

int EntryAt(const std::vector<int>& table, int index)
{
  return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<size_t>(index)] : -1;
}

// The fallback is a printf format with one %d. Channels count from 0 and the text from 1, so
// channel 0 without a name and "Input %d" give "Input 1".
std::string ChannelText(const char* name, const char* fallback, int channel)
{
  if (name != nullptr && name[0] != '\0')
    return name;
  char text[32];
  std::snprintf(text, sizeof text, fallback, channel + 1);
  return text;
}
} // namespace

// A row of the column: its label (none for a row of buttons or texts) and
// its controls from left to right; a group's title row holds only the
// label, and the rows of its channels are indented.
struct CGeneralPrefsPane::SRow
{
  // Holds the label as it was when the row was made. GetEditBox searches by it, so it must not
  // follow a later change of the label's text.
  std::string name;
  // Label and controls are borrowed: they belong to m_built or are members of the pane, so
  // dropping a row destroys no widget.
  CPaneText* label = nullptr;
  std::vector<IWidget*> controls;
  int indent = 0;
  // The row's own wish only. LayOut combines it with the group's flag, so a channel row keeps its
  // state while its title is hidden.
  bool shown = true;
  // The rows of a group go with its title.
  SRow* group = nullptr;
};

// The latency parameter listens to the pane's own m_latencyEvent, which the handlers here notify
// after a change of driver or device and after a reopening. The other parameters with an event
// take it from the engine. Listeners added here stay for the pane's whole life, even with the
// window closed, and the destructor removes each of them; the selection events of the lists are
// connected separately, per opening.
CGeneralPrefsPane::CGeneralPrefsPane(CAudioMIDIEngine& engine, Korva::Audio::Plugin::IConstMIDICCMessage* learnSource)
    : m_engine(engine), m_configuration(&engine, &CAudioMIDIEngine::GetConfigIndex, &CAudioMIDIEngine::SetConfigIndex),
      m_bufferSize(&engine, &CAudioMIDIEngine::GetBufferSize, &CAudioMIDIEngine::SetBufferSize,
                   &engine.GetBufferSizeChangedEvent()),
      m_sampleRate(&engine, &CAudioMIDIEngine::GetSampleRate, &CAudioMIDIEngine::SetSampleRate,
                   &engine.GetSampleRateChangedEvent()),
      m_tempo(&engine, &CAudioMIDIEngine::GetTempo, &CAudioMIDIEngine::SetTempo, &engine.GetTempoChangedEvent()),
      m_timeSigTop(&engine, &CAudioMIDIEngine::GetTimeSigTop, &CAudioMIDIEngine::SetTimeSigTop,
                   &engine.GetTimeSigChangedEvent()),
      m_timeSigBottom(&engine, &CAudioMIDIEngine::GetTimeSigBottom, &CAudioMIDIEngine::SetTimeSigBottom,
                      &engine.GetTimeSigChangedEvent()),
      m_latency(&engine, &CAudioMIDIEngine::GetIOLatency, &m_latencyEvent),
      m_running(&engine, &CAudioMIDIEngine::IsRunning, &engine.GetStateChangedEvent()),
      m_learnSource(learnSource)
{
  DescribeValues();
  m_inputSetup.SetText("...");
  m_outputSetup.SetText("...");
  m_restart.SetText("Restart Audio Engine");
  m_tapTempo.SetText("Tap Tempo Setup...");

  m_configuration.GetValueChangedEvent().AddListener(&m_configurationCommand);
  engine.GetBufferSizeChangedEvent().AddListener(&m_latencyInputsCommand);
  engine.GetSampleRateChangedEvent().AddListener(&m_latencyInputsCommand);
  engine.GetStateChangedEvent().AddListener(&m_latencyInputsCommand);
  engine.GetDeviceSettingsChangedEvent().AddListener(&m_deviceSettingsListener);
  m_inputSetup.GetClickedEvent().AddListener(&m_inputSetupCommand);
  m_outputSetup.GetClickedEvent().AddListener(&m_outputSetupCommand);
  m_restart.GetClickedEvent().AddListener(&m_restartCommand);
  m_tapTempo.GetClickedEvent().AddListener(&m_tapTempoCommand);

  // One list and one command per channel of the process info, made once. A configuration with
  // fewer channels hides the surplus rows and leaves the lists alone, so the index bound into each
  // command stays valid.
  const auto& info = engine.GetProcessInfo();
  for (int channel = 0; channel < info.GetInputsInfo().GetCount(); ++channel)
  {
    m_inputMaps.push_back(std::make_unique<CDropDownList>());
    m_inputMapCommands.push_back(std::make_unique<CChannelCommand>(
      Korva::Core::TArgCommand<CGeneralPrefsPane, int>(this, &CGeneralPrefsPane::OnInputMapSelected), channel));
  }
  for (int channel = 0; channel < info.GetOutputsInfo().GetCount(); ++channel)
  {
    m_outputMaps.push_back(std::make_unique<CDropDownList>());
    m_outputMapCommands.push_back(std::make_unique<CChannelCommand>(
      Korva::Core::TArgCommand<CGeneralPrefsPane, int>(this, &CGeneralPrefsPane::OnOutputMapSelected), channel));
  }
}

CGeneralPrefsPane::~CGeneralPrefsPane()
{
  // The lists are disconnected before anything is taken down, so that no selection event reaches a
  // handler while the rows and tables go away.
  ConnectLists(false);
  ReleaseContent();
  m_configuration.GetValueChangedEvent().RemoveListener(&m_configurationCommand);
  m_engine.GetBufferSizeChangedEvent().RemoveListener(&m_latencyInputsCommand);
  m_engine.GetSampleRateChangedEvent().RemoveListener(&m_latencyInputsCommand);
  m_engine.GetStateChangedEvent().RemoveListener(&m_latencyInputsCommand);
  m_engine.GetDeviceSettingsChangedEvent().RemoveListener(&m_deviceSettingsListener);
  m_inputSetup.GetClickedEvent().RemoveListener(&m_inputSetupCommand);
  m_outputSetup.GetClickedEvent().RemoveListener(&m_outputSetupCommand);
  m_restart.GetClickedEvent().RemoveListener(&m_restartCommand);
  m_tapTempo.GetClickedEvent().RemoveListener(&m_tapTempoCommand);
  // A device notification may still have its command queued. Cancelling comes after the listener
  // is removed, so that no new one can be queued behind it, and before the members the command
  // uses are destroyed.
  m_mainThread.CancelPending();
  // The dialog command was given the proxy as its source, so it has to go before the proxy.
  m_tapTempoSetup.reset();
  m_learnProxy.reset();
}

void CGeneralPrefsPane::DescribeValues()
{
  const int configurations = m_engine.GetProcessInfo().GetIOConfigurations().GetCount();
  CParamInfo& configuration = m_configuration.GetWritableInfo();
  configuration.SetName("Configuration");
  configuration.SetType(Korva::DataModel::Objects::kInteger);
  // With no configurations the maximum would be -1, below the minimum, so the range is left unset.
  if (configurations > 0)
  {
    configuration.SetMin(0);
    configuration.SetMax(configurations - 1);
  }
  Describe(m_bufferSize.GetWritableInfo(), "Buffer Size", Korva::DataModel::Objects::kInteger, 0, 2048, 256, "%.0f");
  m_sampleRate.GetWritableInfo().SetName("Sample Rate");
  m_sampleRate.GetWritableInfo().SetType(Korva::DataModel::Objects::kReal);
  Describe(m_tempo.GetWritableInfo(), "Tempo", Korva::DataModel::Objects::kReal, 0, 400, 120, "%.1f");
  Describe(m_timeSigTop.GetWritableInfo(), "Time Signature Top", Korva::DataModel::Objects::kInteger, 1, 4096, 4, "%.0f");
  Describe(m_timeSigBottom.GetWritableInfo(), "Time Signature Bottom", Korva::DataModel::Objects::kInteger, 1, 4096, 4, "%.0f");
  Describe(m_latency.GetWritableInfo(), "Latency", Korva::DataModel::Objects::kReal, 0, 99999999, 0, nullptr);
  m_latency.GetWritableInfo().SetUnit("ms");
  Describe(m_running.GetWritableInfo(), "Running", Korva::DataModel::Objects::kBoolean, 0, 1, 0, nullptr);
  // The words are separated by semicolons and numbered from 0, so false picks "NOT Running" and
  // true "Running".
  m_running.GetWritableInfo().SetValueToText(new CEnumToText("NOT Running;Running", 0, false), true);
}

bool CGeneralPrefsPane::CreateNative(IWidget& parent)
{
  return CreateNativeView(parent) && CreateContent();
}

// The member lists outlive the window, so they are disconnected here and connected again by the
// next CreateContent. The row widgets are released before the base class finishes the detaching.
void CGeneralPrefsPane::OnNativeViewDetached()
{
  ConnectLists(false);
  ReleaseContent();
  CWidget::OnNativeViewDetached();
}

// Every opening reads the engine and the device lists anew.
bool CGeneralPrefsPane::CreateContent()
{
  ReleaseContent();
  if (!CreateRowWidgets())
    return false;
  RefreshDriverList();
  RefreshDeviceLists();
  RefreshSampleRate();
  UpdateChannelRows();
  RefreshChannelLists();
  // Connected only once everything is filled, so the selections made while filling don't come back
  // as user choices. LayOut follows because it reads the shown flags and the wanted setup buttons
  // that the refreshes have set.
  ConnectLists(true);
  LayOut();
  return true;
}

void CGeneralPrefsPane::ReleaseContent()
{
  // The pointers into rows and widgets are cleared first, then the rows, and m_built, which owns
  // the widgets, after them. ShowRow and the text getters test these pointers for null, so they
  // can still be called with the window closed.
  m_inputLabel = nullptr;
  m_configurationRow = m_outputRow = m_inputsGroup = m_outputsGroup = nullptr;
  m_runningText = m_latencyText = nullptr;
  m_inputRows.clear();
  m_outputRows.clear();
  m_rows.clear();
  m_built.clear();
  m_driverTable.clear();
  m_inputTable.clear();
  m_outputTable.clear();
}

// Adds a row below those already there. Rows are held by unique_ptr, so the returned reference and
// pointers such as m_outputRow and SRow::group stay valid while m_rows grows. A null label gives
// an empty name and no label widget, and the controls then start at the left margin.
CGeneralPrefsPane::SRow& CGeneralPrefsPane::AddRow(const char* label)
{
  auto row = std::make_unique<SRow>();
  row->name = label != nullptr ? label : "";
  if (label != nullptr)
  {
    row->label = &Own(std::make_unique<CPaneText>(label, kLabelWidth));
    row->label->CreateIn(*this);
  }
  m_rows.push_back(std::move(row));
  return *m_rows.back();
}

// Hands a widget made for this opening to m_built, which keeps it until ReleaseContent. Member
// widgets such as m_inputList must not go through here, as they have to survive the closing of the
// window.
template <class Widget>
Widget& CGeneralPrefsPane::Own(std::unique_ptr<Widget> widget)
{
  Widget& owned = *widget;
  m_built.push_back(std::move(widget));
  return owned;
}

// Adds a control at the right end of the row; call order is screen order. The size is set before
// the native creation, and a widget without IChildCreate is only sized and listed. The row takes
// no ownership.
void CGeneralPrefsPane::Place(SRow& row, IWidget& widget, int width)
{
  widget.SetSize(C2DSize(width, kRowHeight));
  if (auto* creatable = dynamic_cast<Korva::GUI::IChildCreate*>(&widget); creatable != nullptr)
    (void)creatable->CreateIn(*this);
  row.controls.push_back(&widget);
}

bool CGeneralPrefsPane::CreateRowWidgets()
{
  // The order of these calls is the order on screen, because LayOut walks m_rows from the first to
  // the last.
  AddConfigurationRow();
  AddDriverRow();
  AddDeviceRows();
  SRow& rate = AddRow("Sample Rate:");
  Place(rate, m_sampleRateList, 200);
  SRow& buffer = AddRow("Buffer Size:");
  auto& bufferBox = Own(std::make_unique<GW::CGUISysParamTextEditBox>(&m_bufferSize, &GetThreadInvoker()));
  Place(buffer, bufferBox, 100);
  Place(buffer, Own(std::make_unique<CPaneText>("samples")), 60);
  AddChannelGroup(true);
  AddChannelGroup(false);
  AddTransportRows();
  AddStatusRows();
  return GetNativeView() != nullptr;
}

void CGeneralPrefsPane::AddConfigurationRow()
{
  // With a single configuration there is nothing to choose. m_configurationRow then stays null and
  // GetConfigurationList returns null.
  const auto& configurations = m_engine.GetProcessInfo().GetIOConfigurations();
  if (configurations.GetCount() <= 1)
    return;
  std::string items;
  // Joins the names with semicolons, as CEnumToText expects: two configurations give, for example,
  // "Main (2 in-2 out);1 in-2 out". The position in the text is the configuration's index.
  for (int index = 0; index < configurations.GetCount(); ++index)
    items += (index > 0 ? ";" : "") + ConfigurationText(*configurations.GetAt(index));
  m_configuration.GetWritableInfo().SetValueToText(new CEnumToText(items.c_str(), 0, false), true);
  m_configurationRow = &AddRow("Configuration:");
  auto& list = Own(std::make_unique<GW::CGUISysParamDropDownList>(&m_configuration, true));
  Place(*m_configurationRow, list, 200);
  list.RefreshItems();
}

void CGeneralPrefsPane::AddDriverRow()
{
  // Without this row m_driverList is not created in this opening, which is why RefreshDriverList
  // tests for a native view before it fills the list.
  if (m_engine.GetAudioSystem().GetSubSystems().GetCount() <= 1)
    return;
  SRow& row = AddRow("Driver Type:");
  Place(row, m_driverList, 200);
}

void CGeneralPrefsPane::AddDeviceRows()
{
  SRow& input = AddRow("Audio Input:");
  // Kept because RefreshDeviceLists renames the label to "Audio Device:" when one device serves
  // both directions. The row's name stays "Audio Input:".
  m_inputLabel = input.label;
  Place(input, m_inputList, 200);
  Place(input, m_inputSetup, 40);
  m_outputRow = &AddRow("Audio Output:");
  Place(*m_outputRow, m_outputList, 200);
  Place(*m_outputRow, m_outputSetup, 40);
}

// The title row comes first and the channel rows point to it, so hiding the title hides them all.
// The row pointers are collected in channel order, and UpdateChannelRows relies on position n
// being channel n.
void CGeneralPrefsPane::AddChannelGroup(bool inputs)
{
  SRow& group = AddRow(inputs ? "Audio Inputs" : "Audio Outputs");
  (inputs ? m_inputsGroup : m_outputsGroup) = &group;
  auto& lists = inputs ? m_inputMaps : m_outputMaps;
  auto& rows = inputs ? m_inputRows : m_outputRows;
  for (size_t channel = 0; channel < lists.size(); ++channel)
  {
    char label[16];
    std::snprintf(label, sizeof label, "%02d.", static_cast<int>(channel) + 1);
    SRow& row = AddRow(label);
    row.indent = kGroupIndent;
    row.group = &group;
    Place(row, *lists[channel], kChannelListWidth);
    rows.push_back(&row);
  }
}

void CGeneralPrefsPane::AddTransportRows()
{
  SRow& tempo = AddRow("Tempo:");
  Place(tempo, Own(std::make_unique<GW::CGUISysParamTextEditBox>(&m_tempo, &GetThreadInvoker())), 100);
  Place(tempo, Own(std::make_unique<CPaneText>("bpm")), 40);
  SRow& signature = AddRow("Time Signature:");
  Place(signature, Own(std::make_unique<GW::CGUISysParamTextEditBox>(&m_timeSigTop, &GetThreadInvoker())), 50);
  Place(signature, Own(std::make_unique<CPaneText>("/")), 10);
  Place(signature, Own(std::make_unique<GW::CGUISysParamTextEditBox>(&m_timeSigBottom, &GetThreadInvoker())), 50);
  SRow& tap = AddRow(nullptr);
  Place(tap, m_tapTempo, 180);
}

void CGeneralPrefsPane::AddStatusRows()
{
  // Makes a row with a text that follows a parameter; the braces in the content are filled from
  // the parameter's value. The returned pointer is only borrowed and holds until ReleaseContent
  // destroys the adapter around it.
  const auto addText = [this](Korva::DataModel::IConstCaptureParam& param, const char* content) {
    auto* text = new GW::CGUIParamTextWidget(&param, &GetThreadInvoker(), true, false);
    text->GetViewer().GetDataToText().SetContent(content);
    Korva::Graphics::CTextFormat format = text->GetTextDrawer().GetTextFormat();
    format.horizontalAlignment = Korva::Graphics::CTextFormat::kAlignTopOrLeft;
    text->GetTextDrawer().SetTextFormat(format);
    text->SetSize(C2DSize(320, 20));
    SRow& row = AddRow(nullptr);
    auto& host = Own(std::make_unique<Korva::GUI::CLightWidgetAdapter>(text, true));
    host.SetMouseSensitive(false);
    host.SetSize(C2DSize(320, 20));
    (void)host.CreateIn(*this);
    // Added directly instead of through Place, which would set the height to kRowHeight instead of
    // the 20 pixels of the text inside.
    row.controls.push_back(&host);
    return text;
  };
  m_runningText = addText(m_running, "Audio Engine Is {text_value}");
  m_latencyText = addText(m_latency, "Estimated I/O Latency: {value} {unit}");
  SRow& restart = AddRow(nullptr);
  Place(restart, m_restart, 180);
}

// One column of the shown rows, from the top left; the pane keeps the size
// its tab gives it.
void CGeneralPrefsPane::LayOut()
{
  int y = kMargin;
  int width = 0;
  for (const auto& row : m_rows)
  {
    // A row shows only if its own flag and its group's flag are set. Hidden rows still pass
    // through the loop, because their widgets have to be told to hide.
    const bool shown = row->shown && (row->group == nullptr || row->group->shown);
    int x = kMargin + row->indent;
    if (row->label != nullptr)
    {
      row->label->Show(shown);
      row->label->SetPosition(C2DPoint(x, y + (kRowHeight - row->label->GetSize().height) / 2));
      // Labels with controls take the fixed kLabelWidth so that the controls line up in a column;
      // an indented row shifts its controls by the indent too. A title row counts its label's real
      // width.
      x += row->controls.empty() ? row->label->GetSize().width : kLabelWidth;
    }
    for (IWidget* control : row->controls)
    {
      control->Show(shown && IsWanted(control));
      control->SetPosition(C2DPoint(x, y + (kRowHeight - control->GetSize().height) / 2));
      x += control->GetSize().width + kControlSpacing;
    }
    // Hidden rows add neither width nor height, so the rows below close the gap.
    if (!shown)
      continue;
    width = std::max(width, x);
    y += kRowHeight + kRowSpacing;
  }
  // The last row's spacing is taken off again. Two shown rows bring y from 10 to 60, and the
  // height is 60 + 10 - 3 = 67.
  m_columnSize = C2DSize(width + kMargin, y + kMargin - kRowSpacing);
}

// Tells LayOut which controls of a shown row stay hidden. LayOut calls Show for every control, so
// without this test it would bring back the setup button of a device that has no settings dialog.
bool CGeneralPrefsPane::IsWanted(const IWidget* control) const
{
  if (control == &m_inputSetup)
    return m_inputSetupWanted;
  if (control == &m_outputSetup)
    return m_outputSetupWanted;
  return true;
}

// Only records the wish; the widgets change at the next LayOut. Null is accepted because the rows
// don't exist while the window is closed, and a configuration change can arrive then.
void CGeneralPrefsPane::ShowRow(SRow* row, bool shown)
{
  if (row != nullptr)
    row->shown = shown;
}

// Null for an index outside the list, such as the -1 that the "None" row stands for, so callers
// have to test the result.
IO::IAudioSubSystem* CGeneralPrefsPane::GetSubSystem() const
{
  auto& subSystems = m_engine.GetAudioSystem().GetSubSystems();
  const int index = m_engine.GetSubSystemIndex();
  return index >= 0 && index < subSystems.GetCount() ? subSystems.GetAt(index) : nullptr;
}

IO::IAudioDevice* CGeneralPrefsPane::GetDevice(int index) const
{
  IO::IAudioSubSystem* subSystem = GetSubSystem();
  if (subSystem == nullptr || index < 0 || index >= subSystem->GetDevices().GetCount())
    return nullptr;
  return subSystem->GetDevices().GetAt(index);
}

// False means that the input device also serves the outputs; the output list then has no entries
// and its row is hidden.
bool CGeneralPrefsPane::IsSeparate() const
{
  IO::IAudioSubSystem* subSystem = GetSubSystem();
  return subSystem != nullptr && subSystem->SupportsSeparateDevices();
}

void CGeneralPrefsPane::RefreshDriverList()
{
  m_driverList.RemoveAllItems();
  m_driverTable.clear();
  if (m_driverList.GetNativeView() == nullptr)
    return;
  m_driverList.AddItem("None");
  m_driverTable.push_back(-1);
  auto& subSystems = m_engine.GetAudioSystem().GetSubSystems();
  for (int index = 0; index < subSystems.GetCount(); ++index)
  {
    IO::IAudioSubSystem* subSystem = subSystems.GetAt(index);
    // Driver types without devices are left out, so list rows and engine indices drift apart. If
    // only types 0 and 2 have devices, the table is {-1, 0, 2} and row 2 stands for type 2.
    if (subSystem == nullptr || subSystem->GetDevices().GetCount() == 0)
      continue;
    m_driverList.AddItem(subSystem->GetName());
    m_driverTable.push_back(index);
  }
  // A current driver that isn't listed gives -1, which the maximum turns into row 0, "None".
  m_driverList.SelectItem(std::max(0, IndexOf(m_driverTable, m_engine.GetSubSystemIndex())));
}

void CGeneralPrefsPane::RefreshDeviceLists()
{
  // OnDeviceSelected reads both lists at once. Until both are filled and selected it has to ignore
  // their events, or it would send a half-finished pair of devices to the engine.
  m_refreshingDevices = true;
  m_inputTable.clear();
  m_outputTable.clear();
  IO::IAudioSubSystem* subSystem = GetSubSystem();
  const bool separate = IsSeparate();
  m_inputList.RemoveAllItems();
  m_outputList.RemoveAllItems();
  if (subSystem != nullptr)
  {
    auto& devices = subSystem->GetDevices();
    if (m_inputList.GetNativeView() != nullptr)
    {
      m_inputList.AddItem("No Device");
      m_inputTable.push_back(-1);
      for (int index = 0; index < devices.GetCount(); ++index)
        if (!separate || devices.GetAt(index)->GetInputsCount() > 0)
        {
          m_inputList.AddItem(devices.GetAt(index)->GetName());
          m_inputTable.push_back(index);
        }
    }
    // Without separate devices the output table stays empty, and EntryAt then reports -1 for
    // whatever the list has selected.
    if (separate && m_outputList.GetNativeView() != nullptr)
    {
      m_outputList.AddItem("No Device");
      m_outputTable.push_back(-1);
      for (int index = 0; index < devices.GetCount(); ++index)
        if (devices.GetAt(index)->GetOutputsCount() > 0)
        {
          m_outputList.AddItem(devices.GetAt(index)->GetName());
          m_outputTable.push_back(index);
        }
    }
    ShowRow(m_outputRow, separate);
    if (m_inputLabel != nullptr)
      m_inputLabel->SetText(separate ? "Audio Input:" : "Audio Device:");
  }
  m_inputList.SelectItem(std::max(0, IndexOf(m_inputTable, m_engine.GetInputDeviceIndex())));
  m_outputList.SelectItem(std::max(0, IndexOf(m_outputTable, m_engine.GetOutputDeviceIndex())));
  UpdateDeviceSetupButtons();
  m_refreshingDevices = false;
}

void CGeneralPrefsPane::UpdateDeviceSetupButtons()
{
  const IO::IAudioDevice* input = GetDevice(m_engine.GetInputDeviceIndex());
  const IO::IAudioDevice* output = GetDevice(m_engine.GetOutputDeviceIndex());
  m_inputSetupWanted = input != nullptr && input->HasSettingsDialog();
  m_outputSetupWanted = output != nullptr && output->HasSettingsDialog();
  // Shown at once, because OnDeviceSelected doesn't lay the column out again; the flags keep the
  // state for the next LayOut.
  m_inputSetup.Show(m_inputSetupWanted);
  m_outputSetup.Show(m_outputSetupWanted && m_outputRow != nullptr && m_outputRow->shown);
}

void CGeneralPrefsPane::UpdateChannelRows()
{
  const auto& info = m_engine.GetProcessInfo();
  const auto& configurations = info.GetIOConfigurations();
  const int index = m_engine.GetConfigIndex();
  // An index without a configuration falls back to the process info's own channel counts.
  const Korva::Audio::DSP::IIOConfiguration& configuration =
    index >= 0 && index < configurations.GetCount() ? *configurations.GetAt(index) : info;
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  ShowRow(m_inputsGroup, inputs != 0);
  ShowRow(m_outputsGroup, outputs != 0);
  // With one input in the configuration and two rows, row 0 is marked shown and row 1 hidden; the
  // title goes only when there are no inputs at all.
  for (size_t channel = 0; channel < m_inputRows.size(); ++channel)
    ShowRow(m_inputRows[channel], static_cast<int>(channel) < inputs);
  for (size_t channel = 0; channel < m_outputRows.size(); ++channel)
    ShowRow(m_outputRows[channel], static_cast<int>(channel) < outputs);
}

// Expects an emptied list. Row 0 is "None" and channel n is row n + 1, so a map of -1 selects row
// 0.
void CGeneralPrefsPane::FillMapList(CDropDownList& list, const IO::IAudioDevice& device, bool inputs, int selected)
{
  list.AddItem("None");
  const int count = inputs ? device.GetInputsCount() : device.GetOutputsCount();
  for (int channel = 0; channel < count; ++channel)
  {
    const char* name = inputs ? device.GetInputName(channel) : device.GetOutputName(channel);
    list.AddItem(ChannelText(name, inputs ? "Input %d" : "Output %d", channel).c_str());
  }
  // With two channels the list has three rows: channel 1 selects row 2, while channel 5 would need
  // row 6 and shows "None". The engine's map is not changed by this, since the caller's flag makes
  // the handlers ignore the selection.
  list.SelectItem(selected + 1 >= 0 && selected + 1 < list.GetItemCount() ? selected + 1 : 0);
}

void CGeneralPrefsPane::RefreshChannelLists()
{
  m_refreshingChannels = true;
  for (auto& list : m_inputMaps)
    list->RemoveAllItems();
  for (auto& list : m_outputMaps)
    list->RemoveAllItems();
  const IO::IAudioDevice* input = GetDevice(m_engine.GetInputDeviceIndex());
  // One device for both directions is stored as the input device, so the output channels are read
  // from it too.
  const IO::IAudioDevice* output = IsSeparate() ? GetDevice(m_engine.GetOutputDeviceIndex()) : input;
  for (size_t channel = 0; input != nullptr && channel < m_inputMaps.size(); ++channel)
    FillMapList(*m_inputMaps[channel], *input, true, m_engine.GetInputMap(static_cast<int>(channel)));
  for (size_t channel = 0; output != nullptr && channel < m_outputMaps.size(); ++channel)
    FillMapList(*m_outputMaps[channel], *output, false, m_engine.GetOutputMap(static_cast<int>(channel)));
  m_refreshingChannels = false;
}

void CGeneralPrefsPane::RefreshSampleRate()
{
  IO::IAudioSubSystem* subSystem = GetSubSystem();
  IO::IAudioDevice* input = GetDevice(m_engine.GetInputDeviceIndex());
  IO::IAudioDevice* output = IsSeparate() ? GetDevice(m_engine.GetOutputDeviceIndex()) : input;
  // Without a chosen device every rate in kSampleRates is offered. The flag also covers the null
  // subsystem, which the lambda may only use when a device exists.
  const bool anyDevice = subSystem != nullptr && (input != nullptr || output != nullptr);
  const auto offered = [&](double rate) {
    return !anyDevice || subSystem->IsSampleRateSupported(input, output, rate);
  };
  m_rateTable.clear();
  for (double rate : kSampleRates)
    if (offered(rate))
      m_rateTable.push_back(rate);
  IO::IAudioDevice* device = output != nullptr ? output : input;
  const double own = anyDevice && device != nullptr ? device->GetDefaultSampleRate() : 0.0;
  // The device's default rate is added if the fixed table lacks it and the device accepts it. In a
  // table of 44100, 48000 and 96000, a default of 50000 goes before 96000, so ascending order is
  // kept.
  if (own > 0.0 && std::find(m_rateTable.begin(), m_rateTable.end(), own) == m_rateTable.end() && offered(own))
    m_rateTable.insert(std::upper_bound(m_rateTable.begin(), m_rateTable.end(), own), own);
  m_refreshingRates = true;
  m_sampleRateList.RemoveAllItems();
  for (double rate : m_rateTable)
  {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f Hz", rate);
    m_sampleRateList.AddItem(text);
  }
  const auto current = std::find(m_rateTable.begin(), m_rateTable.end(), m_engine.GetSampleRate());
  // An engine rate that isn't in the table selects nothing, so that the list doesn't claim another
  // rate.
  m_sampleRateList.SelectItem(current != m_rateTable.end() ? static_cast<int>(current - m_rateTable.begin()) : -1);
  m_refreshingRates = false;
}

// Connects or disconnects the selection events of all lists. The call with false comes at
// detaching and again in the destructor, so it must be harmless for listeners that are already
// gone. Input and output list share one command, since OnDeviceSelected handles both.
void CGeneralPrefsPane::ConnectLists(bool connect)
{
  const auto apply = [connect](Korva::Core::IEventProvider& event, Korva::Core::ICommand& command) {
    if (connect)
      event.AddListener(&command);
    else
      event.RemoveListener(&command);
  };
  apply(m_driverList.GetSelectionChangedEvent(), m_driverCommand);
  apply(m_inputList.GetSelectionChangedEvent(), m_deviceCommand);
  apply(m_outputList.GetSelectionChangedEvent(), m_deviceCommand);
  apply(m_sampleRateList.GetSelectionChangedEvent(), m_sampleRateCommand);
  for (size_t channel = 0; channel < m_inputMaps.size(); ++channel)
    apply(m_inputMaps[channel]->GetSelectionChangedEvent(), *m_inputMapCommands[channel]);
  for (size_t channel = 0; channel < m_outputMaps.size(); ++channel)
    apply(m_outputMaps[channel]->GetSelectionChangedEvent(), *m_outputMapCommands[channel]);
}

// The engine is set first, because the refreshes read the subsystem and devices back from it. The
// new driver type may or may not have separate devices, which shows or hides the output row, hence
// the LayOut.
void CGeneralPrefsPane::OnDriverTypeSelected()
{
  m_engine.SetSubSystemIndex(EntryAt(m_driverTable, m_driverList.GetSelectedIndex()));
  RefreshDeviceLists();
  RefreshSampleRate();
  RefreshChannelLists();
  LayOut();
  m_latencyEvent.Notify();
}

void CGeneralPrefsPane::OnDeviceSelected()
{
  if (m_refreshingDevices)
    return;
  m_engine.SetInputDeviceIndex(EntryAt(m_inputTable, m_inputList.GetSelectedIndex()));
  // For a driver without separate devices this passes -1, as the output table is empty.
  m_engine.SetOutputDeviceIndex(EntryAt(m_outputTable, m_outputList.GetSelectedIndex()));
  RefreshSampleRate();
  RefreshChannelLists();
  UpdateDeviceSetupButtons();
  m_latencyEvent.Notify();
}

void CGeneralPrefsPane::OnConfigurationChanged()
{
  UpdateChannelRows();
  RefreshChannelLists();
  // The configuration can change with the window closed. There is nothing to lay out then, and the
  // next CreateContent works the rows out again.
  if (GetNativeView() != nullptr)
    LayOut();
}

void CGeneralPrefsPane::OnSampleRateSelected()
{
  const int index = m_sampleRateList.GetSelectedIndex();
  // The rate is set through the parameter, not the engine directly. The range test drops the -1 of
  // an empty selection.
  if (!m_refreshingRates && index >= 0 && index < static_cast<int>(m_rateTable.size()))
    m_sampleRate.SetValue(m_rateTable[static_cast<size_t>(index)]);
}

void CGeneralPrefsPane::OnInputMapSelected(int channel)
{
  if (!m_refreshingChannels)
    m_engine.SetInputMap(channel, m_inputMaps[static_cast<size_t>(channel)]->GetSelectedIndex() - 1);
}

void CGeneralPrefsPane::OnOutputMapSelected(int channel)
{
  if (!m_refreshingChannels)
    m_engine.SetOutputMap(channel, m_outputMaps[static_cast<size_t>(channel)]->GetSelectedIndex() - 1);
}

void CGeneralPrefsPane::OnInputDeviceSetup()
{
  if (IO::IAudioDevice* device = GetDevice(m_engine.GetInputDeviceIndex()); device != nullptr)
    device->ShowSettingsDialog(Korva::GUI::CWindowRoot::FromNativeWindow(GetParentWindow()));
}

void CGeneralPrefsPane::OnOutputDeviceSetup()
{
  if (IO::IAudioDevice* device = GetDevice(m_engine.GetOutputDeviceIndex()); device != nullptr)
    device->ShowSettingsDialog(Korva::GUI::CWindowRoot::FromNativeWindow(GetParentWindow()));
}

// The restart also looks for driver types that came since (a JACK server
// started after the program); the lists then show them.
void CGeneralPrefsPane::OnRestartEngine()
{
  m_engine.StopProcessing();
  // A rescan can change the driver types and their devices, so the lists are rebuilt only if it
  // reports success and the window is open; the engine is reopened in either case.
  const bool rescanned = m_engine.RescanAudioDevices();
  ReopenEngine();
  if (rescanned && GetNativeView() != nullptr)
  {
    RefreshDriverList();
    RefreshDeviceLists();
    RefreshSampleRate();
    RefreshChannelLists();
    LayOut();
  }
}

void CGeneralPrefsPane::ReopenEngine()
{
  // Needed for the path from OnDeviceSettingsChanged, where the engine may be running; after
  // OnRestartEngine it repeats a stop already made.
  m_engine.StopProcessing();
  m_engine.OpenDevices(false);
  m_engine.StartProcessing();
  m_latencyEvent.Notify();
}

Korva::Audio::Plugin::CGUIActionTriggerSetupDialog* CGeneralPrefsPane::GetTapTempoDialog() const
{
  return m_tapTempoSetup != nullptr ? m_tapTempoSetup->GetDialog() : nullptr;
}

// The first opening makes the learn source's copy and the dialog; each one
// after brings the same dialog back (in a new window when the last one
// closed, or went with the preferences window).
void CGeneralPrefsPane::OnTapTempoSetup()
{
  if (m_tapTempoSetup == nullptr)
  {
    if (m_learnSource != nullptr)
      m_learnProxy = std::make_unique<Korva::Audio::Plugin::CConstMIDICCMessageTimerProxy>(*m_learnSource, GetTimerProvider());
    // Without a learn source the dialog gets m_silentSource, so it can be opened all the same. The
    // cast gives both branches one type.
    Korva::Audio::Plugin::IConstMIDICCMessage& source =
      m_learnProxy != nullptr ? static_cast<Korva::Audio::Plugin::IConstMIDICCMessage&>(*m_learnProxy) : m_silentSource;
    m_tapTempoSetup = std::make_unique<Korva::Audio::Plugin::CMIDITriggerSetupDialogCommand>(
      *this, m_engine.GetTapTempoSetting(), source, "Tap Tempo", m_capture, nullptr);
  }
  m_tapTempoSetup->Execute();
}

// Only queues the work for the main thread, so the device isn't closed and reopened from inside
// its own notification.
void CGeneralPrefsPane::OnDeviceSettingsNotified()
{
  (void)m_mainThread.InvokeAsync(&m_deviceSettingsCommand, false);
}

// A device changed its own settings (its dialog): the engine reopens it;
// with the window open the lists take the device's new channels.
void CGeneralPrefsPane::OnDeviceSettingsChanged()
{
  ReopenEngine();
  if (GetNativeView() != nullptr)
    OnDeviceSelected();
}

// The index counts the text boxes of a row and skips other controls: in "Time Signature:" index 1
// is the box after the "/" text. A row that doesn't exist or has too few boxes gives null.
IWidget* CGeneralPrefsPane::GetEditBox(const char* rowLabel, int index) const
{
  for (const auto& row : m_rows)
    if (row->name == rowLabel)
    {
      int found = 0;
      for (IWidget* control : row->controls)
        if (dynamic_cast<GW::CGUISysParamTextEditBox*>(control) != nullptr && found++ == index)
          return control;
    }
  return nullptr;
}

// Returns the labels as displayed, so the device row may read "Audio Device:" here although
// GetEditBox knows it as "Audio Input:". Rows without a label are left out.
std::vector<std::string> CGeneralPrefsPane::GetShownRows() const
{
  std::vector<std::string> shown;
  for (const auto& row : m_rows)
    if (row->label != nullptr && row->label->IsVisible())
      shown.push_back(row->label->GetText());
  return shown;
}

Korva::GUI::Widgets::CDropDownListWidgetBase* CGeneralPrefsPane::GetConfigurationList() const
{
  if (m_configurationRow == nullptr || m_configurationRow->controls.empty())
    return nullptr;
  return dynamic_cast<Korva::GUI::Widgets::CDropDownListWidgetBase*>(m_configurationRow->controls.front());
}

// Empty while the window is closed, because ReleaseContent clears the text pointers; the same
// holds for GetLatencyText.
std::string CGeneralPrefsPane::GetRunningText() const
{
  return m_runningText != nullptr ? m_runningText->GetViewer().GetValue() : std::string();
}

std::string CGeneralPrefsPane::GetLatencyText() const
{
  return m_latencyText != nullptr ? m_latencyText->GetViewer().GetValue() : std::string();
}
} // namespace KorvaExt::StandAlonePlugin
