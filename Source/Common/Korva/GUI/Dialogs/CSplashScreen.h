#pragma once

#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"

namespace Korva::GUI::Dialogs {

// A borderless picture with a status line at the bottom left and a second
// line (the version) at the top right, in white 12-point text, centred on
// the screen. Setting a line redraws at once, so the splash follows the
// start-up while the caller keeps the GUI thread busy. GUI thread only.
class CSplashScreen : public CWindow
{
public:
  static constexpr int kInset = 10;

  CSplashScreen();
  ~CSplashScreen() override;

  // False (and nothing changes) when the resources have no such image.
  bool LoadImage(const char* path, double scale);
  void SetTopRightText(const char* text);
  void SetBottomLeftText(const char* text);
  int GetLineHeight() const { return m_lineHeight; }
  LightWidgets::CTextLightWidget& GetBottomLeft() { return m_bottomLeft; }
  LightWidgets::CTextLightWidget& GetTopRight() { return m_topRight; }
  LightWidgets::CBitmapLightWidget& GetPicture() { return m_picture; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  void PlaceTexts();

  LightWidgets::CTextLightWidget m_bottomLeft{true, true};
  LightWidgets::CTextLightWidget m_topRight{true, true};
  LightWidgets::CBitmapLightWidget m_picture;
  CLightWidgetAdapter m_host{&m_picture, false};
  int m_lineHeight = 12;
};

} // namespace Korva::GUI::Dialogs
