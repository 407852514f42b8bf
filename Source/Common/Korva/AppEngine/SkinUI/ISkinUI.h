#pragma once

#include "Korva/Core/ICommand.h"

namespace Korva::GUI {
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Korva::GUI

namespace Korva::Layout {
class ILayoutCell;
class ITableLayoutRow;
} // namespace Korva::Layout

namespace Korva::AppEngine {
class CSkinModel;
class CSubSkinHost;
class ISkinWidgetOpenList;

// The data of one loaded skin that its elements fill: the model, the scale
// factors, and what the skin owns or must undo when it goes (widgets without
// a parent, top-level layout cells, font files, clear commands) and the
// native widgets it opens once it is built. GUI thread only.
class ISkinUI
{
public:
  virtual CSkinModel& GetModel() = 0;
  virtual double GetScaleX() const = 0;
  virtual double GetScaleY() const = 0;
  // Takes a light widget that has no parent widget to own it.
  virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
  // Takes a native widget (an adapter around a light widget, say).
  virtual void AddWidget(GUI::IWidget* widget) = 0;
  // A cell placed at the top of the skin; owned only when it has no parent.
  virtual void AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned) = 0;
  virtual void AddRootTableRow(Layout::ITableLayoutRow* row) = 0;
  // Takes a cell that no container took (a table without a row yet): it
  // takes no part in any layout and goes with the skin.
  virtual void KeepRefusedCell(Layout::ILayoutCell* cell) = 0;
  // A font file the skin registered; unregistered when the skin goes.
  virtual void AddFontFile(const char* path) = 0;
  // Run (and deleted) when the skin is cleared.
  virtual void AddClearCommand(Core::ICommand* command) = 0;
  // Runs once the skin is built and opened (creates a native view, say).
  virtual void AddOpenCommand(Core::TIReturnCommand<bool>* command) = 0;
  // The skin's own open list, which AddOpenCommand fills; the open lists of
  // its windows and sub-skins run from it.
  virtual ISkinWidgetOpenList& GetWidgetOpenList() = 0;
  // Takes a window of the skin; it goes after the skin's widgets.
  virtual void AddWindow(GUI::IWindow* window) = 0;
  // A sub-skin of the skin (not owned: the skin model owns it).
  virtual void AddSubSkin(CSubSkinHost* subSkin) = 0;
  virtual ~ISkinUI() = default;
};
} // namespace Korva::AppEngine
