#pragma once

#include "Korva/AppEngine/SkinUI/CSkinUI.h"
#include "Korva/AppEngine/SkinUI/ISkinWidget.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {

// A skin widget over a host light widget or system widget given by its
// owner (not owned, either may be null): it owns the skin data and keeps
// the SKIN element's settings for the owner to read. The background
// graphics is drawn by the skin's root widget, which the loader makes.
// GUI thread only.
class CSkinWidget : public ISkinWidget
{
public:
  CSkinWidget(GUI::ILightWidget* hostLight, GUI::IWidget* hostSystem, System::ITimerProvider* timers,
              System::IThreadInvoker* invoker, Core::IMessageLog* log);
  CSkinWidget(const CSkinWidget&) = delete;
  CSkinWidget& operator=(const CSkinWidget&) = delete;
  ~CSkinWidget() override;

  ISkinUI& GetSkinUI() override { return *m_skin; }
  CSkinUI& GetSkin() { return *m_skin; }
  GUI::IWidget* GetSystemWidget() override { return m_hostSystem; }
  GUI::ILightWidget* GetLightWidget() override { return m_hostLight; }

  void SetShowInfo(bool show) override { m_showInfo = show; }
  void SetShowWarnings(bool show) override { m_showWarnings = show; }
  void SetShowMessages(bool show) override { m_showMessages = show; }
  void SetLogFilePath(const char* path) override { m_logFilePath = path != nullptr ? path : ""; }
  void SetName(const char* name) override { m_name = name != nullptr ? name : ""; }
  void SetAuthor(const char* author) override { m_author = author != nullptr ? author : ""; }
  void SetComment(const char* comment) override { m_comment = comment != nullptr ? comment : ""; }
  void SetEngineVersion(const char* version) override { m_engineVersion = version != nullptr ? version : ""; }
  void SetLanguageVersion(const char* version) override { m_languageVersion = version != nullptr ? version : ""; }
  // The skin's elements read it from the skin.
  void SetRefreshPriority(int priority) override
  {
    m_refreshPriority = priority;
    m_skin->SetRefreshPriority(priority);
  }
  int GetRefreshPriority() const override { return m_refreshPriority; }
  void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override;
  const DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_rightClickAction; }
  // A background replaced while a root widget may still draw it (a skin
  // loaded again through the same widget) stays alive with the skin.
  void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
  Graphics::I2DGraphics* GetBackgroundGraphics() const override { return m_background.get(); }
  void SetWindowOpacity(double opacity) override;
  double GetWindowOpacity() const override { return m_opacity; }
  bool IsLoaded() const override { return m_loaded; }
  Core::IEventProvider& GetWindowOpacityChangedEvent() override { return m_opacityChanged; }
  bool IsActive() const override { return m_skin->IsActive(); }
  Core::IEventProvider& GetActiveChangedEvent() override { return m_skin->GetActiveChangedEvent(); }
  using ISkinWidget::SetRightClickCommand;
  void SetRightClickCommand(Core::ICommand* command, bool own) override { m_rightClickCommand.Set(command, own ? 1 : 0); }
  Core::ICommand* GetRightClickCommand() const override { return m_rightClickCommand.Get(); }
  void SetLoaded(bool loaded);
  Core::IEventProvider& GetLoadedChangedEvent() override { return m_loadedChanged; }
  // Lets go of the loaded skin (its widgets leave the host) before another
  // load through the same loader.
  void ClearSkin();

  bool GetShowInfo() const { return m_showInfo; }
  bool GetShowWarnings() const { return m_showWarnings; }
  bool GetShowMessages() const { return m_showMessages; }
  const std::string& GetLogFilePath() const { return m_logFilePath; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetAuthor() const { return m_author; }
  const std::string& GetComment() const { return m_comment; }
  const std::string& GetEngineVersion() const { return m_engineVersion; }
  const std::string& GetLanguageVersion() const { return m_languageVersion; }

private:
  GUI::ILightWidget* m_hostLight;
  GUI::IWidget* m_hostSystem;
  bool m_showInfo = false;
  bool m_showWarnings = true;
  bool m_showMessages = true;
  std::string m_logFilePath;
  std::string m_name;
  std::string m_author;
  std::string m_comment;
  std::string m_engineVersion;
  std::string m_languageVersion;
  int m_refreshPriority = 1;
  const DataModel::Objects::IConstAction* m_rightClickAction = nullptr;
  std::unique_ptr<const DataModel::Objects::IConstAction> m_ownedRightClickAction;
  std::unique_ptr<Graphics::I2DGraphics> m_background;
  std::vector<std::unique_ptr<Graphics::I2DGraphics>> m_retiredBackgrounds;
  double m_opacity = 1.0;
  Core::CEventProvider m_opacityChanged;
  Core::TOwnership<Core::ICommand> m_rightClickCommand{nullptr, 0};
  bool m_loaded = false;
  Core::CEventProvider m_loadedChanged;
  // Last: the skin's widgets and model go before the settings above.
  std::unique_ptr<CSkinUI> m_skin;
};
} // namespace Korva::AppEngine
