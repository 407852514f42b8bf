#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"

#include "Korva/GUI/Dialogs/CDropDownDialog.h"
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::Audio::PluginHost {

namespace {
// GUI thread only, as the editors that retain and release them.
int g_users = 0;
CPluginHostDialogs* g_installed = nullptr;
} // namespace

CPluginHostDialogs::CPluginHostDialogs() = default;

CPluginHostDialogs::~CPluginHostDialogs() = default;

// The parent is a native window of the caller's, else the window that has
// the keyboard, so that the choice opens over what the user works in.
int CPluginHostDialogs::RunChoiceDialog(void* parentWindow, const char* title, const char* text,
                                        const std::vector<std::string>& items)
{
  GUI::Dialogs::CDropDownDialog dialog;
  dialog.SetTitle(title);
  dialog.SetMessage(text);
  for (const std::string& item : items)
    dialog.AddItem(item.c_str());
  auto* parent = static_cast<Platform::NativeGUI::INativeWindow*>(parentWindow);
  if (parent == nullptr)
    parent = GUI::GetKeyNativeWindow();
  if (!dialog.Create(parent))
    return -1;
  int chosen = -1;
  return dialog.RunModal(&chosen) ? chosen : -1;
}

void CPluginHostDialogs::ShowCriticalAlert(const char* title, const char* message)
{
  GUI::ShowErrorMessage(nullptr, message, title);
}

void CPluginHostDialogs::ShowReport(const char* title, const char* header, const std::vector<std::string>& lines)
{
  if (m_report == nullptr)
    m_report = std::make_unique<GUI::Dialogs::CErrorReportDialog>();
  m_report->SetTitle(title);
  m_report->SetMessage(header);
  for (const std::string& line : lines)
    m_report->AddLogLine(line.c_str());
  // Creating it centres it and shows it on top; one already open comes to
  // the front with the new lines.
  if (m_report->HasNativeWindow())
    m_report->ShowTopmost();
  else
    (void)m_report->Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr));
}

void CPluginHostDialogs::Retain()
{
  if (g_users++ > 0)
    return;
  g_installed = new CPluginHostDialogs();
  SetPluginHostDialogs(g_installed);
}

void CPluginHostDialogs::Release()
{
  if (g_users == 0 || --g_users > 0)
    return;
  // Uninstalled first: nothing reaches the windows while they go.
  SetPluginHostDialogs(nullptr);
  delete g_installed;
  g_installed = nullptr;
}

CPluginHostDialogs* CPluginHostDialogs::GetInstalled()
{
  return g_installed;
}

} // namespace Korva::Audio::PluginHost
