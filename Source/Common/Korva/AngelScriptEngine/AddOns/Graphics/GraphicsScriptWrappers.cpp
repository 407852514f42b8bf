/*
 * Backs the script drawing types with reference-counted wrappers around native bitmaps, surfaces
 * and patterns. Drawing calls on a context, its facets or its patterns first ask the context for a
 * usable surface, and do nothing but raise a script exception when a borrowed surface's render is
 * over. References run one way, from pattern to context to bitmap, so the last handle released
 * takes the chain down in that order. A context also counts the states saved through it, to undo
 * what is left when it goes.
 */
#include "Korva/AngelScriptEngine/AddOns/Graphics/GraphicsScriptWrappers.h"

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Images/ImageBudget.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {
constexpr const char* kNoRenderMessage = "GetCurrentContext: no canvas is rendering";
constexpr const char* kRenderEndedMessage = "Drawing context used after its render ended";

// SetException only marks the script context; it does not unwind C++ code. Callers must therefore
// still return by themselves, with null or an empty value where one is due. With no script running
// on this thread there is no active context and the message is dropped.
void RaiseScriptException(const char* message)
{
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException(message);
}
} // namespace

// Bitmap --------------------------------------------------------------------

BitmapWrapper::~BitmapWrapper() = default;

// The count starts at 1, which is the reference handed to whoever receives the new wrapper. With
// one context built on the bitmap it is 2; the script dropping its handle leaves 1, and the
// context's destructor brings it to 0 and deletes the wrapper with its bitmap.
void BitmapWrapper::Release()
{
  if (--m_refCount == 0)
    delete this;
}

int BitmapWrapper::GetWidth() const { return static_cast<int>(m_bitmap->GetSize().GetWidth()); }

int BitmapWrapper::GetHeight() const { return static_cast<int>(m_bitmap->GetSize().GetHeight()); }

DrawSurfaceWrapper* BitmapWrapper::BuildContext() { return DrawSurfaceWrapper::ForBitmap(*this); }

// Null tells the script that the path was empty or the image could not be loaded; neither case
// raises an exception.
BitmapWrapper* LoadScriptBitmap(const std::string& path)
{
  if (path.empty())
    return nullptr;
  bool hasTransparency = false;
  Graphics::NativeContextRef context = Graphics::LoadImageFile(path.c_str(), &hasTransparency);
  if (context == nullptr)
    return nullptr;
  return new BitmapWrapper(new Graphics::CBitmap(context));
}

bool SaveScriptBitmap(const BitmapWrapper& bitmap, const std::string& path)
{
  // The extension in the path does not choose the format: every bitmap goes to the PNG writer.
  return Graphics::SaveBitmapAsPNG(bitmap.GetBitmap(), path.c_str());
}

BitmapWrapper* CreateScriptBitmap(int width, int height, int bitsPerPixel)
{
  // Zero and negative sizes are turned away before the budget test, so that test sees positive
  // numbers only. For example, 0 by 100 gives null whatever the depth, and 100 by 50 at 16 bits
  // passes here but fails the depth test below.
  if (width <= 0 || height <= 0 || !Graphics::IsWithinImageBudget(width, height))
    return nullptr;
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    return nullptr;
  auto* bitmap = new Graphics::CDIBBitmap(Core::C2DSize(width, height), bitsPerPixel);
  // A bitmap without pixel memory is reported as null too. No wrapper owns it yet, so it has to be
  // deleted by hand.
  if (bitmap->GetPixels() == nullptr)
  {
    delete bitmap;
    return nullptr;
  }
  return new BitmapWrapper(bitmap);
}

// Context -------------------------------------------------------------------

DrawSurfaceWrapper::DrawSurfaceWrapper(Graphics::IDrawSurface* surface, std::int32_t mode, BitmapWrapper* bitmap,
                                       std::uint64_t renderId)
    : m_surface(surface, mode), m_bitmap(bitmap), m_renderId(renderId)
{
  // This reference is given back in the destructor. It lets a script drop its bitmap handle and go
  // on drawing through the context.
  if (m_bitmap != nullptr)
    m_bitmap->AddRef();
}

DrawSurfaceWrapper::~DrawSurfaceWrapper()
{
  // Drawable is used rather than Usable because a handle dropped after its render has ended is no
  // script error. In that case the surface must not be touched and the leftover states are
  // skipped. Otherwise two saves and one restore leave a count of 1, and one restore is made here.
  if (Graphics::IDrawSurface* surface = Drawable(); surface != nullptr)
    for (; m_savedStates > 0; --m_savedStates)
      surface->RestoreState();
  // The surface draws into the bitmap's pixels: it goes first.
  m_surface.Set(nullptr, Core::TOwnership<Graphics::IDrawSurface>::Owned);
  if (m_bitmap != nullptr)
    m_bitmap->Release();
}

DrawSurfaceWrapper* DrawSurfaceWrapper::ForBitmap(BitmapWrapper& bitmap)
{
  // Ownership of the new surface passes to the wrapper, so it stays usable as long as the context
  // lives. The render id of 0 is never consulted for an owned surface.
  Graphics::IDrawSurface* surface = bitmap.GetBitmap().CreateDrawSurface();
  if (surface == nullptr)
    return nullptr;
  return new DrawSurfaceWrapper(surface, Core::TOwnership<Graphics::IDrawSurface>::Owned, &bitmap, 0);
}

DrawSurfaceWrapper* DrawSurfaceWrapper::ForCurrentRender()
{
  Graphics::IDrawSurface* surface = Graphics::GetCurrentDrawSurface();
  if (surface == nullptr)
  {
    RaiseScriptException(kNoRenderMessage);
    return nullptr;
  }
  // The render id is taken now, so the handle is tied to this render and not to later ones. Each
  // call makes a separate wrapper with its own count of saved states: a state saved through one
  // handle cannot be restored through another.
  return new DrawSurfaceWrapper(surface, Core::TOwnership<Graphics::IDrawSurface>::Borrowed, nullptr,
                                Graphics::GetCurrentDrawSurfaceRenderId());
}

DrawSurfaceWrapper* GetCurrentScriptContext() { return DrawSurfaceWrapper::ForCurrentRender(); }

void DrawSurfaceWrapper::Release()
{
  if (--m_refCount == 0)
    delete this;
}

Graphics::IDrawSurface* DrawSurfaceWrapper::Drawable() const
{
  Graphics::IDrawSurface* surface = m_surface.Get();
  // An owned surface passes without a render check. For a borrowed one the pointer is only
  // compared along with the id, not dereferenced here, since it may dangle; the id also tells
  // apart a later render whose surface has the same address.
  if (m_surface.IsOwned() || Graphics::IsDrawSurfaceRendering(surface, m_renderId))
    return surface;
  return nullptr;
}

Graphics::IDrawSurface* DrawSurfaceWrapper::Usable() const
{
  Graphics::IDrawSurface* surface = Drawable();
  if (surface == nullptr)
    RaiseScriptException(kRenderEndedMessage);
  return surface;
}

void DrawSurfaceWrapper::Paint()
{
  if (auto* surface = Usable())
    surface->Paint();
}

void DrawSurfaceWrapper::PaintWithAlpha(double alpha)
{
  if (auto* surface = Usable())
    surface->PaintWithAlpha(alpha);
}

void DrawSurfaceWrapper::PaintWithMask()
{
  if (auto* surface = Usable())
    surface->PaintWithMask();
}

void DrawSurfaceWrapper::StrokePath()
{
  if (auto* surface = Usable())
    surface->StrokePath();
}

void DrawSurfaceWrapper::FillPath()
{
  if (auto* surface = Usable())
    surface->FillPath();
}

void DrawSurfaceWrapper::ClipWithPath()
{
  if (auto* surface = Usable())
    surface->ClipWithPath();
}

void DrawSurfaceWrapper::WriteText(const std::string& text)
{
  if (auto* surface = Usable())
    surface->WriteText(text.c_str());
}

void DrawSurfaceWrapper::SaveState()
{
  if (auto* surface = Usable())
  {
    // The count goes up only after a real save, so it never promises the destructor a state that
    // was not saved.
    surface->SaveState();
    ++m_savedStates;
  }
}

// A restore without its save would put cairo's context in an error state
// for the rest of the canvas's drawing: it is ignored.
void DrawSurfaceWrapper::RestoreState()
{
  // The count is tested before the surface, so an unmatched restore stays silent even after the
  // render has ended, while a matched one then raises the exception and leaves the count as it
  // was.
  if (m_savedStates == 0)
    return;
  if (auto* surface = Usable())
  {
    surface->RestoreState();
    --m_savedStates;
  }
}

// Facets --------------------------------------------------------------------

void DrawFacetBase::AddRef() { m_context.AddRef(); }

// A facet is a member of its context and has no count of its own. This call may delete the context
// and this facet with it, so nothing may use the facet afterwards.
void DrawFacetBase::Release() { m_context.Release(); }

Graphics::IDrawSurface* DrawFacetBase::Usable() const { return m_context.Usable(); }

void DrawSettingsFacet::SetLineWidth(double width)
{
  if (auto* surface = Usable())
    surface->GetSettings().SetLineWidth(width);
}

void DrawSettingsFacet::SetBlendMode(int mode)
{
  if (auto* surface = Usable())
    surface->GetSettings().SetBlendMode(mode);
}

void DrawPathFacet::MoveTo(double x, double y)
{
  if (auto* surface = Usable())
    surface->GetPath().MoveTo(x, y);
}

void DrawPathFacet::RelMoveTo(double dx, double dy)
{
  if (auto* surface = Usable())
    surface->GetPath().RelMoveTo(dx, dy);
}

void DrawPathFacet::LineTo(double x, double y)
{
  if (auto* surface = Usable())
    surface->GetPath().LineTo(x, y);
}

void DrawPathFacet::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
  if (auto* surface = Usable())
    surface->GetPath().CurveTo(x1, y1, x2, y2, x3, y3);
}

void DrawPathFacet::RelLineTo(double dx, double dy)
{
  if (auto* surface = Usable())
    surface->GetPath().RelLineTo(dx, dy);
}

void DrawPathFacet::RelCurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
  if (auto* surface = Usable())
    surface->GetPath().RelCurveTo(x1, y1, x2, y2, x3, y3);
}

void DrawPathFacet::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
  if (auto* surface = Usable())
    surface->GetPath().Arc(xc, yc, radius, angle1, angle2);
}

void DrawPathFacet::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
  if (auto* surface = Usable())
    surface->GetPath().ArcNegative(xc, yc, radius, angle1, angle2);
}

void DrawPathFacet::Rectangle(double x, double y, double w, double h)
{
  if (auto* surface = Usable())
    surface->GetPath().Rectangle(x, y, w, h);
}

void DrawPathFacet::Text(const std::string& text)
{
  if (auto* surface = Usable())
    surface->GetPath().Text(text.c_str());
}

void DrawPathFacet::NewSubPath()
{
  if (auto* surface = Usable())
    surface->GetPath().NewSubPath();
}

void DrawPathFacet::Close()
{
  if (auto* surface = Usable())
    surface->GetPath().Close();
}

void DrawPathFacet::Clear()
{
  if (auto* surface = Usable())
    surface->GetPath().Clear();
}

void DrawTransformFacet::Translate(double x, double y)
{
  if (auto* surface = Usable())
    surface->GetTransform().Translate(x, y);
}

void DrawTransformFacet::Scale(double sx, double sy)
{
  if (auto* surface = Usable())
    surface->GetTransform().Scale(sx, sy);
}

void DrawTransformFacet::Rotate(double degrees)
{
  if (auto* surface = Usable())
    surface->GetTransform().Rotate(degrees);
}

void DrawPatternSelectFacet::SetRGB(double r, double g, double b)
{
  // One class serves both selectors: the flag fixed at construction picks the surface's mask or
  // its source.
  if (auto* surface = Usable())
    (m_mask ? surface->GetMask() : surface->GetSource()).SetRGB(r, g, b);
}

void DrawPatternSelectFacet::SetRGBA(double r, double g, double b, double a)
{
  if (auto* surface = Usable())
    (m_mask ? surface->GetMask() : surface->GetSource()).SetRGBA(r, g, b, a);
}

void DrawPatternSelectFacet::SetBitmap(const BitmapWrapper& bitmap, double x, double y, int extend, int filter)
{
  if (auto* surface = Usable())
    (m_mask ? surface->GetMask() : surface->GetSource())
        .SetBitmap(bitmap.GetBitmap(), x, y, static_cast<Graphics::PatternExtend>(extend),
                   static_cast<Graphics::PatternFilter>(filter));
}

void DrawFontFacet::SelectFontFace(const std::string& family, int slant, int weight)
{
  if (auto* surface = Usable())
    surface->GetFont().SelectFontFace(family.c_str(), static_cast<Graphics::FontSlant>(slant),
                                      static_cast<Graphics::FontWeight>(weight));
}

void DrawFontFacet::SetFontSize(double size)
{
  if (auto* surface = Usable())
    surface->GetFont().SetFontSize(size);
}

// Measures through GetTextExtents and drops the origin. Extents with origin (1, -9) and size (40,
// 12) give (40, 12); after an ended render the result is (0, 0).
SScriptXY DrawFontFacet::GetTextSize(const std::string& text, int mode)
{
  const SScriptRectangle extents = GetTextExtents(text, mode);
  return extents.size;
}

SScriptRectangle DrawFontFacet::GetTextExtents(const std::string& text, int mode)
{
  auto* surface = Usable();
  // The exception is already set, but the call must still return a value, hence the zero
  // rectangle.
  if (surface == nullptr)
    return {{0, 0}, {0, 0}};
  const Graphics::CDrawRectangle extents =
      surface->GetFont().GetTextExtents(text.c_str(), static_cast<Graphics::TextExtentMode>(mode));
  return {{extents.originX, extents.originY}, {extents.sizeX, extents.sizeY}};
}

// Null has two causes, here and in the other factory methods: the render has ended, which also
// raises the exception, or the surface made no pattern, which raises none. A wrapper that is
// returned owns its pattern and holds a reference on the context.
DrawPatternWrapper* DrawPatternFactoryFacet::NewRGB(double r, double g, double b)
{
  auto* surface = Usable();
  Graphics::IDrawPattern* pattern = surface != nullptr ? surface->GetPatterns().NewRGB(r, g, b) : nullptr;
  return pattern != nullptr ? new DrawPatternWrapper(m_context, pattern) : nullptr;
}

DrawPatternWrapper* DrawPatternFactoryFacet::NewRGBA(double r, double g, double b, double a)
{
  auto* surface = Usable();
  Graphics::IDrawPattern* pattern = surface != nullptr ? surface->GetPatterns().NewRGBA(r, g, b, a) : nullptr;
  return pattern != nullptr ? new DrawPatternWrapper(m_context, pattern) : nullptr;
}

GradientDrawPatternWrapper* DrawPatternFactoryFacet::NewLinearGradient(double x0, double y0, double x1, double y1)
{
  auto* surface = Usable();
  Graphics::IGradientDrawPattern* gradient =
      surface != nullptr ? surface->GetPatterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
  return gradient != nullptr ? new GradientDrawPatternWrapper(m_context, gradient) : nullptr;
}

GradientDrawPatternWrapper* DrawPatternFactoryFacet::NewRadialGradient(double cx0, double cy0, double radius1,
                                                                       double cx1, double cy1, double radius2)
{
  auto* surface = Usable();
  Graphics::IGradientDrawPattern* gradient =
      surface != nullptr ? surface->GetPatterns().NewRadialGradient(cx0, cy0, radius1, cx1, cy1, radius2) : nullptr;
  return gradient != nullptr ? new GradientDrawPatternWrapper(m_context, gradient) : nullptr;
}

// Patterns ------------------------------------------------------------------

DrawPatternWrapper::DrawPatternWrapper(DrawSurfaceWrapper& context, Graphics::IDrawPattern* pattern)
    : m_context(context), m_pattern(pattern)
{
  m_context.AddRef();
}

// The pattern points at its surface: it goes before the context may.
DrawPatternWrapper::~DrawPatternWrapper()
{
  // The reset must be explicit. As a member, the pattern would otherwise be destroyed only after
  // this body, when the release below may already have deleted the context and its surface.
  m_pattern.reset();
  m_context.Release();
}

void DrawPatternWrapper::Release()
{
  // The destructor is virtual, so a gradient released through this base method is destroyed as a
  // whole.
  if (--m_refCount == 0)
    delete this;
}

void DrawPatternWrapper::SelectAsSource()
{
  // The check goes through the context, so a pattern kept past its render raises the same
  // exception as the context itself.
  if (IsUsable())
    m_pattern->SelectAsSource();
}

void DrawPatternWrapper::SelectAsMask()
{
  if (IsUsable())
    m_pattern->SelectAsMask();
}

void DrawPatternWrapper::SetExtend(int extend)
{
  if (IsUsable())
    m_pattern->SetExtend(static_cast<Graphics::PatternExtend>(extend));
}

void DrawPatternWrapper::SetFilter(int filter)
{
  if (IsUsable())
    m_pattern->SetFilter(static_cast<Graphics::PatternFilter>(filter));
}

// The same object is held twice: the base owns it and deletes it, while m_gradient only keeps the
// derived type needed to add colour stops. It must not be deleted here.
GradientDrawPatternWrapper::GradientDrawPatternWrapper(DrawSurfaceWrapper& context,
                                                       Graphics::IGradientDrawPattern* gradient)
    : DrawPatternWrapper(context, gradient), m_gradient(gradient)
{}

void GradientDrawPatternWrapper::AddColorStopRGB(double offset, double r, double g, double b)
{
  if (IsUsable())
    m_gradient->AddColorStopRGB(offset, r, g, b);
}

void GradientDrawPatternWrapper::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
  if (IsUsable())
    m_gradient->AddColorStopRGBA(offset, r, g, b, a);
}

} // namespace Korva::AngelScriptEngine
