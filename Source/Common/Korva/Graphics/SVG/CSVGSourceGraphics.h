#pragma once

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Graphics/SVG/CSVGGraphics.h"

#include <cstdint>
#include <string>

namespace Korva::Graphics {
// An SVG drawer built from a skin's inline mark-up: the svg element's
// attributes, its inner text, a scale, a current colour and margins. The
// document is rebuilt and reparsed lazily, only after one of them changed.
// Main thread only.
class CSVGSourceGraphics : public C2DGraphicsBase
{
public:
  CSVGSourceGraphics() = default;
  ~CSVGSourceGraphics() override = default;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  void SetSize(const Core::C2DSize& size) override;

  void SetSource(const char* text, const Containers::IConstNamedAttributes& attributes);
  void SetSourceText(const char* text);
  const char* GetSourceText() const { return m_sourceText.GetString(); }
  void SetScale(double scale);
  // 0x00BBGGRR: red in the low byte.
  void SetColor(std::uint32_t colour);
  std::uint32_t GetColor() const { return m_colour; }
  void SetHorizontalMargin(double margin);
  void SetVerticalMargin(double margin);
  void SizeToContent();

  // The document text a build parses; public for the tests of its layout.
  std::string BuildDocumentText(bool withSize) const;
  const CSVGGraphics& GetEmbedded() const { return m_embedded; }

private:
  void Build(bool withSize);
  void BuildIfNeeded();
  void Invalidate();

  Containers::CNamedAttributes m_attributes;
  Core::CCharString m_sourceText;
  CSVGGraphics m_embedded;
  double m_scale = 1.0;
  double m_horizontalMargin = 0;
  double m_verticalMargin = 0;
  std::uint32_t m_colour = 0;
  bool m_rebuildNeeded = false;
};
} // namespace Korva::Graphics
