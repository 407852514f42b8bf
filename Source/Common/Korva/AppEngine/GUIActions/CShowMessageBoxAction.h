#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::DataModel::Objects {
class IConstAction;
}

namespace Korva::AppEngine::GUIActions {
// "DisplayMessageBox": a modal box defined by the skin (title, text, style,
// up to four buttons, an optional time-out). The index of the button pressed
// goes into the result parameter (the close button's when the box closed by
// itself, -1 without one), and that button's action runs. GUI thread.
class CShowMessageBoxAction : public CBaseCustomAction
{
public:
  static constexpr int kMaxButtons = 4;
  enum EStyle
  {
    kNone = 0,
    kInformation = 1,
    kError = 2,
    kWarning = 3
  };

  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;

  Core::CCharString buttonTitles[kMaxButtons];
  Core::CCharString buttonActionIds[kMaxButtons];
  int buttonCount = 0;
  int closeButton = -1;
  int style = kInformation;
  int timeoutSeconds = -1;
  Core::CCharString resultParamId;
  Core::CCharString title;
  Core::CCharString message;

private:
  DataModel::Objects::IConstAction* m_buttonActions[kMaxButtons] = {}; // not owned
  DataModel::ICaptureParam* m_resultParam = nullptr;                   // not owned
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CShowMessageBoxActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::GUIActions
