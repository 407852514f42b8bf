#pragma once

#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CProductInfo.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWindowBase.h"

#include <string>

namespace Korva::AppEngine {

// The about box drawn by a skin: a tool panel whose whole content is a skin
// widget loading the about-skin file. The skin reads the product's
// information as the variables "SOFTWARE_NAME", "SOFTWARE_VERSION",
// "SOFTWARE_COPYRIGHT" and "SOFTWARE_COMMENT", and whatever its host set
// before (SetSkinVariable); its action "CloseWindow" closes the dialog once
// the click that ran it is over. Escape closes it too. A skin that fails to
// load leaves the window without content, and its creation fails.
//
// Host sequence: build, set the product information and variables, create
// (as a child of the host's window), show, RunModal. GUI thread only.
class CGUISkinAboutDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  CGUISkinAboutDialog(const char* aboutSkinPath, double zoom);
  ~CGUISkinAboutDialog() override;

  void SetProductInfo(const DataModel::Objects::CProductInfo& info) { m_product = info; }
  void SetSkinVariable(const char* name, const char* value) { m_skin.SetSkinVariable(name, value); }
  CGUISkinWidget& GetSkinWidget() { return m_skin; }

  GUI::IWidgetEventsTarget& GetEventsTarget() override { return *this; }
  // The native window exists: title, variables, the close action, the skin.
  bool OnCreate(const GUI::IWindowCreateEvent& event) override;

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override { return CreateToolPanel(parent); }

private:
  void OnSkinSizeChanged();
  // Posted, so that the window does not go inside the click that asked.
  void PostClose();
  void CloseNow();

  std::string m_path;
  double m_zoom;
  DataModel::Objects::CProductInfo m_product;
  Core::TCommand<CGUISkinAboutDialog> m_sizeCommand{this, &CGUISkinAboutDialog::OnSkinSizeChanged};
  CGUISkinWidget m_skin;
};
} // namespace Korva::AppEngine
