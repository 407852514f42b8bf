/*
 * Joins SVG parsing to drawing: the factories move a parsed document into a new image that owns
 * it, and Draw hands that document to DrawSVGShapes.
 */
#include "Korva/Graphics/SVG/CNanoSVGImage.h"

#include "Korva/Graphics/SVG/SVGParser.h"

#include <cstring>

namespace Korva::Graphics {
CNanoSVGImage* CNanoSVGImage::CreateFromFile(const char* path)
{
  std::unique_ptr<CSVGDocument> document = ParseSVGFile(path);
  // The caller receives a raw pointer and must take ownership of it.
  return document != nullptr ? new CNanoSVGImage(std::move(document)) : nullptr;
}

CNanoSVGImage* CNanoSVGImage::CreateFromText(const char* text, std::uint32_t currentColour)
{
  if (text == nullptr)
    return nullptr;
  std::unique_ptr<CSVGDocument> document = ParseSVGText(text, std::strlen(text), currentColour);
  return document != nullptr ? new CNanoSVGImage(std::move(document)) : nullptr;
}

void CNanoSVGImage::Draw(IDrawSurface& surface) const
{
  if (m_document != nullptr)
    DrawSVGShapes(*m_document, surface);
}
} // namespace Korva::Graphics
