#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korva::Graphics {
class IDrawSurface;
} // namespace Korva::Graphics

namespace Korva::AngelScriptEngine {

class DrawSurfaceWrapper;

// The objects behind the script types of "Kv::Graphics". The counts are
// plain integers: graphics objects stay on the thread of the script that
// made them (they never travel in thread messages).
//
// A script may keep any handle as long as it likes, so no wrapper lets a
// handle reach an object that is gone:
// - a context built on a bitmap keeps the bitmap, and a pattern keeps its
//   context, so nothing outlives what it draws into;
// - a context of the current render ("GetCurrentContext") draws only while
//   that render runs on the script's thread: later, every operation of it,
//   of its facets and of its patterns raises a script exception instead of
//   reaching the canvas's surface, which may be gone;
// - the facets (settings, path, source, ...) are parts of their context and
//   count on it, so a handle to a facet keeps the whole context.

// The values of the script types "XYCoordinates" and "Rectangle".
// Plain aggregates (the script library copies them as bytes).
struct SScriptXY
{
  double x;
  double y;
};
struct SScriptRectangle
{
  SScriptXY origin;
  SScriptXY size;
};

// "Bitmap": a bitmap the script created or loaded.
class BitmapWrapper
{
public:
  // Takes the bitmap.
  explicit BitmapWrapper(Graphics::IBitmap* bitmap) : m_bitmap(bitmap) {}
  BitmapWrapper(const BitmapWrapper&) = delete;
  BitmapWrapper& operator=(const BitmapWrapper&) = delete;

  void AddRef() { ++m_refCount; }
  void Release();
  int GetWidth() const;
  int GetHeight() const;
  // A new context drawing into the bitmap's pixels, or null when the bitmap
  // gives no surface.
  DrawSurfaceWrapper* BuildContext();
  Graphics::IBitmap& GetBitmap() const { return *m_bitmap; }

private:
  ~BitmapWrapper();

  std::unique_ptr<Graphics::IBitmap> m_bitmap;
  std::int32_t m_refCount = 1;
};

// The facets of a context. Each forwards to the surface when the context
// can still draw, and counts on its context.
class DrawFacetBase
{
public:
  explicit DrawFacetBase(DrawSurfaceWrapper& context) : m_context(context) {}
  DrawFacetBase(const DrawFacetBase&) = delete;
  DrawFacetBase& operator=(const DrawFacetBase&) = delete;
  void AddRef();
  void Release();

protected:
  // The surface, or null after raising the script exception.
  Graphics::IDrawSurface* Usable() const;

  DrawSurfaceWrapper& m_context;
};

class DrawSettingsFacet : public DrawFacetBase
{
public:
  using DrawFacetBase::DrawFacetBase;
  void SetLineWidth(double width);
  void SetBlendMode(int mode);
};

class DrawPathFacet : public DrawFacetBase
{
public:
  using DrawFacetBase::DrawFacetBase;
  void MoveTo(double x, double y);
  void RelMoveTo(double dx, double dy);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void RelLineTo(double dx, double dy);
  void RelCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void Arc(double xc, double yc, double radius, double angle1, double angle2);
  void ArcNegative(double xc, double yc, double radius, double angle1, double angle2);
  void Rectangle(double x, double y, double w, double h);
  void Text(const std::string& text);
  void NewSubPath();
  void Close();
  void Clear();
};

class DrawTransformFacet : public DrawFacetBase
{
public:
  using DrawFacetBase::DrawFacetBase;
  void Translate(double x, double y);
  void Scale(double sx, double sy);
  void Rotate(double degrees);
};

// The source or the mask selector.
class DrawPatternSelectFacet : public DrawFacetBase
{
public:
  DrawPatternSelectFacet(DrawSurfaceWrapper& context, bool mask) : DrawFacetBase(context), m_mask(mask) {}
  void SetRGB(double r, double g, double b);
  void SetRGBA(double r, double g, double b, double a);
  void SetBitmap(const BitmapWrapper& bitmap, double x, double y, int extend, int filter);

private:
  bool m_mask;
};

class DrawFontFacet : public DrawFacetBase
{
public:
  using DrawFacetBase::DrawFacetBase;
  void SelectFontFace(const std::string& family, int slant, int weight);
  void SetFontSize(double size);
  SScriptXY GetTextSize(const std::string& text, int mode);
  SScriptRectangle GetTextExtents(const std::string& text, int mode);
};

class DrawPatternWrapper;
class GradientDrawPatternWrapper;

class DrawPatternFactoryFacet : public DrawFacetBase
{
public:
  using DrawFacetBase::DrawFacetBase;
  DrawPatternWrapper* NewRGB(double r, double g, double b);
  DrawPatternWrapper* NewRGBA(double r, double g, double b, double a);
  GradientDrawPatternWrapper* NewLinearGradient(double x0, double y0, double x1, double y1);
  GradientDrawPatternWrapper* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                                double radius2);
};

// "Context": one whole draw surface, owned (built on a bitmap) or the
// surface of the render that was running when the script asked for it.
class DrawSurfaceWrapper
{
public:
  // Over the bitmap's new surface, keeping the bitmap; null when it gives
  // none.
  static DrawSurfaceWrapper* ForBitmap(BitmapWrapper& bitmap);
  // Over the surface of the innermost render of this thread; null with a
  // script exception outside any render.
  static DrawSurfaceWrapper* ForCurrentRender();
  DrawSurfaceWrapper(const DrawSurfaceWrapper&) = delete;
  DrawSurfaceWrapper& operator=(const DrawSurfaceWrapper&) = delete;

  void AddRef() { ++m_refCount; }
  void Release();
  // The surface when it may be drawn on; otherwise null, after raising a
  // script exception in the active script context.
  Graphics::IDrawSurface* Usable() const;

  DrawSettingsFacet* GetSettings() { return &m_settings; }
  DrawPathFacet* GetPath() { return &m_path; }
  DrawPatternSelectFacet* GetSource() { return &m_source; }
  DrawPatternSelectFacet* GetMask() { return &m_mask; }
  DrawTransformFacet* GetTransform() { return &m_transform; }
  DrawFontFacet* GetFont() { return &m_font; }
  DrawPatternFactoryFacet* GetPatterns() { return &m_patterns; }
  void Paint();
  void PaintWithAlpha(double alpha);
  void PaintWithMask();
  void StrokePath();
  void FillPath();
  void ClipWithPath();
  void WriteText(const std::string& text);
  void SaveState();
  void RestoreState();

private:
  DrawSurfaceWrapper(Graphics::IDrawSurface* surface, std::int32_t mode, BitmapWrapper* bitmap,
                     std::uint64_t renderId);
  ~DrawSurfaceWrapper();
  // Usable without the exception.
  Graphics::IDrawSurface* Drawable() const;

  Core::TOwnership<Graphics::IDrawSurface> m_surface;
  // The bitmap an owned surface draws into (one reference), else null.
  BitmapWrapper* m_bitmap;
  // The render a borrowed surface belongs to; 0 for an owned surface.
  std::uint64_t m_renderId;
  std::int32_t m_refCount = 1;
  // Surface states saved by the script and not restored yet; the context
  // restores them before the render's owner sees its surface again.
  std::int32_t m_savedStates = 0;
  DrawSettingsFacet m_settings{*this};
  DrawPathFacet m_path{*this};
  DrawPatternSelectFacet m_source{*this, false};
  DrawPatternSelectFacet m_mask{*this, true};
  DrawTransformFacet m_transform{*this};
  DrawFontFacet m_font{*this};
  DrawPatternFactoryFacet m_patterns{*this};
};

// "DrawPattern": a pattern of a context, which it keeps.
class DrawPatternWrapper
{
public:
  // Takes the pattern; keeps the context.
  DrawPatternWrapper(DrawSurfaceWrapper& context, Graphics::IDrawPattern* pattern);
  DrawPatternWrapper(const DrawPatternWrapper&) = delete;
  DrawPatternWrapper& operator=(const DrawPatternWrapper&) = delete;

  void AddRef() { ++m_refCount; }
  void Release();
  virtual void SelectAsSource();
  virtual void SelectAsMask();
  virtual void SetExtend(int extend);
  virtual void SetFilter(int filter);

protected:
  virtual ~DrawPatternWrapper();
  // Whether the pattern's surface may be used now (else a script exception
  // was raised).
  bool IsUsable() const { return m_context.Usable() != nullptr; }

private:
  DrawSurfaceWrapper& m_context;
  std::unique_ptr<Graphics::IDrawPattern> m_pattern;
  std::int32_t m_refCount = 1;
};

// "GradientDrawPattern": a gradient with its colour stops.
class GradientDrawPatternWrapper : public DrawPatternWrapper
{
public:
  GradientDrawPatternWrapper(DrawSurfaceWrapper& context, Graphics::IGradientDrawPattern* gradient);
  void AddColorStopRGB(double offset, double r, double g, double b);
  void AddColorStopRGBA(double offset, double r, double g, double b, double a);

private:
  Graphics::IGradientDrawPattern* m_gradient;
};

// "Bitmap@ LoadImageFile", "SaveImageFile", "CreateBitmap" and
// "GetCurrentContext".
BitmapWrapper* LoadScriptBitmap(const std::string& path);
bool SaveScriptBitmap(const BitmapWrapper& bitmap, const std::string& path);
// Null for a size outside the image budget or a depth other than 8, 24 or
// 32 bits.
BitmapWrapper* CreateScriptBitmap(int width, int height, int bitsPerPixel);
DrawSurfaceWrapper* GetCurrentScriptContext();

} // namespace Korva::AngelScriptEngine
