#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/GUIActions/WidgetCaptureBinding.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Dialogs/CColorDialog.h"

namespace Korva::DataModel::Objects {
class IConstAction;
}

namespace Korva::AppEngine::GUIActions {
class IDialogFactory;

// "DisplayColorDialog": lets the user edit a colour the model holds as the
// parameters id + ".r", ".g" and ".b" (0 to 1 each) in the colour dialog.
// The parameters follow the dialog live, within one capture from the moment
// it opens until it closes, between the model's "gui.BeginCapture" and
// "gui.EndCapture" actions when it has them. GUI thread; the dialog is
// modal, and a second Execute while it is open does nothing.
class CLaunchColorDialogAction : public CBaseCustomAction
{
public:
  explicit CLaunchColorDialogAction(const char* colorId) : m_colorId(colorId) {}

  void Execute() override;
  // True only when all three parameters were found.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void SetDialogs(IDialogFactory& dialogs) { m_dialogs = &dialogs; }
  const WidgetCaptureBinding& GetCaptureBinding() const { return m_capture; }

  // Component values as the dialog's bytes: clamped to 0..1, rounded.
  static unsigned char ToByte(double value);

private:
  class CColorCallback : public GUI::Dialogs::IColorDialogCallback
  {
  public:
    void OnColorChanged(const Core::CColor& color) override;
    DataModel::ICaptureParam* components[3] = {nullptr, nullptr, nullptr}; // not owned
  };

  CColorCallback m_callback;
  Core::CCharString m_colorId;
  // The skin's widget and capture actions, when the model has them.
  WidgetCaptureBinding m_capture;
  bool m_running = false;
  IDialogFactory* m_dialogs = nullptr; // not owned; the toolkit's when null
};

class CLaunchColorDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchColorDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::GUIActions
