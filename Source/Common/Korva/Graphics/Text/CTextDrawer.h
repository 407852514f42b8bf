#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Text/CTextFormat.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

#include <string>
#include <vector>

namespace Korva::Graphics {
class IFont;

// Shows one observed text: labels, value displays and text widgets. It keeps
// its font, colours, alignment, rotation, case transform and fit mode,
// redraws when the text or a setting changes, can size itself to its text,
// and shortens a text too wide for it. GUI thread; its change command runs
// on the thread that fires the text's change event.
class CTextDrawer : public C2DGraphicsBase
{
public:
  enum ETextTransform : int
  {
    kTransformNone = 0,
    kTransformLowerCase = 1,
    kTransformUpperCase = 2,
  };

  // The text source is not owned and must outlive the drawer.
  CTextDrawer(Core::TIConstValue<const char*>& textSource, bool autoSize);
  ~CTextDrawer() override;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  // Applies the opacity only to a transparent drawer; one that paints its
  // background stays opaque. Returns the transparent flag.
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return m_transparent; }
  void Refresh(double scaleFactor) override;

  void SetFont(const IFont& font);
  const IFont& GetFont() const { return *m_font; }
  void SetTextFormat(const CTextFormat& format);
  const CTextFormat& GetTextFormat() const { return m_format; }
  void SetTextColor(const Core::CColor& colour);
  const Core::CColor& GetTextColor() const { return m_textColour; }
  void SetBackgroundColor(const Core::CColor& colour);
  const Core::CColor& GetBackgroundColor() const { return m_backgroundColour; }
  void SetTransparent(bool transparent);
  // 0 none, 1 truncate, 2 ellipsis, 3 abbreviate.
  void SetFitMode(int mode);
  int GetFitMode() const { return m_fitMode; }
  void SetTextTransform(int transform);
  void SetAutoSize(bool autoSize);
  void SetAutoSize(bool width, bool height);
  void UpdateAutoSize();
  // The text's box: its extents plus the margin, grown for the rotation.
  // With word break (and no rotation) the text is wrapped at the current
  // width and the box is that of its lines.
  Core::C2DSize ComputeTextSize();

private:
  void OnTextChanged();
  Core::CCharString GetTransformedText() const;
  void SetStale();
  bool Wraps() const;
  // The wrapped lines for the current width and their line height, from the
  // cache when it is fresh.
  const std::vector<std::string>& WrappedLines();
  void DrawWrapped(IDrawSurface& surface, const Core::C2DSize& size);

  Core::TIConstValue<const char*>& m_textSource;
  IFont* m_font;
  CTextFormat m_format;
  Core::CColor m_textColour;
  Core::CColor m_backgroundColour;
  bool m_transparent = false;
  bool m_autoWidth;
  bool m_autoHeight;
  int m_fitMode = 0;
  int m_textTransform = kTransformNone;
  Core::TCommand<CTextDrawer> m_changed{this, &CTextDrawer::OnTextChanged};
  double m_opacity = 1.0;
  double m_measuringScale = 1.0;
  Geometry::Rectangle<double> m_extents;
  bool m_extentsStale = true;
  // The cache of WrappedLines: stale with the extents, or for another width.
  std::vector<std::string> m_lines;
  int m_linesWidth = -1;
};
} // namespace Korva::Graphics
