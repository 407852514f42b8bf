/*
 * Sets up a fixed text widget inside its own view and sizes both to the text. All the work is done
 * in the constructor, in the order alignment, font, text, size.
 */
#include "Korva/AppEngine/PluginEditor/Settings/CSettingsLabel.h"

#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/IFontDescription.h"

namespace Korva::Audio::Plugin {
using GUI::LightWidgets::COpacityTextLightWidget;

CSettingsLabel::CSettingsLabel(const char* text, EStyle style)
    : CLightWidgetAdapter(new COpacityTextLightWidget(true, true), true),
      m_text(*dynamic_cast<COpacityTextLightWidget*>(GetRoot())), m_value(text != nullptr ? text : "")
{
  // Keeps the label from taking mouse input.
  SetMouseSensitive(false);
  Graphics::CTextDrawer& drawer = m_text.GetTextDrawer();
  Graphics::CTextFormat format = drawer.GetTextFormat();
  format.horizontalAlignment = Graphics::CTextFormat::kAlignTopOrLeft;
  drawer.SetTextFormat(format);
  // Plain labels keep the drawer's own font; both other styles are bold, and one adds italics.
  if (style != kPlain)
  {
    Graphics::CFontDescription description(Graphics::CFontManager::GetDefaultFontDescription());
    description.SetWeight(Graphics::IFontDescription::kWeightBold);
    description.SetItalic(style == kBoldItalic);
    const Graphics::CSharedFont font(Graphics::CFontManager::GetInstance(), description);
    drawer.SetFont(font);
  }
  m_text.GetText().SetValue(m_value.c_str());
  // Measured last, since font and text both decide the size.
  const Core::C2DSize size = m_text.GetGraphics()->GetSize();
  m_text.SetSize(size);
  SetSize(size);
}

} // namespace Korva::Audio::Plugin
