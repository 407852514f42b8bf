#pragma once

namespace Korva::Core {
class ICommand;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::GUI {
class ILightWidget;
class IWidget;
} // namespace Korva::GUI

namespace Korva::Graphics {
class I2DGraphics;
} // namespace Korva::Graphics

namespace Korva::AppEngine {
class ISkinUI;

// The widget that hosts a skin: it keeps the settings the SKIN element
// hands it and shows the skin in its system widget, its light widget, or
// both. A skin widget inside another skin (a sub-skin) has no system widget
// and leaves refresh and window opacity to the top skin. GUI thread only.
class ISkinWidget
{
public:
  virtual ISkinUI& GetSkinUI() = 0;
  virtual GUI::IWidget* GetSystemWidget() = 0;
  virtual GUI::ILightWidget* GetLightWidget() = 0;

  virtual void SetShowInfo(bool show) = 0;
  virtual void SetShowWarnings(bool show) = 0;
  virtual void SetShowMessages(bool show) = 0;
  virtual void SetLogFilePath(const char* path) = 0;
  virtual void SetName(const char* name) = 0;
  virtual void SetAuthor(const char* author) = 0;
  virtual void SetComment(const char* comment) = 0;
  virtual void SetEngineVersion(const char* version) = 0;
  virtual void SetLanguageVersion(const char* version) = 0;
  // 0 low, 1 normal, 2 high.
  virtual void SetRefreshPriority(int priority) = 0;
  virtual int GetRefreshPriority() const = 0;
  // Not owned unless given with owned set.
  virtual void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) = 0;
  virtual const DataModel::Objects::IConstAction* GetRightClickAction() const = 0;
  // Owned by the skin widget from now on; null draws nothing.
  virtual void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) = 0;
  virtual Graphics::I2DGraphics* GetBackgroundGraphics() const = 0;
  virtual void SetWindowOpacity(double opacity) = 0;
  virtual double GetWindowOpacity() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
  // Fired when SetWindowOpacity changes the value.
  virtual Core::IEventProvider& GetWindowOpacityChangedEvent() = 0;
  // The skin data's activity: started, and the parent skin (if any) active.
  virtual bool IsActive() const = 0;
  virtual Core::IEventProvider& GetActiveChangedEvent() = 0;
  // What a right click (or a left click with Control held) runs; a former
  // command held with own set, and not the same, is deleted.
  virtual void SetRightClickCommand(Core::ICommand* command, bool own) = 0;
  void SetRightClickCommand(Core::ICommand* command) { SetRightClickCommand(command, false); }
  // The command set, else the host's default one, else null.
  virtual Core::ICommand* GetRightClickCommand() const = 0;
  virtual ~ISkinWidget() = default;
};
} // namespace Korva::AppEngine
