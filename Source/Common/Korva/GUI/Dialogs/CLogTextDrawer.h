#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
class IFont;
}

namespace Korva::GUI::Dialogs {

// Lines of text drawn from the top left in one font and the system text
// colour, sized to them: 10 + n × 1.5 × the font size high and 10 + the
// widest line wide (10 × 10 without lines). GUI thread only.
class CLogTextDrawer : public Graphics::C2DGraphicsBase
{
public:
  CLogTextDrawer();
  ~CLogTextDrawer() override;

  // Null is ignored.
  void AddLine(const char* text);
  void RemoveAllLines();
  const std::vector<std::string>& GetLines() const { return m_lines; }
  // Every line followed by a line feed.
  std::string GetText() const;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }
  void Refresh(double scale) override;

private:
  void UpdateSize();

  std::unique_ptr<Graphics::IFont> m_font;
  std::vector<std::string> m_lines;
  double m_scale = 1.0;
  double m_opacity = 1.0;
};

} // namespace Korva::GUI::Dialogs
