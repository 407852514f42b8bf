/*
 * Draws two text lines over a picture that fills a window. The texts are children of the picture,
 * and the host adapter shows the picture in the window. Sizes flow one way, from image to picture
 * to host to window, so the image has to be loaded before the window is created. Text positions
 * are derived from the host's size and are worked out again after each change of image or text.
 */
#include "Korva/GUI/Dialogs/CSplashScreen.h"

#include "Korva/GUI/Resources/CResourcesManager.h"
#include "Korva/Graphics/Resources/IGraphicResourcesManager.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"

#include <cmath>
#include <memory>

namespace Korva::GUI::Dialogs {
namespace NG = Platform::NativeGUI;

CSplashScreen::CSplashScreen()
{
  std::unique_ptr<Graphics::IFont> font(Graphics::CFontManager::GetDefaultFont().Clone());
  font->GetDescription().SetFaceName("Arial");
  font->GetDescription().SetSize(12, 1);
  // Rounded up to whole pixels: a height of 13.2 gives 14.
  m_lineHeight = static_cast<int>(std::ceil(font->GetNativeSize(nullptr)));
  for (LightWidgets::CTextLightWidget* text : {&m_bottomLeft, &m_topRight})
  {
    text->GetTextDrawer().SetAutoSize(true, true);
    text->GetTextDrawer().SetFont(*font);
    text->GetTextDrawer().SetTextColor(Core::CColor(255, 255, 255));
    text->SetParent(&m_picture, false, nullptr);
  }
}

CSplashScreen::~CSplashScreen()
{
  if (HasNativeWindow())
    CWindowBase::Close();
}

bool CSplashScreen::LoadImage(const char* path, double scale)
{
  Graphics::ISharedImageResource* image =
      GetResourcesManager().GetGraphicResourcesManager().CreateImageResource(path, scale);
  if (image == nullptr)
    return false;
  m_picture.GetImageGraphics().SetImage(image, nullptr);
  m_picture.GetImageGraphics().SetSizeFromFirstImage();
  m_picture.SetSize(m_picture.GetImageGraphics().GetSize());
  // The host must have its new size before PlaceTexts, which reads it.
  m_host.SetSize(m_picture.GetSize());
  PlaceTexts();
  return true;
}

void CSplashScreen::PlaceTexts()
{
  const Core::C2DSize size = m_host.GetSize();
  // With a height of 300 and a line height of 14, the top of the line is at 300 - 14 - 10 = 276.
  m_bottomLeft.SetPosition(Core::C2DPoint(kInset, size.height - m_lineHeight - kInset));
  // The right edge stays fixed, so a longer text has to start further left.
  const int width = m_topRight.GetGraphics()->GetSize().width;
  m_topRight.SetPosition(Core::C2DPoint(size.width - width - kInset, kInset));
}

void CSplashScreen::SetTopRightText(const char* text)
{
  m_topRight.GetText().SetValue(text);
  PlaceTexts();
  m_host.RedrawNow();
}

void CSplashScreen::SetBottomLeftText(const char* text)
{
  m_bottomLeft.GetText().SetValue(text);
  PlaceTexts();
  m_host.RedrawNow();
}

bool CSplashScreen::CreateNative(NG::INativeWindow* parent)
{
  SetSize(m_host.GetSize());
  if (!CreateNativeWindow(parent, NG::kWindowBorderless | NG::kWindowToolPanel))
    return false;
  if (!m_host.Create(static_cast<IWindow&>(*this)))
    return false;
  PlaceTexts();
  CenterWindow(*this);
  RedrawNow();
  return true;
}

} // namespace Korva::GUI::Dialogs
