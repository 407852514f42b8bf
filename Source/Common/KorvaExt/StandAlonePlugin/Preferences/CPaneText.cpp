/*
 * Wraps a text light widget in a view of its own; each SetText stores the string, hands it to the
 * light widget and then refits both sizes.
 */
#include "KorvaExt/StandAlonePlugin/Preferences/CPaneText.h"

namespace KorvaExt::StandAlonePlugin {
using Korva::Core::C2DSize;

CPaneText::CPaneText(const char* text, int width)
    : CLightWidgetAdapter(new Korva::GUI::LightWidgets::CTextLightWidget(true, true), true),
      m_text(*dynamic_cast<Korva::GUI::LightWidgets::CTextLightWidget*>(GetRoot())), m_width(width)
{
  SetMouseSensitive(false);
  Korva::Graphics::CTextFormat format = m_text.GetTextDrawer().GetTextFormat();
  format.horizontalAlignment = Korva::Graphics::CTextFormat::kAlignTopOrLeft;
  m_text.GetTextDrawer().SetTextFormat(format);
  SetText(text);
}

void CPaneText::SetText(const char* text)
{
  m_value = text != nullptr ? text : "";
  m_text.GetText().SetValue(m_value.c_str());
  FitSize();
}


// The drawer follows its text; a given width keeps the labels of a column
// aligned.
void CPaneText::FitSize()
{
  // Measured after SetValue, so that the new text counts. With a width of 360, a text measuring 85
  // by 15 gives 360 by 15; with 0 it stays 85 by 15.
  const C2DSize natural = m_text.GetGraphics()->GetSize();
  const C2DSize size{m_width > 0 ? m_width : natural.width, natural.height};
  m_text.SetSize(size);
  SetSize(size);
}
} // namespace KorvaExt::StandAlonePlugin
