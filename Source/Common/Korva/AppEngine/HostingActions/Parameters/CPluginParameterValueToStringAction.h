#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamActionBase.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::AppEngine::HostingActions {

// Shows a position of the chosen hosted parameter as that parameter's own
// text (and unit) in a skin string; with sync, whenever the cell, the index
// or the position changes.
class CPluginParameterValueToStringAction : public CHostedParamActionBase
{
public:
  explicit CPluginParameterValueToStringAction(const Containers::IConstNamedAttributes& attributes);
  ~CPluginParameterValueToStringAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  // A change of the cell, the index or the position: with sync the text is
  // refreshed at once, on the thread of the change.
  void OnInputChanged()
  {
    if (m_sync)
      Execute();
  }

  const std::string m_positionId;
  const std::string m_stringId;
  const bool m_sync;
  DataModel::IConstCaptureParam* m_position = nullptr;
  DataModel::ICaptureString* m_string = nullptr;
  Core::TCommand<CPluginParameterValueToStringAction> m_onChanged{
      this, &CPluginParameterValueToStringAction::OnInputChanged};
};

// "PluginHost::PluginParameterPositionToString".
class CPluginParameterValueToStringActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPluginParameterValueToStringActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPluginParameterValueToStringAction(attributes);
  }
};

// Turns a typed text into a position of the chosen hosted parameter; with
// sync, as the text changes, typing being one gesture on the position, and
// a text the hosted parameter rejects is replaced by the current one's.
class CPluginParameterStringToValueAction : public CHostedParamActionBase
{
public:
  explicit CPluginParameterStringToValueAction(const Containers::IConstNamedAttributes& attributes);
  ~CPluginParameterStringToValueAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  void OnChanged()
  {
    if (m_sync)
      Execute();
  }
  void OnBeginCapture();
  void OnEndCapture();

  const std::string m_positionId;
  const std::string m_stringId;
  const bool m_sync;
  DataModel::ICaptureParam* m_position = nullptr;
  DataModel::ICaptureString* m_string = nullptr;
  Core::TCommand<CPluginParameterStringToValueAction> m_onChanged{this,
                                                                  &CPluginParameterStringToValueAction::OnChanged};
  Core::TCommand<CPluginParameterStringToValueAction> m_onBegin{this,
                                                                &CPluginParameterStringToValueAction::OnBeginCapture};
  Core::TCommand<CPluginParameterStringToValueAction> m_onEnd{this,
                                                              &CPluginParameterStringToValueAction::OnEndCapture};
};

// "PluginHost::PluginParameterStringToPosition".
class CPluginParameterStringToValueActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPluginParameterStringToValueActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPluginParameterStringToValueAction(attributes);
  }
};

} // namespace Korva::AppEngine::HostingActions
