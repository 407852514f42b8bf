#pragma once

#include "Korva/Graphics/Text/CPrecomposedTextBuffer.h"
#include "Korva/Graphics/Surfaces/CairoPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <memory>

namespace Korva::Graphics {
class IFontDescription;

// The draw surface over one cairo context: almost every operation is one
// cairo call. All drawing state is cairo's (and follows SaveState and
// RestoreState) except the selected mask, which is the surface's own. The
// surface sets nothing at construction, so its defaults are cairo's.
// Nothing is locked: one thread at a time.
class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
  // Takes references of its own; the caller keeps and releases its own.
  explicit CairoDrawSurface(cairo_t* context);
  CairoDrawSurface(const CairoDrawSurface&) = delete;
  CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;
  ~CairoDrawSurface() override;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

  IDrawSettings& GetSettings() override { return *this; }
  IDrawPath& GetPath() override { return m_path; }
  IDrawPatternSelect& GetSource() override { return m_sourceSelector; }
  IDrawPatternSelect& GetMask() override { return m_maskSelector; }
  IDrawTransform& GetTransform() override { return *this; }
  IDrawClipping& GetClipping() override { return *this; }
  IDrawFont& GetFont() override { return *this; }
  IDrawPatternFactory& GetPatterns() override { return *this; }

  void Paint() override;
  void PaintWithAlpha(double alpha) override;
  void PaintWithMask() override;
  void PaintBlit(const CDrawRectangle& area, const CBitmapBlit& blit, int blendMode) override;
  void StrokePath() override;
  void FillPath() override;
  void ClipWithPath() override;
  void WriteText(const char* utf8) override;
  void SaveState() override;
  void RestoreState() override;
  void PushGroup() override;
  IDrawPattern* PopGroup() override;
  void ShowPage() override;
  void Flush() override;
  void MarkDirty() override;
  CDoublePair GetDeviceScale() override;
  void SnapToDevicePixels(double& x, double& y) override;
  bool HasError() override;

  // IDrawSettings
  void SetAntialias(int antialias) override;
  void SetBlendMode(int mode) override;
  void SetFillRule(int rule) override;
  void SetTolerance(double tolerance) override;
  void SetLineWidth(double width) override;
  void SetLineCap(int cap) override;
  void SetLineJoin(int join) override;
  void SetDash(const double* dashes, int count, double offset) override;

  // IDrawTransform
  void Translate(double x, double y) override;
  void Scale(double sx, double sy) override;
  void Rotate(double degrees) override;

  // IDrawClipping
  CDrawRectangle GetClipExtents() override;
  Containers::IConstIterator<CDrawRectangle>* GetClipRectangles() override;
  bool IsInClip(double x, double y) override;

  // IDrawFont
  CDrawRectangle GetTextExtents(const char* text, TextExtentMode mode) override;
  CDoublePair GetTextSize(const char* text, TextExtentMode mode) override;
  void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
  void SetFontSize(double size) override;
  void SetNativeFont(NativeFontRef font) override;
  void SetFont(const IFont* font) override;

  // IDrawPatternFactory
  IDrawPattern* NewRGB(double r, double g, double b) override;
  IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
  IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) override;
  IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
  IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                          double radius2) override;

  cairo_t* GetCairoContext() const { return m_context.get(); }
  // Replaces the mask, keeping one reference of its own (null empties it).
  void SetMaskPattern(cairo_pattern_t* pattern);

protected:
  // Drops the context for good (adapted surfaces detach from it).
  void ReleaseContext();

private:
  class CairoSourcePatternSelector : public IDrawPatternSelect
  {
  public:
    explicit CairoSourcePatternSelector(cairo_t* context);
    CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
    CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

  private:
    Platform::CairoContextHandle m_context;
  };

  class CairoMaskPatternSelector : public IDrawPatternSelect
  {
  public:
    explicit CairoMaskPatternSelector(CairoDrawSurface& surface) : m_surface(surface) {}
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

  private:
    // Takes over the creation reference; an unusable pattern empties the mask.
    void Adopt(cairo_pattern_t* created);
    CairoDrawSurface& m_surface;
  };

  void ApplyFont(NativeFontRef nativeFont, const IFontDescription& description);
  // Takes over the creation reference of a new pattern: a drawing pattern on
  // it, or null when cairo could not make it.
  template <typename Pattern>
  Pattern* Wrap(cairo_pattern_t* created);

  Platform::CairoContextHandle m_context;
  CairoPath m_path;
  Platform::CairoPatternHandle m_mask;
  mutable std::unique_ptr<IBitmap> m_targetBitmap;
  CairoMaskPatternSelector m_maskSelector;
  CairoSourcePatternSelector m_sourceSelector;
  CPrecomposedTextBuffer m_text;
};
} // namespace Korva::Graphics
