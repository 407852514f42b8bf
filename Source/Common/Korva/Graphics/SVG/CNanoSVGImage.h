#pragma once

#include "Korva/Graphics/SVG/SVGDocument.h"

#include <cstdint>
#include <memory>

namespace Korva::Graphics {
class IDrawSurface;

// A parsed SVG document.
class IConstSVGImage
{
public:
  // In pixels at 96 DPI.
  virtual double GetWidth() const = 0;
  virtual double GetHeight() const = 0;
  // All shapes in document coordinates at the current transform.
  virtual void Draw(IDrawSurface& surface) const = 0;
  virtual ~IConstSVGImage() = default;
};

class CNanoSVGImage : public IConstSVGImage
{
public:
  explicit CNanoSVGImage(std::unique_ptr<CSVGDocument> document) : m_document(std::move(document)) {}

  // Null for a null path or a file that cannot be read or parsed.
  static CNanoSVGImage* CreateFromFile(const char* path);
  // Null for null text or text that does not parse; the current colour is
  // 0x00BBGGRR.
  static CNanoSVGImage* CreateFromText(const char* text, std::uint32_t currentColour);

  double GetWidth() const override { return m_document != nullptr ? m_document->width : 0; }
  double GetHeight() const override { return m_document != nullptr ? m_document->height : 0; }
  void Draw(IDrawSurface& surface) const override;
  const CSVGDocument* GetDocument() const { return m_document.get(); }

private:
  std::unique_ptr<CSVGDocument> m_document;
};

// The renderer: every visible shape through the surface's paths and patterns.
void DrawSVGShapes(const CSVGDocument& document, IDrawSurface& surface);
} // namespace Korva::Graphics
