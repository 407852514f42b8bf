#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/AppEngine/GUIActions/CObjectDataReceiver.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::System {
class IClipboard;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine::GUIActions {
// "CopyObject": puts a model object on the system clipboard. When the object
// cannot travel under the applicative type (or is missing) the clipboard is
// left as it was. Model thread.
class CCopyObjectAction : public CBaseCustomAction
{
public:
  CCopyObjectAction(const char* objectId, const char* applicativeType, const char* copyContext);
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_provider.ClearObject(); }
  // Tests use an in-process clipboard; the system's otherwise.
  void SetClipboard(System::IClipboard& clipboard) { m_clipboard = &clipboard; }

private:
  CObjectDataProvider m_provider;
  Core::CCharString m_objectId;
  System::IClipboard* m_clipboard; // not owned
};

// "PasteObject": takes the system clipboard into a model object, with the
// alert "Could not paste data from clipboard." when it cannot. With an "id",
// the parameter id + ".enabled" tells every 500 ms whether a paste would be
// taken (checked only when the clipboard changed, other programs' copies
// included). Model thread.
class CPasteObjectAction : public CBaseCustomAction
{
public:
  CPasteObjectAction(const char* actionId, const char* objectId, const char* applicativeType,
                     const char* pasteContext);
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void SetClipboard(System::IClipboard& clipboard) { m_clipboard = &clipboard; }

  static constexpr int kEnabledPollMs = 500;

private:
  void UpdateEnabled();
  // On the process clipboard: what another program copied since comes in.
  void ImportOtherProgramsCopy() const;

  Core::CCharString m_enabledParamId;
  CObjectDataReceiver m_receiver;
  DataModel::ICaptureParam* m_enabledParam = nullptr; // not owned
  Core::CCharString m_objectId;
  System::ITimerProvider* m_timers = nullptr; // not owned
  int m_lastChangeCount = -1;
  Core::TCommand<CPasteObjectAction> m_update{this, &CPasteObjectAction::UpdateEnabled};
  System::IClipboard* m_clipboard; // not owned
};

class CCopyObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CCopyObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CPasteObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPasteObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::GUIActions
