#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/CWidgetOpenList.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {

// The skin data of one loaded skin. It owns the model and what the skin's
// elements hand it; it goes in this order: the clear commands run (bindings
// let go of model objects), the model goes (its trackers stop listening to
// the widgets and cells), then the top-level cells (they stop listening to
// their widgets), then the widgets, and last the font files are
// unregistered. Windows go after the widgets. GUI thread only.
class CSkinUI : public ISkinUI
{
public:
  // None is owned; all may be null.
  CSkinUI(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log);
  CSkinUI(const CSkinUI&) = delete;
  CSkinUI& operator=(const CSkinUI&) = delete;
  ~CSkinUI() override;

  CSkinModel& GetModel() override { return *m_model; }
  double GetScaleX() const override { return m_scaleX; }
  double GetScaleY() const override { return m_scaleY; }
  void SetScale(double x, double y);
  void AddLightWidget(GUI::ILightWidget* widget) override;
  void AddWidget(GUI::IWidget* widget) override;
  void AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned) override;
  void AddRootTableRow(Layout::ITableLayoutRow* row) override { m_rootRows.push_back(row); }
  void KeepRefusedCell(Layout::ILayoutCell* cell) override;
  void AddFontFile(const char* path) override;
  void AddClearCommand(Core::ICommand* command) override { m_clearCommands.emplace_back(command); }
  void AddOpenCommand(Core::TIReturnCommand<bool>* command) override { m_openList.AddCommand(command); }
  ISkinWidgetOpenList& GetWidgetOpenList() override { return m_openList; }
  void AddWindow(GUI::IWindow* window) override;
  void AddSubSkin(CSubSkinHost* subSkin) override { m_subSkins.push_back(subSkin); }
  const std::vector<CSubSkinHost*>& GetSubSkins() const { return m_subSkins; }

  // Opens the skin's open list and runs what is pending in it (a command
  // that failed is tried again at the next call); true when all are done.
  bool OpenWidgets();
  // Runs and deletes the clear commands.
  void RunClearCommands();
  // Empties the skin for another load through the same loader: what the
  // destructor lets go of, in the same order; the model stays, emptied.
  void Clear();

  const std::vector<Layout::ILayoutCell*>& GetRootLayoutCells() const { return m_rootCells; }
  const std::vector<std::string>& GetFontFiles() const { return m_fontFiles; }
  const std::vector<std::unique_ptr<GUI::IWindow>>& GetWindows() const { return m_windows; }

private:
  void ReleaseAll();

  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  std::unique_ptr<CSkinModel> m_model;
  std::vector<std::unique_ptr<Core::ICommand>> m_clearCommands;
  CWidgetOpenList m_openList;
  std::vector<Layout::ILayoutCell*> m_rootCells;
  std::vector<std::unique_ptr<Layout::ILayoutCell>> m_ownedCells;
  std::vector<Layout::ITableLayoutRow*> m_rootRows;
  std::vector<std::unique_ptr<GUI::ILightWidget>> m_lightWidgets;
  std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
  std::vector<std::unique_ptr<GUI::IWindow>> m_windows;
  std::vector<CSubSkinHost*> m_subSkins; // owned by the model
  std::vector<std::string> m_fontFiles;
};
} // namespace Korva::AppEngine
