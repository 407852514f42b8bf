#include "Korva/AppEngine/SkinUI/CSkinUI.h"

#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Korva/Layout/ILayoutCell.h"

#include <algorithm>

namespace Korva::AppEngine {

CSkinUI::CSkinUI(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log)
    : m_model(std::make_unique<CSkinModel>(timers, invoker, nullptr, log))
{}

CSkinUI::~CSkinUI()
{
  ReleaseAll();
  m_model.reset();
}

void CSkinUI::Clear()
{
  ReleaseAll();
}

void CSkinUI::ReleaseAll()
{
  RunClearCommands();
  m_subSkins.clear();
  m_openList.Clear();
  m_openList.SetOpen(false);
  m_rootCells.clear();
  m_rootRows.clear();
  // The model's objects listen to widgets and cells (mouse trackers, control
  // states): they go while those are still there.
  m_model->DisconnectAll();
  m_model->Clear();
  // The cells listen to their widgets: they go next, the last made first.
  while (!m_ownedCells.empty())
    m_ownedCells.pop_back();
  // A window's default-button manager follows buttons of the skin's: it
  // lets go of them before they go.
  for (const auto& window : m_windows)
    window->GetDefaultButtonManager().RemoveAllButtons();
  while (!m_widgets.empty())
    m_widgets.pop_back();
  while (!m_lightWidgets.empty())
  {
    // A root inserted into a host that outlives the skin leaves it first.
    if (GUI::ILightWidget* parent = m_lightWidgets.back()->GetParent())
      parent->RemoveChild(m_lightWidgets.back().get());
    m_lightWidgets.pop_back();
  }
  // A window deletes its content (and the content's light widgets) with it.
  while (!m_windows.empty())
    m_windows.pop_back();
  for (const std::string& file : m_fontFiles)
    Graphics::UnregisterFontFile(file.c_str());
  m_fontFiles.clear();
}

void CSkinUI::SetScale(double x, double y)
{
  m_scaleX = x;
  m_scaleY = y;
}

void CSkinUI::AddLightWidget(GUI::ILightWidget* widget)
{
  if (widget != nullptr)
    m_lightWidgets.emplace_back(widget);
}

void CSkinUI::AddWidget(GUI::IWidget* widget)
{
  if (widget != nullptr)
    m_widgets.emplace_back(widget);
}

void CSkinUI::AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned)
{
  if (cell == nullptr)
    return;
  m_rootCells.push_back(cell);
  if (owned)
    m_ownedCells.emplace_back(cell);
}

void CSkinUI::KeepRefusedCell(Layout::ILayoutCell* cell)
{
  if (cell != nullptr)
    m_ownedCells.emplace_back(cell);
}

void CSkinUI::AddFontFile(const char* path)
{
  // Recorded once: every record is one unregistration when the skin goes.
  if (path != nullptr && std::find(m_fontFiles.begin(), m_fontFiles.end(), path) == m_fontFiles.end())
    m_fontFiles.emplace_back(path);
}

bool CSkinUI::OpenWidgets()
{
  m_openList.SetOpen(true);
  return m_openList.Run();
}

void CSkinUI::AddWindow(GUI::IWindow* window)
{
  if (window != nullptr)
    m_windows.emplace_back(window);
}

void CSkinUI::RunClearCommands()
{
  std::vector<std::unique_ptr<Core::ICommand>> commands;
  commands.swap(m_clearCommands);
  for (const auto& command : commands)
    command->Execute();
}
} // namespace Korva::AppEngine
