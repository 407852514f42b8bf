/*
 * Keeps lines of text, sizes the graphic to fit them and draws them. Each change to the lines or
 * the scale goes through UpdateSize, so the size is current before the next Draw. UpdateSize and
 * Draw share the 5 unit margin and the 1.5 line spacing as separate literals, which must be
 * changed together.
 */
#include "Korva/GUI/Dialogs/CLogTextDrawer.h"

#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextMeasuring.h"

#include <algorithm>
#include <cmath>

namespace Korva::GUI::Dialogs {

CLogTextDrawer::CLogTextDrawer() : m_font(Graphics::CFontManager::GetDefaultFont().Clone())
{
  UpdateSize();
}

// Defaulted here because the header only declares IFont, and unique_ptr needs the full type to
// delete it.
CLogTextDrawer::~CLogTextDrawer() = default;

void CLogTextDrawer::AddLine(const char* text)
{
  if (text == nullptr)
    return;
  m_lines.emplace_back(text);
  UpdateSize();
}

void CLogTextDrawer::RemoveAllLines()
{
  m_lines.clear();
  UpdateSize();
}

std::string CLogTextDrawer::GetText() const
{
  std::string text;
  text.reserve(1024);
  for (const std::string& line : m_lines)
    text.append(line).append("\n");
  return text;
}

bool CLogTextDrawer::SetOpacity(double opacity)
{
  // Only stored; Draw uses it as the alpha of the text colour.
  m_opacity = opacity;
  return true;
}

void CLogTextDrawer::Refresh(double scale)
{
  // Line widths are measured at this scale, so the size must be worked out again.
  m_scale = scale;
  UpdateSize();
}

void CLogTextDrawer::UpdateSize()
{
  if (m_lines.empty())
  {
    SetSize(Core::C2DSize(10, 10));
    return;
  }
  const double fontSize = m_font->GetNativeSize(nullptr);
  int widest = 0;
  for (const std::string& line : m_lines)
    widest = std::max(widest, Graphics::MeasureTextSize(line.c_str(), m_font.get(), nullptr, m_scale).width);
  // Three lines at font size 12 give 10 + 3 × 18 = 64. Draw puts them at y = 17, 35 and 53, which
  // leaves 11 below the last one.
  const double height = 10 + static_cast<double>(m_lines.size()) * 1.5 * fontSize;
  SetSize(Core::C2DSize(static_cast<int>(std::lround(10.0 + widest)), static_cast<int>(std::lround(height))));
}

void CLogTextDrawer::Draw(Graphics::IDrawSurface& surface)
{
  const Graphics::CScopedDrawState state(surface);
  const Core::CColor colour = GetSystemColor(0);
  surface.GetFont().SetFont(m_font.get());
  const double fontSize = m_font->GetNativeSize(nullptr);
  double x = 5.0;
  double y = fontSize + 5.0;
  surface.GetSource().SetRGBA(colour.GetRed() / 255.0, colour.GetGreen() / 255.0, colour.GetBlue() / 255.0,
                              m_opacity);
  for (const std::string& line : m_lines)
  {
    // Snapping works on copies, so its rounding does not add up in y from line to line.
    double px = x;
    double py = y;
    surface.SnapToDevicePixels(px, py);
    surface.GetPath().MoveTo(px, py);
    surface.WriteText(line.c_str());
    y += 1.5 * fontSize;
  }
}

} // namespace Korva::GUI::Dialogs
