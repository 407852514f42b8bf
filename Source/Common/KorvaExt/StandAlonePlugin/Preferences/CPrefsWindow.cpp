/*
 * Hosts the three preference panes as tabs in a window that is created natively on opening and
 * torn down on closing, while the window object and its panes stay. Show leads through
 * CreateNative to CreateContent, which puts the tabs and the Ok button on a fresh background. The
 * Ok click is posted to OnOk, which closes the window, and OnNativeDestroy then removes the tabs
 * and writes the setup file.
 */
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"

#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

namespace {
constexpr int kMargin = 10;
constexpr C2DSize kTabsSize{560, 520};
} // namespace

CPrefsWindow::CPrefsWindow(CAudioMIDIEngine& engine, std::string setupPath,
                           Korva::Audio::Plugin::IConstMIDICCMessage* learnSource)
    : m_engine(engine), m_setupPath(std::move(setupPath)), m_generalPage(engine, learnSource), m_midiInPage(engine, false),
      m_midiOutPage(engine, true)
{
  SetTitle(kTitle);
  m_ok.SetText("Ok");
  GetDefaultButtonManager().AddButton(&m_ok);
  // Connected once for the object's life, since the button outlives each native window.
  m_ok.GetClickedEvent().AddListener(&m_okClick);
  SetCloseOnEscape(true);
}

CPrefsWindow::~CPrefsWindow()
{
  // Closed while this class's part still exists: from the base's destructor, a virtual call would
  // no longer reach this OnNativeDestroy, which saves the setup.
  Close();
  GetDefaultButtonManager().RemoveAllButtons();
  m_ok.GetClickedEvent().RemoveListener(&m_okClick);
}

void CPrefsWindow::Show()
{
  // An open window skips creation and is not centred again; if creation fails, nothing is shown.
  if (!HasNativeWindow())
  {
    if (!Create(static_cast<NG::INativeWindow*>(nullptr)))
      return;
    Korva::GUI::CenterWindow(*this);
  }
  CWindow::Show(true);
  BringToFront();
}

bool CPrefsWindow::LoadSetup()
{
  return LoadSetupFile().result == SAudioMIDISetupLoad::kLoaded;
}

SAudioMIDISetupLoad CPrefsWindow::LoadSetupFile()
{
  return LoadAudioMIDISetupFile(m_engine, m_setupPath.c_str());
}

bool CPrefsWindow::SaveSetup(std::string* problem)
{
  return SaveAudioMIDISetup(m_engine, m_setupPath.c_str(), problem);
}

// Titled and closable, sized to its content, not resizable.
bool CPrefsWindow::CreateNative(NG::INativeWindow* parent)
{
  const int okHeight = m_ok.GetSize().height;
  // 580 wide, and 550 plus the button's height high: a button 24 high gives 574.
  const C2DSize size{kMargin + kTabsSize.width + kMargin, kMargin + kTabsSize.height + kMargin + okHeight + kMargin};
  SetSize(size);
  if (!CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox))
    return false;
  GetNativeWindow()->SetContentSize({size.width, size.height});
  m_content = std::make_unique<Korva::GUI::Dialogs::CDialogBackground>();
  m_content->SetSize(size);
  if (!m_content->Create(static_cast<Korva::GUI::IWindow&>(*this)))
    return false;
  return CreateContent();
}

// The tab last shown survives closing (RemoveAllTabs keeps its index); the
// first opening shows "General".
bool CPrefsWindow::CreateContent()
{
  // Read before the tabs are added, so that adding them cannot change it. With three tabs, 1 and 2
  // are kept; 0, a negative index or 3 and above gives "General".
  const int remembered = m_tabs.GetSelectedTab();
  m_tabs.SetSize(kTabsSize);
  m_tabs.SetPosition(C2DPoint(kMargin, kMargin));
  if (!m_tabs.CreateIn(*m_content))
    return false;
  m_tabs.AddTab(m_generalPage, "General");
  m_tabs.AddTab(m_midiInPage, "MIDI In");
  m_tabs.AddTab(m_midiOutPage, "MIDI Out");
  m_tabs.SelectTab(remembered < 1 || remembered >= m_tabs.GetTabCount() ? kGeneralTab : remembered);
  const C2DSize okSize = m_ok.GetSize();
  m_ok.SetPosition(C2DPoint(kMargin + kTabsSize.width - okSize.width, kMargin + kTabsSize.height + kMargin));
  if (!m_ok.CreateIn(*m_content))
    return false;
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  return true;
}

void CPrefsWindow::OnOkClicked()
{
  (void)GetThreadInvoker().InvokeAsync(&m_okCommand, false);
}

// The focus moves to the button first, so that a field being edited in a
// pane commits its value before the setup is saved.
void CPrefsWindow::OnOk()
{
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr && m_ok.GetNativeView() != nullptr)
    window->SetFocusedView(m_ok.GetNativeView());
  Close();
}

// The panes are taken out of the tabs before the base's own teardown, and the save comes last.
void CPrefsWindow::OnNativeDestroy()
{
  GetDefaultButtonManager().SetDefaultButton(nullptr);
  m_tabs.RemoveAllTabs();
  CWindow::OnNativeDestroy();
  (void)SaveSetup();
}
} // namespace KorvaExt::StandAlonePlugin
