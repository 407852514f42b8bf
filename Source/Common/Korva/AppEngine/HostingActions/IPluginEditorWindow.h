#pragma once

#include "Korva/Core/C2DPoint.h"

namespace Korva::Audio::Plugin {
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine::HostingActions {

// The window in which a cell shows its hosted plug-in's own editor, as the
// product's GUI gives it. Model (GUI) thread only.
class IPluginEditorWindow
{
public:
  // The user closed it (its close button).
  virtual Core::IEventProvider& GetClosedEvent() = 0;
  // The user moved it.
  virtual Core::IEventProvider& GetMovedEvent() = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() const = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual void SetPosition(const Core::C2DPoint& position) = 0;
  virtual void Center() = 0;
  virtual void BringToFront() = 0;
  virtual void ShowTopmost() = 0;
  // Shows editor (null: no content) for the owner widget; the editor stays
  // the plug-in's.
  virtual void SetEditor(Audio::Plugin::IPluginEditor* editor, GUI::IWidget* owner) = 0;
  virtual void SetTitleParts(const char* prefix, const char* suffix) = 0;
  virtual ~IPluginEditorWindow() = default;
};

// Makes the editor windows of cells.
class IPluginEditorWindowFactory
{
public:
  // A new window owned by the caller, child of parent (may be null).
  virtual IPluginEditorWindow* CreateEditorWindow(GUI::IWidget* parent) = 0;
  virtual ~IPluginEditorWindowFactory() = default;
};

} // namespace Korva::AppEngine::HostingActions
