#pragma once

#include "Korva/Containers/IConstIterator.h"
#include "Korva/Graphics/Surfaces/DrawTypes.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/CoreText/CTFont.h"

namespace Korva::Graphics {
class IBitmap;
struct CBitmapBlit;
class IDrawPath;
class IDrawPattern;
class IDrawPatternSelect;
class IFont;
class IGradientDrawPattern;

using CDrawRectangle = Geometry::Rectangle<double>;
using NativeFontRef = Platform::CTFontRef;

// The facets of a draw surface. Each is a part of the surface itself: the
// getters never fail and the facets live as long as the surface.
class IDrawSettings
{
public:
  virtual void SetAntialias(int antialias) = 0;
  virtual void SetBlendMode(int mode) = 0;
  virtual void SetFillRule(int rule) = 0;
  virtual void SetTolerance(double tolerance) = 0;
  virtual void SetLineWidth(double width) = 0;
  virtual void SetLineCap(int cap) = 0;
  virtual void SetLineJoin(int join) = 0;
  virtual void SetDash(const double* dashes, int count, double offset) = 0;
  virtual ~IDrawSettings() = default;
};

class IDrawTransform
{
public:
  virtual void Translate(double x, double y) = 0;
  virtual void Scale(double sx, double sy) = 0;
  // Degrees; quarter turns are exact.
  virtual void Rotate(double degrees) = 0;
  virtual ~IDrawTransform() = default;
};

class IDrawClipping
{
public:
  virtual CDrawRectangle GetClipExtents() = 0;
  // Null when the clip is no set of rectangles; the caller owns the iterator.
  virtual Containers::IConstIterator<CDrawRectangle>* GetClipRectangles() = 0;
  virtual bool IsInClip(double x, double y) = 0;
  virtual ~IDrawClipping() = default;
};

class IDrawFont
{
public:
  virtual CDrawRectangle GetTextExtents(const char* text, TextExtentMode mode) = 0;
  virtual CDoublePair GetTextSize(const char* text, TextExtentMode mode) = 0;
  virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
  virtual void SetFontSize(double size) = 0;
  virtual void SetNativeFont(NativeFontRef font) = 0;
  virtual void SetFont(const IFont* font) = 0;
  virtual ~IDrawFont() = default;
};

// Every result is new (the caller owns it) or null.
class IDrawPatternFactory
{
public:
  virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
  virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
  // Puts the bitmap's top-left corner on user point (x, y).
  virtual IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) = 0;
  virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
  virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                                  double radius2) = 0;
  virtual ~IDrawPatternFactory() = default;
};

// The drawing context of every drawer, widget, image and script. Coordinates
// are doubles with y growing downwards, angles degrees, colours 0..1. A
// surface is used by one thread at a time.
class IDrawSurface : public virtual Runtime::IDynamicObject
{
public:
  // The cairo context (cairo_t*) behind the surface.
  static constexpr const char* kCairoContextId = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
  // The native graphics context behind the cairo target, or null.
  static constexpr const char* kNativeContextId = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
  // An IBitmap* view of the cairo target, owned by the surface.
  static constexpr const char* kTargetBitmapId = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

  ~IDrawSurface() override = default;
  virtual IDrawSettings& GetSettings() = 0;
  virtual IDrawPath& GetPath() = 0;
  virtual IDrawPatternSelect& GetSource() = 0;
  virtual IDrawPatternSelect& GetMask() = 0;
  virtual IDrawTransform& GetTransform() = 0;
  virtual IDrawClipping& GetClipping() = 0;
  virtual IDrawFont& GetFont() = 0;
  virtual IDrawPatternFactory& GetPatterns() = 0;
  virtual void Paint() = 0;
  virtual void PaintWithAlpha(double alpha) = 0;
  virtual void PaintWithMask() = 0;
  // Paints a blit within area (user coordinates, the blit's origin at the
  // area's top-left corner), clipped to the area and filtered bilinearly,
  // with the blend mode given (a negative one keeps the current), and
  // leaves the state as it was: SaveState, a clip, a translation, the
  // source and a paint in one call.
  virtual void PaintBlit(const CDrawRectangle& area, const CBitmapBlit& blit, int blendMode) = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void ClipWithPath() = 0;
  virtual void WriteText(const char* utf8) = 0;
  // Every SaveState needs its RestoreState on each way out of the code that
  // saved; CScopedDrawState pairs them for a scope.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  virtual void PushGroup() = 0;
  virtual IDrawPattern* PopGroup() = 0;
  virtual void ShowPage() = 0;
  virtual void Flush() = 0;
  virtual void MarkDirty() = 0;
  virtual CDoublePair GetDeviceScale() = 0;
  virtual void SnapToDevicePixels(double& x, double& y) = 0;
  virtual bool HasError() = 0;
};
} // namespace Korva::Graphics
