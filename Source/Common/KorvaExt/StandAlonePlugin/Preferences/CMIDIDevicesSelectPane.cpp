/*
 * Builds a scrolling page where a mode list and one check box per MIDI device edit the engine's
 * choice of inputs or outputs, the direction being fixed at construction. CreateContent reads the
 * mode, the device list and the flags from the engine when the native view is made, and
 * ReleaseContent drops the widgets when it goes. A list selection goes through OnModeSelected and
 * a click through OnDeviceToggled, both writing straight to the engine. The row number, the check
 * box index and the engine's device index are the same number, so the parallel vectors must stay
 * in step.
 */
#include "KorvaExt/StandAlonePlugin/Preferences/CMIDIDevicesSelectPane.h"

#include <algorithm>

#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDISystem.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPaneText.h"

namespace KorvaExt::StandAlonePlugin {
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::DataModel::GUIWidgets::CGUISysParamCheckBox;

namespace {
constexpr int kMargin = 10;
constexpr int kSpacing = 10;
constexpr int kRowHeight = 22;
constexpr int kRowSpacing = 4;
constexpr int kModeListWidth = 100;
constexpr int kCheckBoxSize = 18;
constexpr int kNameWidth = 360;
} // namespace

CMIDIDevicesSelectPane::CMIDIDevicesSelectPane(CAudioMIDIEngine& engine, bool outputs)
    : m_engine(engine), m_outputs(outputs)
{
  SetVerticalScrollBar(true);
  // One scroll line is one device row: 22 + 4 = 26.
  SetVerticalLineScroll(kRowHeight + kRowSpacing);
}

CMIDIDevicesSelectPane::~CMIDIDevicesSelectPane()
{
  ReleaseContent();
}

std::string CMIDIDevicesSelectPane::GetCaption() const
{
  return m_caption != nullptr ? m_caption->GetText() : std::string();
}

// device must be from 0 to GetDeviceRowCount() - 1 while the view exists, since the index is not
// checked.
std::string CMIDIDevicesSelectPane::GetDeviceName(int device) const
{
  return m_names[static_cast<size_t>(device)]->GetText();
}

bool CMIDIDevicesSelectPane::CreateNative(Korva::GUI::IWidget& parent)
{
  return CScrollablePane::CreateNative(parent) && CreateContent();
}

void CMIDIDevicesSelectPane::OnNativeViewDetached()
{
  ReleaseContent();
  CScrollablePane::OnNativeViewDetached();
}

// The content fills at least the visible height, whatever the tab gives.
void CMIDIDevicesSelectPane::OnNativeResize()
{
  CScrollablePane::OnNativeResize();
  if (m_content != nullptr)
    LayOut();
}

// Each opening starts from an empty content and the engine's state now.
bool CMIDIDevicesSelectPane::CreateContent()
{
  ReleaseContent();
  m_content = std::make_unique<Korva::GUI::Dialogs::CDialogBackground>();
  m_content->SetSize(GetSize());
  if (!m_content->CreateIn(*this))
    return false;
  m_caption = std::make_unique<CPaneText>(m_outputs ? "Active MIDI output devices:" : "Active MIDI input devices:");
  (void)m_caption->CreateIn(*m_content);
  m_modeList.SetSize(C2DSize(kModeListWidth, kRowHeight));
  (void)m_modeList.CreateIn(*m_content);
  for (const char* item : {"None", "All", "Selection..."})
    m_modeList.AddItem(item);
  // The three items stand in the order of kNoDevices, kAllDevices and kSelectedDevices (0, 1, 2),
  // so the engine's mode serves directly as the item index. The listener is added only after this,
  // which keeps the initial selection from being written back through OnModeSelected.
  m_modeList.SelectItem(GetMode());
  m_modeList.GetSelectionChangedEvent().AddListener(&m_modeCommand);

  auto& system = m_engine.GetMIDISystem();
  auto& devices = m_outputs ? system.GetOutputDevices() : system.GetInputDevices();
  for (int index = 0; index < devices.GetCount(); ++index)
  {
    auto box = std::make_unique<CGUISysParamCheckBox>(nullptr, false);
    box->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    (void)box->CreateIn(*m_content);
    box->SetChecked(IsActive(index));
    // The command carries its row's index to OnDeviceToggled. The event is given a raw pointer,
    // which stays valid when the vector grows because the vector holds unique_ptrs, not the
    // commands themselves.
    m_checkBoxCommands.push_back(std::make_unique<CDeviceCommand>(
      Korva::Core::TArgCommand<CMIDIDevicesSelectPane, int>(this, &CMIDIDevicesSelectPane::OnDeviceToggled), index));
    box->GetClickedEvent().AddListener(m_checkBoxCommands.back().get());
    m_checkBoxes.push_back(std::move(box));
    const auto* device = devices.GetAt(index);
    // A null device still gets a row, with an empty name, so that the rows after it keep their
    // device index.
    m_names.push_back(std::make_unique<CPaneText>(device != nullptr ? device->GetName() : "", kNameWidth));
    (void)m_names.back()->CreateIn(*m_content);
  }
  m_deviceColumnShown = m_modeList.GetSelectedIndex() == kSelectedDevices;
  LayOut();
  SetContent(m_content.get(), false);
  return true;
}

// Does nothing without content, so the destructor, a detached view and CreateContent can call it
// in any order.
void CMIDIDevicesSelectPane::ReleaseContent()
{
  if (m_content == nullptr)
    return;
  // The scroll pane lets go of the content before it is destroyed, and the listeners come off
  // before their commands go. The content is reset last, as the caption, boxes and names were
  // created inside it.
  SetContent(nullptr, false);
  m_modeList.GetSelectionChangedEvent().RemoveListener(&m_modeCommand);
  for (size_t index = 0; index < m_checkBoxes.size(); ++index)
    m_checkBoxes[index]->GetClickedEvent().RemoveListener(m_checkBoxCommands[index].get());
  m_checkBoxes.clear();
  m_checkBoxCommands.clear();
  m_names.clear();
  m_caption.reset();
  m_content.reset();
}

// The caption row, then one row per device while "Selection..." is chosen;
// the content is at least the page's height (less one, so that no bar shows
// for a content that fits).
void CMIDIDevicesSelectPane::LayOut()
{
  int y = kMargin;
  const C2DSize caption = m_caption->GetSize();
  m_caption->SetPosition(C2DPoint(kMargin, y + (kRowHeight - caption.height) / 2));
  m_modeList.SetPosition(C2DPoint(kMargin + caption.width + kSpacing, y));
  int width = kMargin + caption.width + kSpacing + kModeListWidth + kMargin;
  y += kRowHeight + kSpacing;
  // Hidden rows are positioned too but do not advance y, so they take no height. When shown, three
  // devices start at 10 + 22 + 10 = 42 and end at 42 + 3 * 26 = 120; with the lower margin the
  // content needs 130.
  for (size_t index = 0; index < m_checkBoxes.size(); ++index)
  {
    m_checkBoxes[index]->Show(m_deviceColumnShown);
    m_names[index]->Show(m_deviceColumnShown);
    m_checkBoxes[index]->SetPosition(C2DPoint(kMargin, y + (kRowHeight - kCheckBoxSize) / 2));
    m_names[index]->SetPosition(
      C2DPoint(kMargin + kCheckBoxSize + kSpacing, y + (kRowHeight - m_names[index]->GetSize().height) / 2));
    if (m_deviceColumnShown)
    {
      width = std::max(width, kMargin + kCheckBoxSize + kSpacing + kNameWidth + kMargin);
      y += kRowHeight + kRowSpacing;
    }
  }
  const C2DSize visible = GetSize();
  m_content->SetSize(C2DSize(std::max(width, visible.width),
                             std::max(y + kMargin, visible.height - 1)));
}

int CMIDIDevicesSelectPane::GetMode() const
{
  return m_outputs ? m_engine.GetMIDIOutputsMode() : m_engine.GetMIDIInputsMode();
}

void CMIDIDevicesSelectPane::SetMode(int mode)
{
  if (m_outputs)
    m_engine.SetMIDIOutputsMode(mode);
  else
    m_engine.SetMIDIInputsMode(mode);
}

bool CMIDIDevicesSelectPane::IsActive(int device) const
{
  return m_outputs ? m_engine.IsMIDIOutputDeviceActive(device) : m_engine.IsMIDIInputDeviceActive(device);
}

void CMIDIDevicesSelectPane::SetActive(int device, bool active)
{
  if (m_outputs)
    m_engine.SetMIDIOutputDeviceActive(device, active);
  else
    m_engine.SetMIDIInputDeviceActive(device, active);
}

// "All" and "None" set every flag in the engine; the boxes then show them,
// so that a later "Selection..." starts from there.
void CMIDIDevicesSelectPane::OnModeSelected()
{
  const int mode = m_modeList.GetSelectedIndex();
  m_deviceColumnShown = mode == kSelectedDevices;
  // An index outside 0 to 2 is not sent to the engine; the device column is then hidden and the
  // boxes still take the engine's flags.
  if (mode >= kNoDevices && mode <= kSelectedDevices)
    SetMode(mode);
  FollowEngine();
  LayOut();
}

void CMIDIDevicesSelectPane::FollowEngine()
{
  for (size_t index = 0; index < m_checkBoxes.size(); ++index)
    m_checkBoxes[index]->SetChecked(IsActive(static_cast<int>(index)));
}

void CMIDIDevicesSelectPane::OnDeviceToggled(int device)
{
  // The command brings only the index, so the flag is taken from the box itself.
  if (device >= 0 && device < GetDeviceRowCount())
    SetActive(device, m_checkBoxes[static_cast<size_t>(device)]->IsChecked());
}
} // namespace KorvaExt::StandAlonePlugin
