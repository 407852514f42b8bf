/*
 * Builds a modal window of tabs above an Ok and a Cancel button and reports how it was closed. The
 * panes are made once in the constructor, while the background and the views in it come with
 * CreateNative and BuildContent and go with DestroyContent. m_content tells whether that view tree
 * exists, and m_requestedTab holds the selection while it does not. Run blocks in the modal loop
 * and then returns m_accepted, which OnOk sets before it closes the window.
 */
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/ControlSettingsPaging.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace NG = Platform::NativeGUI;
using Core::C2DPoint;
using Core::C2DSize;

namespace {
constexpr int kMargin = 4;
constexpr int kButtonSpacing = 5;

// The first page keeps the full name even when more follow. Later pages get the short name and a
// number counted from 1, so page 1 of 3 inputs becomes "In (2/3)".
std::string PageLabel(const char* first, const char* shortName, int page, int pages)
{
  if (page == 0)
    return first;
  return std::string(shortName) + " (" + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
}
} // namespace

CPluginSettingsDialog::CPluginSettingsDialog(IConstMIDICCMessage& learnSource, DataModel::CCaptureText& skinPath,
                                             CMIDICCSettingsPane::CParams& inputParams,
                                             CMIDICCSettingsPane::CSettings& inputSettings,
                                             CMIDICCSettingsPane::CParams& outputParams,
                                             CMIDICCSettingsPane::CSettings& outputSettings,
                                             Core::TIValue<double>* refreshRate, Core::TIValue<bool>* useGlobalSkin,
                                             Core::TIValue<bool>* useGlobalInputs,
                                             Core::TIValue<bool>* useGlobalOutputs,
                                             Core::TIValue<bool>* sendMIDIEvents)
    : m_general(skinPath, useGlobalSkin, refreshRate)
{
  // The pages are cut by the number of settings, not of parameters. The panes of one side share
  // its lists and its use-global value and differ in their range of rows.
  const SControlSettingsPaging paging = PageControlSettings(inputSettings.GetCount(), outputSettings.GetCount());
  for (const SControlSettingsPage& page : paging.inputs)
  {
    m_inputPages.push_back(std::make_unique<CMIDICCSettingsPane>(learnSource, inputParams, inputSettings,
                                                                 useGlobalInputs, page.first, page.count));
    m_inputPages.back()->SetSendMIDIEvents(sendMIDIEvents);
  }
  for (const SControlSettingsPage& page : paging.outputs)
  {
    m_outputPages.push_back(std::make_unique<CMIDICCSettingsPane>(learnSource, outputParams, outputSettings,
                                                                  useGlobalOutputs, page.first, page.count));
    m_outputPages.back()->SetOutputPage(true);
  }
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  GetDefaultButtonManager().AddButton(&m_ok);
  GetDefaultButtonManager().AddButton(&m_cancel);
  m_ok.GetClickedEvent().AddListener(&m_okCommand);
  m_cancel.GetClickedEvent().AddListener(&m_cancelCommand);
  SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
  // Closed here, while the members still live: from a base class destructor, a virtual call to
  // OnNativeDestroy would no longer reach this class.
  if (HasNativeWindow())
    CWindowBase::Close();
  GetDefaultButtonManager().RemoveAllButtons();
  // The commands are declared after the buttons and so die before them; without this the click
  // events would be left with dangling listeners.
  m_ok.GetClickedEvent().RemoveListener(&m_okCommand);
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelCommand);
}

bool CPluginSettingsDialog::Open(NG::INativeWindow* parent, const char* title)
{
  if (!HasNativeWindow() && !Create(parent))
    return false;
  SetTitle(title != nullptr ? title : "");
  GUI::CenterWindow(*this);
  return true;
}

void CPluginSettingsDialog::SelectInitialTab(int index)
{
  if (index < 0)
    return;
  // The caller counts "General" as tab 0. Without that tab the others move down by one, so 2
  // becomes 1, while 0 stays and means the first tab there is.
  if (!m_general.ShowsSomething() && index > 0)
    --index;
  m_requestedTab = index;
  if (m_content != nullptr)
    ApplyRequestedTab();
}

bool CPluginSettingsDialog::Run()
{
  if (!HasNativeWindow() && !Create(static_cast<NG::INativeWindow*>(nullptr)))
    return false;
  CWindow::RunModal();
  if (HasNativeWindow())
    CWindowBase::Close();
  return m_accepted;
}

bool CPluginSettingsDialog::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const bool version = stream.WriteInt("v", 0);
  // The tab is written even when the version failed, and the result is true if both writes worked.
  // Without tabs the remembered request is written instead.
  return stream.WriteInt("tab", m_content != nullptr ? m_tabs.GetSelectedTab() : m_requestedTab) && version;
}

// A remembered tab that no longer exists selects nothing.
bool CPluginSettingsDialog::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  int version = 0;
  int tab = 0;
  if (!stream.ReadInt("v", version) || !stream.ReadInt("tab", tab))
    return false;
  // This is a real tab index as SerializeTo wrote it, so it is not shifted for a missing "General"
  // as in SelectInitialTab. A failed read leaves the old request in place.
  m_requestedTab = tab;
  if (m_content != nullptr)
    ApplyRequestedTab();
  return true;
}

// Titled, closable and resizable, without a minimise button.
bool CPluginSettingsDialog::CreateNative(NG::INativeWindow* parent)
{
  const int width = kBaseWidth + (m_outputPages.empty() ? 15 : 35);
  if (!CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowResizable))
    return false;
  SetSize(C2DSize(width, kBaseHeight));
  GetNativeWindow()->SetContentSize({width, kBaseHeight});
  m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
  m_content->SetSize(C2DSize(width, kBaseHeight));
  if (!m_content->Create(static_cast<GUI::IWindow&>(*this)))
  {
    // A null m_content makes the later checks, such as the one in DestroyContent, treat the window
    // as having no content.
    m_content.reset();
    return false;
  }
  return BuildContent();
}

bool CPluginSettingsDialog::BuildContent()
{
  const C2DSize size = m_content->GetSize();
  const C2DSize button = m_ok.GetSize();
  m_tabs.SetPosition(C2DPoint(kMargin, kMargin));
  // Three margins are taken off: above the tabs, between tabs and buttons, and below the buttons.
  // With a height of 600 and buttons 20 high the tabs are 568 high and end at 572, and the buttons
  // start at 576.
  m_tabs.SetSize(C2DSize(size.width - 2 * kMargin, size.height - 3 * kMargin - button.height));
  if (!m_tabs.CreateIn(*m_content))
    return false;
  m_tabLabels.clear();
  auto addTab = [this](GUI::IWidget& page, const std::string& label) {
    m_tabs.AddTab(page, label.c_str());
    m_tabLabels.push_back(label);
  };
  if (m_general.ShowsSomething())
    addTab(m_general, "General");
  const int inputs = GetInputPageCount();
  for (int page = 0; page < inputs; ++page)
    addTab(*m_inputPages[static_cast<size_t>(page)], PageLabel("Control Input", "In", page, inputs));
  const int outputs = GetOutputPageCount();
  for (int page = 0; page < outputs; ++page)
    addTab(*m_outputPages[static_cast<size_t>(page)], PageLabel("Control Output", "Out", page, outputs));
  const int buttonsY = size.height - kMargin - button.height;
  m_cancel.SetPosition(C2DPoint(size.width - kMargin - button.width, buttonsY));
  m_ok.SetPosition(C2DPoint(size.width - kMargin - 2 * button.width - kButtonSpacing, buttonsY));
  if (!m_ok.CreateIn(*m_content) || !m_cancel.CreateIn(*m_content))
    return false;
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  // Comes after all tabs are added, because the request is checked against the tab count.
  ApplyRequestedTab();
  return true;
}

void CPluginSettingsDialog::ApplyRequestedTab()
{
  // With -1 or an index past the last tab the current selection stays.
  if (m_requestedTab >= 0 && m_requestedTab < m_tabs.GetTabCount())
    m_tabs.SelectTab(m_requestedTab);
}

// The selection is kept for SerializeTo after the tabs went.
void CPluginSettingsDialog::OnNativeDestroy()
{
  DestroyContent();
  CWindow::OnNativeDestroy();
}

void CPluginSettingsDialog::DestroyContent()
{
  if (m_content == nullptr)
    return;
  // Must be read before RemoveAllTabs, or the selection would be lost for SerializeTo and for the
  // next time the window is made.
  m_requestedTab = m_tabs.GetSelectedTab();
  GetDefaultButtonManager().SetDefaultButton(nullptr);
  m_tabs.RemoveAllTabs();
  m_tabLabels.clear();
  // BuildContent can stop half way, so a widget may have no view yet. The background they were
  // created in goes last.
  for (GUI::CWidget* widget : std::initializer_list<GUI::CWidget*>{&m_ok, &m_cancel, &m_tabs})
    if (widget->GetNativeView() != nullptr)
      widget->DestroyNativeView();
  m_content.reset();
}

// The focus moves to the button first, so that a field being edited
// commits its value before the window closes.
void CPluginSettingsDialog::FocusButton(GUI::Widgets::CButton& button)
{
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr && button.GetNativeView() != nullptr)
    window->SetFocusedView(button.GetNativeView());
}

void CPluginSettingsDialog::OnOk()
{
  FocusButton(m_ok);
  m_accepted = true;
  Close();
}

void CPluginSettingsDialog::OnCancel()
{
  FocusButton(m_cancel);
  m_accepted = false;
  Close();
}

} // namespace Korva::Audio::Plugin
