/*
 * Draws and sizes one observed text, working from cached extents. Changes of text, font, case
 * transform or scale mark the extents stale, and they are measured again when next needed.
 * Auto-sizing writes the computed box back through SetSize, for the chosen dimensions alone.
 * Wrapped text is drawn line by line; other text is first fitted to the width, then drawn once.
 */
#include "Korva/Graphics/Text/CTextDrawer.h"

#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/CaseTransforms.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Korva/Graphics/Text/TextWrapping.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Korva::Graphics {
// Clones the shared default font, so that the drawer owns a font it can delete or replace.
CTextDrawer::CTextDrawer(Core::TIConstValue<const char*>& textSource, bool autoSize)
    : m_textSource(textSource), m_font(CFontManager::GetDefaultFont().Clone()), m_autoWidth(autoSize),
      m_autoHeight(autoSize)
{
  m_textSource.GetValueChangedEvent().AddListener(m_changed);
  if (autoSize)
    UpdateAutoSize();
}

CTextDrawer::~CTextDrawer()
{
  // The text source outlives the drawer, so the command must be unhooked before this object goes.
  m_textSource.GetValueChangedEvent().RemoveListener(&m_changed);
  delete m_font;
}

Core::CCharString CTextDrawer::GetTransformedText() const
{
  const char* text = m_textSource.GetValue();
  if (text == nullptr || m_textTransform == kTransformNone)
    return Core::CCharString(text);
  // The transform functions return array-new'ed copies, hence char[]. A value other than none or
  // lower case gives upper case.
  std::unique_ptr<char[]> transformed(m_textTransform == kTransformLowerCase ? ToLowerCase(text) : ToUpperCase(text));
  return Core::CCharString(transformed.get());
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  const CScopedDrawState saved(surface);
  if (!m_transparent)
  {
    SetSourceColor(surface, m_backgroundColour, m_opacity);
    surface.Paint();
  }
  SetSourceColor(surface, m_textColour, m_opacity);
  surface.GetFont().SetFont(m_font);
  const char* sourceText = m_textSource.GetValue();
  if (sourceText != nullptr && Wraps())
    DrawWrapped(surface, size);
  else if (sourceText != nullptr)
  {
    Core::CCharString text = GetTransformedText();
    const Core::CCharString fitted =
        FitTextToWidth(surface, text.GetString(), size.width, static_cast<EFitMode>(m_fitMode));
    // The cached extents describe the whole text, so they are passed on only when fitting left it
    // unchanged; a shortened text is measured afresh by DrawTextInRect.
    const bool unchanged = fitted == text;
    if (unchanged && m_extentsStale)
    {
      m_extents = MeasureText(text.GetString(), m_font, &surface, 1.0);
      m_extentsStale = false;
    }
    DrawTextInRect(surface, fitted.GetString(), Core::C2DRectangle(0, 0, size.width, size.height), m_format,
                   unchanged ? &m_extents : nullptr);
  }
}

bool CTextDrawer::SetOpacity(double opacity)
{
  m_opacity = m_transparent ? opacity : 1.0;
  return m_transparent;
}

void CTextDrawer::Refresh(double scaleFactor)
{
  if (scaleFactor == m_measuringScale)
    return;
  m_measuringScale = scaleFactor;
  m_extentsStale = true;
  if (m_autoWidth || m_autoHeight)
    UpdateAutoSize();
}

void CTextDrawer::SetStale()
{
  m_extentsStale = true;
  RedrawAll();
}

void CTextDrawer::SetFont(const IFont& font)
{
  // Cloned before the delete, because the argument may be this drawer's own font, as returned by
  // GetFont.
  IFont* clone = font.Clone();
  delete m_font;
  m_font = clone;
  // Marking the extents stale has to come before UpdateAutoSize, which would otherwise size the
  // drawer by the old font.
  SetStale();
  UpdateAutoSize();
}

void CTextDrawer::SetTextFormat(const CTextFormat& format)
{
  m_format = format;
  RedrawAll();
  // Measuring does not involve the format, so the extents stay valid; only the box made from them
  // has to be worked out again.
  UpdateAutoSize();
}

void CTextDrawer::SetTextColor(const Core::CColor& colour)
{
  if (colour == m_textColour)
    return;
  m_textColour = colour;
  RedrawAll();
}

void CTextDrawer::SetBackgroundColor(const Core::CColor& colour)
{
  if (colour == m_backgroundColour)
    return;
  m_backgroundColour = colour;
  RedrawAll();
}

void CTextDrawer::SetTransparent(bool transparent)
{
  if (transparent == m_transparent)
    return;
  m_transparent = transparent;
  RedrawAll();
}

void CTextDrawer::SetFitMode(int mode)
{
  if (mode == m_fitMode)
    return;
  m_fitMode = mode;
  RedrawAll();
}

void CTextDrawer::SetTextTransform(int transform)
{
  if (transform == m_textTransform)
    return;
  m_textTransform = transform;
  SetStale();
}

void CTextDrawer::SetAutoSize(bool autoSize)
{
  if (autoSize == m_autoWidth && autoSize == m_autoHeight)
    return;
  m_autoWidth = m_autoHeight = autoSize;
  // Switching auto-size off leaves the last size in place.
  if (autoSize)
    UpdateAutoSize();
}

void CTextDrawer::SetAutoSize(bool width, bool height)
{
  if (width == m_autoWidth && height == m_autoHeight)
    return;
  m_autoWidth = width;
  m_autoHeight = height;
  if (width || height)
    UpdateAutoSize();
}

void CTextDrawer::UpdateAutoSize()
{
  if (!m_autoWidth && !m_autoHeight)
    return;
  Core::C2DSize size = ComputeTextSize();
  const Core::C2DSize current = GetSize();
  if (!m_autoHeight)
    size.height = current.height;
  if (!m_autoWidth)
    size.width = current.width;
  SetSize(size);
}

Core::C2DSize CTextDrawer::ComputeTextSize()
{
  if (m_extentsStale)
  {
    const Core::CCharString text = GetTransformedText();
    m_extents = MeasureText(text.GetString(), m_font, nullptr, m_measuringScale);
    m_extentsStale = false;
    // Makes WrappedLines wrap again even when the width has not changed, since the text or font
    // may have.
    m_linesWidth = -1;
  }
  if (Wraps())
  {
    const std::vector<std::string>& lines = WrappedLines();
    double widest = 0;
    for (const std::string& line : lines)
      widest = std::max(widest, MeasureText(line.c_str(), m_font, nullptr, m_measuringScale).sizeX);
    // Three lines with extents 14 high give 42, and the margin added by GetRotatedTextSize makes
    // the box 45 high.
    const double size[2] = {widest, m_extents.sizeY * static_cast<double>(lines.size())};
    return GetRotatedTextSize(size, m_format);
  }
  const double size[2] = {m_extents.sizeX, m_extents.sizeY};
  return GetRotatedTextSize(size, m_format);
}

// Rotated text keeps one line.
bool CTextDrawer::Wraps() const
{
  return (m_format.flags & CTextFormat::kWordBreak) != 0 && m_format.angle == 0;
}

const std::vector<std::string>& CTextDrawer::WrappedLines()
{
  const int width = GetSize().width;
  // ComputeTextSize clears the stale flag before it calls back here, so these mutual calls end
  // after one turn.
  if (m_extentsStale)
    (void)ComputeTextSize();
  if (width != m_linesWidth)
  {
    // The same 3-unit margin the box adds to the text.
    const Core::CCharString text = GetTransformedText();
    m_lines = WrapText(text.GetString(), m_font, nullptr, m_measuringScale, width - 3.0);
    m_linesWidth = width;
  }
  return m_lines;
}

// The lines one under the other, the block placed by the vertical
// alignment and each line by the horizontal one.
void CTextDrawer::DrawWrapped(IDrawSurface& surface, const Core::C2DSize& size)
{
  // Has to come before m_extents is read, as it refreshes stale extents.
  const std::vector<std::string>& lines = WrappedLines();
  const double lineHeight = m_extents.sizeY;
  const double block = lineHeight * static_cast<double>(lines.size()) + 3;
  // In a box 100 high, three lines of 14 make a block of 45: top is 27.5 when centred and 55 at
  // the bottom. A block taller than the box gets a negative top in both cases.
  double top = 0;
  if (m_format.verticalAlignment == CTextFormat::kAlignCentre)
    top = (size.height - block) / 2;
  else if (m_format.verticalAlignment == CTextFormat::kAlignBottomOrRight)
    top = size.height - block;
  CTextFormat lineFormat = m_format;
  // The block's alignment is already in top; each line is just centred in its own box, which is
  // the line height plus the margin.
  lineFormat.verticalAlignment = CTextFormat::kAlignCentre;
  const int lineBox = static_cast<int>(std::lround(lineHeight + 3));
  for (std::size_t index = 0; index < lines.size(); ++index)
  {
    const int y = static_cast<int>(std::lround(top + lineHeight * static_cast<double>(index)));
    DrawTextInRect(surface, lines[index].c_str(), Core::C2DRectangle(0, y, size.width, lineBox), lineFormat, nullptr);
  }
}

void CTextDrawer::OnTextChanged()
{
  SetStale();
  UpdateAutoSize();
}
} // namespace Korva::Graphics
