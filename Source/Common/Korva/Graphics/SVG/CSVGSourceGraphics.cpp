/*
 * Wraps inline SVG mark-up in an svg element, parses it and shows the result through an embedded
 * drawer set in by the margins. Setters only mark the document stale; Draw and the hit tests call
 * BuildIfNeeded, which writes the text, parses it and gives the image to m_embedded. SetSize keeps
 * the embedded size in step with the outer one. SizeToContent goes the other way, measuring the
 * document and deriving both sizes from it.
 */
#include "Korva/Graphics/SVG/CSVGSourceGraphics.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Serialization/Xml/EscapeXmlText.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace Korva::Graphics {
namespace {
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Writes six decimals, so 1.5 becomes "1.500000".
std::string Fixed(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}
} // namespace

void CSVGSourceGraphics::Invalidate()
{
  m_rebuildNeeded = true;
  RedrawAll();
}

void CSVGSourceGraphics::SetSource(const char* text, const Containers::IConstNamedAttributes& attributes)
{
  m_attributes = attributes;
  m_sourceText.SetString(text);
  Invalidate();
}

void CSVGSourceGraphics::SetSourceText(const char* text)
{
  m_sourceText.SetString(text);
  Invalidate();
}

void CSVGSourceGraphics::SetScale(double scale)
{
  // An unchanged value returns early, which spares a redraw and another parse.
  if (scale == m_scale)
    return;
  m_scale = scale;
  Invalidate();
}

void CSVGSourceGraphics::SetColor(std::uint32_t colour)
{
  // The top byte is dropped before the comparison, so colours that differ only there count as
  // equal.
  colour &= 0xFFFFFF;
  if (colour == m_colour)
    return;
  m_colour = colour;
  Invalidate();
}

void CSVGSourceGraphics::SetHorizontalMargin(double margin)
{
  if (margin == m_horizontalMargin)
    return;
  m_horizontalMargin = margin;
  Invalidate();
}

void CSVGSourceGraphics::SetVerticalMargin(double margin)
{
  if (margin == m_verticalMargin)
    return;
  m_verticalMargin = margin;
  Invalidate();
}

std::string CSVGSourceGraphics::BuildDocumentText(bool withSize) const
{
  std::string text = "<svg";
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_attributes.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_attributes.CreateValuesIterator());
  bool hasViewBox = false;
  // The two iterators advance in step, pairing each name with its value, and the loop ends with
  // the shorter one.
  if (names != nullptr && values != nullptr)
    for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
      const char* name = names->GetCurrent();
      std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(values->GetCurrent()));
      text += std::string(" ") + name + "=\"" + (escaped != nullptr ? escaped.get() : "") + "\"";
      hasViewBox = hasViewBox || std::string(name) == "viewBox";
    }
  if (withSize)
  {
    const Core::C2DSize size = GetSize();
    // Sizes are converted to document units. A drawer of 220 by 120 at scale 2 with margins of 10
    // gives w = 110 - 10 = 100 and h = 60 - 10 = 50; the embedded drawer is 200 by 100, which
    // restores the scale of 2.
    const double k = m_scale > 0 ? 1 / m_scale : 0;
    const double w = size.width * k - 2 * m_horizontalMargin / m_scale;
    const double h = size.height * k - 2 * m_verticalMargin / m_scale;
    text += " width=\"" + Fixed(w) + "\" height=\"" + Fixed(h) + "\"";
    // A viewBox among the source's attributes wins; otherwise one document unit equals one unit of
    // the written width and height.
    if (!hasViewBox)
      text += " viewBox=\"0 0 " + Fixed(w) + " " + Fixed(h) + "\"";
  }
  text += ">\n";
  text += m_sourceText.GetString();
  text += "</svg>\n";
  return text;
}

void CSVGSourceGraphics::Build(bool withSize)
{
  const std::string text = BuildDocumentText(withSize);
  // m_embedded owns the new image. Text that does not parse gives null, and the embedded drawer
  // then draws nothing.
  m_embedded.SetImage(CNanoSVGImage::CreateFromText(text.c_str(), m_colour), true);
  m_embedded.SetHitCacheDirty();
  m_embedded.RedrawAll();
  // Cleared after a failed parse too, so bad text is not parsed again on every draw.
  m_rebuildNeeded = false;
}

void CSVGSourceGraphics::BuildIfNeeded()
{
  if (m_rebuildNeeded)
    Build(true);
}

void CSVGSourceGraphics::SetSize(const Core::C2DSize& size)
{
  if (size == GetSize())
  {
    C2DGraphicsBase::SetSize(size);
    return;
  }
  // The written width and height come from the drawer's size, so a new size makes the document
  // text stale.
  m_rebuildNeeded = true;
  // The margin is rounded before it is doubled: a side of 100 with margin 10.5 leaves 100 - 22 =
  // 78. Margins that use up the whole side give 0, never a negative size.
  auto inner = [](int side, double margin) {
    const int value = side - 2 * RoundHalfAway(margin);
    return value < 1 ? 0 : value;
  };
  const Core::C2DSize innerSize(inner(size.width, m_horizontalMargin), inner(size.height, m_verticalMargin));
  if (innerSize != m_embedded.GetSize())
    m_embedded.SetSize(innerSize);
  C2DGraphicsBase::SetSize(size);
  RedrawAll();
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
  BuildIfNeeded();
  surface.GetTransform().Translate(m_horizontalMargin, m_verticalMargin);
  m_embedded.Draw(surface);
}

// The point is in the drawer's coordinates, the embedded image starts after
// the margins.
bool CSVGSourceGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  BuildIfNeeded();
  return m_embedded.IsOpaqueAt(
      Core::C2DPoint(point.x - RoundHalfAway(m_horizontalMargin), point.y - RoundHalfAway(m_verticalMargin)));
}

bool CSVGSourceGraphics::SetOpacity(double)
{
  BuildIfNeeded();
  return false;
}

bool CSVGSourceGraphics::IsTransparent()
{
  BuildIfNeeded();
  return m_embedded.IsTransparent();
}

void CSVGSourceGraphics::SizeToContent()
{
  // Built without size attributes, so that the image reports the size its own mark-up gives.
  if (m_rebuildNeeded || m_embedded.GetImage() == nullptr)
    Build(false);
  const IConstSVGImage* image = m_embedded.GetImage();
  const int w = image != nullptr ? RoundHalfAway(image->GetWidth()) : 0;
  const int h = image != nullptr ? RoundHalfAway(image->GetHeight()) : 0;
  // The embedded image is drawn at its size: the scaled one, as SetSize
  // gives it, since a later SetSize to this very size changes nothing.
  const Core::C2DSize scaled(RoundHalfAway(w * m_scale), RoundHalfAway(h * m_scale));
  m_embedded.SetSize(scaled);
  // The base version is called because this class's SetSize would work out the embedded size again
  // from the margins. A 33 by 20 document at scale 1.5 with margins of 4 gives an embedded 50 by
  // 30 and a drawer of 58 by 38.
  C2DGraphicsBase::SetSize(Core::C2DSize(scaled.width + RoundHalfAway(2 * m_horizontalMargin),
                                         scaled.height + RoundHalfAway(2 * m_verticalMargin)));
  // The next draw builds with the size attributes.
  m_rebuildNeeded = true;
}
} // namespace Korva::Graphics
