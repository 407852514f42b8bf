#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"

namespace Korva::Audio::Plugin {
class IAudioPlugin;
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::DataModel {
class IConstObjectInfo;
} // namespace Korva::DataModel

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
  // its maker's and must stay alive until the next SetEditor. productInfo
  // (may be null) names the plug-in in the title.
  virtual void SetEditor(Audio::Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* productInfo,
                         GUI::IWidget* owner) = 0;
  virtual void SetTitleParts(const char* prefix, const char* suffix) = 0;
  // Follows the owner's (new) window as its parent.
  virtual void FollowOwnerWindow(GUI::IWidget* /*owner*/) {}
  // Takes the window down with its editor, as the owner's view goes; not
  // the user's close (no closed event).
  virtual void Close() { Show(false); }
  virtual ~IPluginEditorWindow() = default;
};

// An editor made for one plug-in that has none of its own (the generic skin
// editor); the editor goes with this object. Model (GUI) thread only.
class IOwnedPluginEditor
{
public:
  virtual Audio::Plugin::IPluginEditor& GetEditor() = 0;
  virtual ~IOwnedPluginEditor() = default;
};

// Makes the editor windows of cells.
class IPluginEditorWindowFactory
{
public:
  // A new window owned by the caller, child of parent (may be null).
  virtual IPluginEditorWindow* CreateEditorWindow(GUI::IWidget* parent) = 0;
  // The generic editor of plugin (not owned, it must outlive the result)
  // from the skin file at skinPath, at scale (1 is 100 %); owned by the
  // caller; null when the product has none.
  virtual IOwnedPluginEditor* CreateGenericEditor(Audio::Plugin::IAudioPlugin& /*plugin*/, const char* /*skinPath*/,
                                                  double /*scale*/)
  {
    return nullptr;
  }
  virtual ~IPluginEditorWindowFactory() = default;
};

} // namespace Korva::AppEngine::HostingActions
