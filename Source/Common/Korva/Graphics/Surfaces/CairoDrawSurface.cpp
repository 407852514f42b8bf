/*
 * Carries out a drawing interface on one cairo context supplied by the caller. Transform, clip,
 * font, source and current path live in that context, so the surface, its path object and its
 * source selector each hold a reference to it and see one another's changes. The mask is the
 * exception: it is kept in the surface until PaintWithMask uses it. A caller sets up state, builds
 * a path, then paints, strokes, fills or clips. Bitmaps reach cairo through surfaces over their
 * own memory, and patterns handed to the caller pass through Wrap, which turns a cairo failure
 * into null.
 */
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Surfaces/CBitmapBlit.h"
#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Surfaces/CairoPattern.h"
#include "Korva/Graphics/Surfaces/CairoRectanglesIterator.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace Korva::Graphics {
// The layer's numbers are cairo's numbers: they reach cairo unchanged.
namespace {
// The int parameters let enumerators of two unrelated enum types be compared without mixing the
// types in one expression.
constexpr bool Same(int ours, int cairos) { return ours == cairos; }
} // namespace
// The setters below cast these numbers straight to cairo's enums, so a mismatch must stop the
// build rather than draw with another operator.
static_assert(Same(kDrawOpOver, CAIRO_OPERATOR_OVER) && Same(kDrawOpXor, CAIRO_OPERATOR_XOR) &&
              Same(kDrawOpAdd, CAIRO_OPERATOR_ADD) && Same(kDrawOpMultiply, CAIRO_OPERATOR_MULTIPLY) &&
              Same(kDrawOpDifference, CAIRO_OPERATOR_DIFFERENCE));
static_assert(Same(kExtendNone, CAIRO_EXTEND_NONE) && Same(kExtendRepeat, CAIRO_EXTEND_REPEAT) &&
              Same(kExtendReflect, CAIRO_EXTEND_REFLECT) && Same(kExtendPad, CAIRO_EXTEND_PAD));
static_assert(Same(kFilterFast, CAIRO_FILTER_FAST) && Same(kFilterGood, CAIRO_FILTER_GOOD) &&
              Same(kFilterBest, CAIRO_FILTER_BEST) && Same(kFilterNearest, CAIRO_FILTER_NEAREST) &&
              Same(kFilterBilinear, CAIRO_FILTER_BILINEAR) && Same(kFilterGaussian, CAIRO_FILTER_GAUSSIAN));
static_assert(Same(kFontSlantNormal, CAIRO_FONT_SLANT_NORMAL) && Same(kFontSlantItalic, CAIRO_FONT_SLANT_ITALIC));
static_assert(Same(kFontWeightNormal, CAIRO_FONT_WEIGHT_NORMAL) && Same(kFontWeightBold, CAIRO_FONT_WEIGHT_BOLD));
// The extent modes have no cairo counterpart; they are only pinned to fixed numbers.
static_assert(Same(kTextBoundaries, 0) && Same(kTextAsTypographicLine, 1));
// The font qualities select these antialias numbers.
static_assert(Same(CAIRO_ANTIALIAS_SUBPIXEL, 3) && Same(CAIRO_ANTIALIAS_GRAY, 2) && Same(CAIRO_ANTIALIAS_NONE, 1));

namespace {
// The cairo antialiasing of a font quality: default and cleartype render
// subpixel, anti-aliased grey, not anti-aliased none.
bool AntialiasOfQuality(int quality, cairo_antialias_t& antialias)
{
  // Indexed by the quality number itself, so the order of the entries matters: 0 and 2 give
  // subpixel, 1 grey, 3 none.
  static constexpr cairo_antialias_t kByQuality[] = {CAIRO_ANTIALIAS_SUBPIXEL, CAIRO_ANTIALIAS_GRAY,
                                                     CAIRO_ANTIALIAS_SUBPIXEL, CAIRO_ANTIALIAS_NONE};
  // Outside 0 to 3 the output stays unwritten, so the caller must test the result before reading
  // it; ApplyFont then keeps the context's present antialiasing.
  if (quality < 0 || quality > 3)
    return false;
  antialias = kByQuality[quality];
  return true;
}

// Cairo reports a failed creation through an error pattern rather than null, so the status has to
// be asked as well as the pointer.
bool IsUsable(cairo_pattern_t* pattern)
{
  return pattern != nullptr && cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
}

// Halves move outwards on both sides of zero: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAwayFromZero(double value) { return std::round(value); }
} // namespace

// The path and the source selector take references of their own beside m_context. The mask
// selector only stores a reference to this surface, so it may be handed *this before construction
// is complete.
CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : m_context(cairo_reference(context)), m_path(context), m_maskSelector(*this), m_sourceSelector(context)
{}

// Defined here, where IBitmap.h is included, because deleting m_targetBitmap needs the complete
// IBitmap type.
CairoDrawSurface::~CairoDrawSurface() = default;

// Only the surface's own reference goes; the path and the source selector keep theirs. Flush,
// GetDeviceScale and HasError test for the null context this leaves behind.
void CairoDrawSurface::ReleaseContext() { m_context.reset(); }

// Identifiers are compared by content, not by address, and an unknown or null one gives null. The
// pointers returned stay owned by the surface or the context, so the caller must not release them.
const void* CairoDrawSurface::GetInterface(const char* interfaceId) const
{
  if (interfaceId == nullptr)
    return nullptr;
  if (std::strcmp(interfaceId, kCairoContextId) == 0)
    return m_context.get();
  if (std::strcmp(interfaceId, kNativeContextId) == 0)
    return GetNativeContextOfCairo(m_context.get());
  if (std::strcmp(interfaceId, kTargetBitmapId) == 0)
  {
    // The bitmap view is made on the first request and kept, so later requests get the same
    // pointer. When creation gave null, the next request tries again.
    if (m_targetBitmap == nullptr)
      m_targetBitmap.reset(CreateBitmapForCairoTarget(m_context.get()));
    return m_targetBitmap.get();
  }
  return nullptr;
}

void* CairoDrawSurface::GetInterface(const char* interfaceId)
{
  // The const overload does the whole lookup; the cast only gives back the constness added for
  // that call.
  return const_cast<void*>(static_cast<const CairoDrawSurface*>(this)->GetInterface(interfaceId));
}

void CairoDrawSurface::Paint() { cairo_paint(m_context.get()); }

void CairoDrawSurface::PaintWithAlpha(double alpha) { cairo_paint_with_alpha(m_context.get(), alpha); }

// Without a mask the whole clip area is painted. A mask selection that failed has emptied m_mask,
// so it too ends in an unmasked paint.
void CairoDrawSurface::PaintWithMask()
{
  if (m_mask != nullptr)
    cairo_mask(m_context.get(), m_mask.get());
  else
    cairo_paint(m_context.get());
}

// The calls a plain cairo blit makes; the path is left empty, as the clip
// takes it.
void CairoDrawSurface::PaintBlit(const CDrawRectangle& area, const CBitmapBlit& blit, int blendMode)
{
  cairo_t* context = m_context.get();
  // A bitmap over a native context (every loaded image) lends its own
  // surface; another gets a new one over its pixels.
  cairo_surface_t* source = blit.context != nullptr  ? GetPaintableSurfaceOfContext(blit.context)
                            : blit.bitmap != nullptr ? GetPaintableContextSurface(*blit.bitmap)
                                                     : nullptr;
  // Owns a surface made just for this call until the function ends; a surface borrowed from a
  // native context never goes in here and is not released.
  Platform::CairoSurfaceHandle made;
  if (source == nullptr && blit.bitmap != nullptr)
  {
    made.reset(CreateCairoSurfaceForBitmap(*blit.bitmap, nullptr));
    source = made.get();
  }
  // The save and restore pair keeps the clip, transform, operator and source of this blit from
  // reaching the caller. The current path is not part of cairo's saved state, so any path the
  // caller had is lost.
  cairo_save(context);
  // Without this, a path left by the caller would be joined to the rectangle and widen the clip.
  cairo_new_path(context);
  cairo_rectangle(context, area.originX, area.originY, area.sizeX, area.sizeY);
  cairo_clip(context);
  // The area is clipped before the transform changes, and the offset is applied before the scale,
  // so it counts in the caller's units. With area origin 10, offset 5 and scale 2, bitmap column 3
  // lands at 10 + 5 + 3 * 2 = 21.
  cairo_translate(context, area.originX + blit.x, area.originY + blit.y);
  if (blit.scaleX != 1 || blit.scaleY != 1)
    cairo_scale(context, blit.scaleX, blit.scaleY);
  // This rectangle is in bitmap pixels, as the transform is already the bitmap's. It intersects
  // the area clip, so drawing stays inside both.
  if (blit.clipToBitmap && blit.bitmap != nullptr)
  {
    const Core::C2DSize size = blit.bitmap->GetSize();
    cairo_rectangle(context, 0, 0, size.width, size.height);
    cairo_clip(context);
  }
  // A negative mode means no choice: the operator the caller had set stays in force.
  if (blendMode >= 0)
    cairo_set_operator(context, static_cast<cairo_operator_t>(blendMode));
  // A bitmap cairo cannot paint from paints nothing, as SetBitmap's does.
  if (source != nullptr)
  {
    // Cairo fixes a source to the transform in force when it is set, so this must follow the
    // translate and the scale.
    cairo_set_source_surface(context, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
  }
  else
  {
    cairo_set_source_rgba(context, 0, 0, 0, 0);
  }
  if (blit.opacity == 1.0)
    cairo_paint(context);
  else
    cairo_paint_with_alpha(context, blit.opacity);
  cairo_restore(context);
}

// Stroke, fill and clip all preserve the path, so one path can be filled and then stroked. The
// caller has to clear it before starting an unrelated shape.
void CairoDrawSurface::StrokePath() { cairo_stroke_preserve(m_context.get()); }

void CairoDrawSurface::FillPath() { cairo_fill_preserve(m_context.get()); }

// The new clip is the intersection with the old one, so it can only shrink; RestoreState brings
// back a wider one saved earlier.
void CairoDrawSurface::ClipWithPath() { cairo_clip_preserve(m_context.get()); }

// Text starts at the current point and cairo moves that point on by the advance, so successive
// calls continue the same line.
void CairoDrawSurface::WriteText(const char* utf8) { cairo_show_text(m_context.get(), m_text.Set(utf8)); }

void CairoDrawSurface::SaveState() { cairo_save(m_context.get()); }

void CairoDrawSurface::RestoreState() { cairo_restore(m_context.get()); }

// Cairo saves the state here and sends drawing to a temporary surface until PopGroup, which
// restores that state. SaveState and RestoreState calls in between must balance.
void CairoDrawSurface::PushGroup() { cairo_push_group(m_context.get()); }

// The group's content comes back as a new pattern for the caller to own, or null when cairo
// reports an error.
IDrawPattern* CairoDrawSurface::PopGroup() { return Wrap<CairoPattern>(cairo_pop_group(m_context.get())); }

void CairoDrawSurface::ShowPage() { cairo_show_page(m_context.get()); }

// Completes cairo's pending drawing so that other code can use the target's pixels directly;
// MarkDirty is the counterpart once such code has changed them.
void CairoDrawSurface::Flush()
{
  cairo_surface_t* target = m_context.get() != nullptr ? cairo_get_target(m_context.get()) : nullptr;
  if (target == nullptr)
    return;
  // Cairo's drawing must reach the target before the native state below is touched.
  cairo_surface_flush(target);
  // Put the native context back to its last saved state, keeping it saved.
  NativeContextRef native = GetNativeContextOfCairoSurface(target);
  if (native != nullptr)
  {
    // The restore consumes the saved state, so it is saved again at once; the next Flush then
    // finds the same state to return to.
    RestoreNativeContextState(native);
    SaveNativeContextState(native);
  }
}

void CairoDrawSurface::MarkDirty()
{
  cairo_surface_t* target = cairo_get_target(m_context.get());
  if (target != nullptr)
    cairo_surface_mark_dirty(target);
}

// Multiplies the transform's effect on a (1, 1) distance by the target's own device scale, which
// cairo keeps apart from the transform. A transform scale of 1.5 on a target of scale 2 gives 3.
// With no context or target the pair is default constructed.
CDoublePair CairoDrawSurface::GetDeviceScale()
{
  cairo_surface_t* target = m_context.get() != nullptr ? cairo_get_target(m_context.get()) : nullptr;
  if (target == nullptr)
    return {};
  double dx = 1, dy = 1;
  cairo_user_to_device_distance(m_context.get(), &dx, &dy);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(target, &sx, &sy);
  return {dx * sx, dy * sy};
}

// Goes from user space to real pixels, rounds, and comes back by the same steps in reverse. With
// an identity transform, device scale 2 and no offset, 10.3 becomes 20.6, rounds to 21 and returns
// as 10.5.
void CairoDrawSurface::SnapToDevicePixels(double& x, double& y)
{
  cairo_user_to_device(m_context.get(), &x, &y);
  double sx = 1, sy = 1, ox = 0, oy = 0;
  if (cairo_surface_t* target = cairo_get_target(m_context.get()))
  {
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
  }
  // A zero scale would make the division below fail, so it counts as 1.
  if (sx == 0)
    sx = 1;
  if (sy == 0)
    sy = 1;
  // The device offset is added before rounding and taken off after it, so the result lies on the
  // target's pixel grid and not on one shifted by the offset.
  x = (RoundHalfAwayFromZero(x * sx + ox) - ox) / sx;
  y = (RoundHalfAwayFromZero(y * sy + oy) - oy) / sy;
  cairo_device_to_user(m_context.get(), &x, &y);
}

// A cairo context keeps its first error and ignores later drawing, so one check after a series of
// calls is enough. The target is asked separately because it holds a status of its own. A released
// context counts as no error.
bool CairoDrawSurface::HasError()
{
  if (m_context.get() == nullptr)
    return false;
  if (cairo_status(m_context.get()) != CAIRO_STATUS_SUCCESS)
    return true;
  cairo_surface_t* target = cairo_get_target(m_context.get());
  return target != nullptr && cairo_surface_status(target) != CAIRO_STATUS_SUCCESS;
}

void CairoDrawSurface::SetAntialias(int antialias)
{
  cairo_set_antialias(m_context.get(), static_cast<cairo_antialias_t>(antialias));
}

void CairoDrawSurface::SetBlendMode(int mode) { cairo_set_operator(m_context.get(), static_cast<cairo_operator_t>(mode)); }

void CairoDrawSurface::SetFillRule(int rule) { cairo_set_fill_rule(m_context.get(), static_cast<cairo_fill_rule_t>(rule)); }

void CairoDrawSurface::SetTolerance(double tolerance) { cairo_set_tolerance(m_context.get(), tolerance); }

// The width is in user units and cairo applies the transform in force when stroking, so a Scale
// made after this call still changes the line's thickness.
void CairoDrawSurface::SetLineWidth(double width) { cairo_set_line_width(m_context.get(), width); }

void CairoDrawSurface::SetLineCap(int cap) { cairo_set_line_cap(m_context.get(), static_cast<cairo_line_cap_t>(cap)); }

void CairoDrawSurface::SetLineJoin(int join) { cairo_set_line_join(m_context.get(), static_cast<cairo_line_join_t>(join)); }

// A count of 0 turns dashing off. Negative lengths, or lengths that are all zero, put the context
// into an error state.
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
  cairo_set_dash(m_context.get(), dashes, count, offset);
}

void CairoDrawSurface::Translate(double x, double y) { cairo_translate(m_context.get(), x, y); }

void CairoDrawSurface::Scale(double sx, double sy) { cairo_scale(m_context.get(), sx, sy); }

void CairoDrawSurface::Rotate(double degrees)
{
  // Brings the angle into one positive turn, so that equal directions meet the exact cases below:
  // -90 becomes 270, and 450 becomes 90.
  double angle = std::fmod(degrees, 360.0);
  if (angle < 0)
    angle += 360.0;
  cairo_matrix_t matrix;
  if (angle == 0)
    return;
  // Quarter turns get exact matrices, because the sine and cosine of a rounded pi leave tiny
  // residues that would tilt straight edges off the pixel grid. For 90 the point (1, 0) goes to
  // (0, 1).
  if (angle == 90)
    cairo_matrix_init(&matrix, 0, 1, -1, 0, 0, 0);
  else if (angle == 180)
    cairo_matrix_init(&matrix, -1, 0, 0, -1, 0, 0);
  else if (angle == 270)
    cairo_matrix_init(&matrix, 0, -1, 1, 0, 0, 0);
  else
    cairo_matrix_init_rotate(&matrix, angle * std::numbers::pi / 180.0);
  cairo_transform(m_context.get(), &matrix);
}

// Cairo answers with two corners in user space, turned here into origin and size: (10, 20) to
// (110, 70) becomes 100 by 50 at (10, 20).
CDrawRectangle CairoDrawSurface::GetClipExtents()
{
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(m_context.get(), &x1, &y1, &x2, &y2);
  return {x1, y1, x2 - x1, y2 - y1};
}

Containers::IConstIterator<CDrawRectangle>* CairoDrawSurface::GetClipRectangles()
{
  Platform::CairoRectangleListHandle list(cairo_copy_clip_rectangle_list(m_context.get()));
  // The list carries an error status when the clip cannot be expressed as user space rectangles,
  // for example under a rotation; the caller gets null then. Otherwise the new iterator takes over
  // the list.
  if (list == nullptr || list->status != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return new CairoRectanglesIterator(std::move(list));
}

bool CairoDrawSurface::IsInClip(double x, double y) { return cairo_in_clip(m_context.get(), x, y) != 0; }

CDrawRectangle CairoDrawSurface::GetTextExtents(const char* text, TextExtentMode mode)
{
  cairo_text_extents_t ink;
  cairo_text_extents(m_context.get(), m_text.Set(text), &ink);
  // The width covers the advance plus any ink left of the origin. A bearing of -2 with advance 10
  // gives origin -2 and width 12; a bearing of 3 gives origin 0 and width 10.
  CDrawRectangle extents{std::min(ink.x_bearing, 0.0), ink.y_bearing, std::max(-ink.x_bearing, 0.0) + ink.x_advance,
                         ink.height};
  if (mode == kTextAsTypographicLine)
  {
    // The vertical extent now comes from the font instead of the ink, so every text in it gets the
    // same height: ascent 12 and descent 4 give origin -12 and height 16.
    cairo_font_extents_t line;
    cairo_scaled_font_extents(cairo_get_scaled_font(m_context.get()), &line);
    extents.originY = -line.ascent;
    extents.sizeY = line.ascent + line.descent;
  }
  return extents;
}

CDoublePair CairoDrawSurface::GetTextSize(const char* text, TextExtentMode mode)
{
  const CDrawRectangle extents = GetTextExtents(text, mode);
  return {extents.sizeX, extents.sizeY};
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight)
{
  cairo_select_font_face(m_context.get(), family, static_cast<cairo_font_slant_t>(slant),
                         static_cast<cairo_font_weight_t>(weight));
}

void CairoDrawSurface::SetFontSize(double size) { cairo_set_font_size(m_context.get(), size); }

void CairoDrawSurface::SetNativeFont(NativeFontRef font)
{
  if (font == nullptr)
  {
    // A null face brings back cairo's default font; size and font options stay as they are.
    cairo_set_font_face(m_context.get(), nullptr);
    return;
  }
  CFontDescription description;
  DescriptionFromNativeFont(font, description);
  ApplyFont(font, description);
}

void CairoDrawSurface::SetFont(const IFont* font)
{
  if (font == nullptr)
  {
    SetNativeFont(nullptr);
    return;
  }
  ApplyFont(font->GetNativeFont(), font->GetDescription());
}

void CairoDrawSurface::ApplyFont(NativeFontRef nativeFont, const IFontDescription& description)
{
  {
    // Starts from the context's current options so that only the antialiasing changes. This
    // happens before the face is chosen and stays in force even when the face turns out unusable.
    const Platform::CairoFontOptionsHandle options(cairo_font_options_create());
    cairo_get_font_options(m_context.get(), options.get());
    cairo_antialias_t antialias;
    if (AntialiasOfQuality(description.GetQuality(), antialias))
      cairo_font_options_set_antialias(options.get(), antialias);
    cairo_set_font_options(m_context.get(), options.get());
  }

  if (nativeFont == nullptr)
  {
    // Without a native font the face is chosen by name, and cairo's two weights split above 400:
    // 400 is normal, 401 and 700 are bold.
    SelectFontFace(description.GetFaceName(), description.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                   description.GetWeight() >= 401 ? kFontWeightBold : kFontWeightNormal);
    return;
  }
  cairo_font_face_t* face = nativeFont->GetCairoFontFace();
  // Setting a face that is in error would put the whole context into error, so the previous face
  // and size stay instead.
  if (face == nullptr || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
    return;
  cairo_set_font_face(m_context.get(), face);
  SetFontSize(nativeFont->GetSize());
}

template <typename Pattern>
Pattern* CairoDrawSurface::Wrap(cairo_pattern_t* created)
{
  // The creation reference is dropped on return in either case, so the new pattern object must
  // hold a reference of its own.
  const Platform::CairoPatternHandle creation(created);
  return IsUsable(created) ? new Pattern(*this, created) : nullptr;
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
  return Wrap<CairoPattern>(cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
  return Wrap<CairoPattern>(cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmapPattern(const IBitmap& bitmap, double x, double y)
{
  const Platform::CairoSurfaceHandle surface(CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context.get())));
  if (surface == nullptr)
    return nullptr;
  cairo_pattern_t* created = cairo_pattern_create_for_surface(surface.get());
  if (IsUsable(created))
  {
    cairo_matrix_t matrix;
    // A pattern matrix leads from user space to pattern space, hence the minus signs: with x = 30
    // and y = 10, user point (30, 10) reads bitmap pixel (0, 0).
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(created, &matrix);
  }
  return Wrap<CairoPattern>(created);
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
  // A new cairo gradient has no colour stops and paints transparent until some are added through
  // the returned pattern.
  return Wrap<CairoGradientPattern>(cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius1, double cx1,
                                                          double cy1, double radius2)
{
  return Wrap<CairoGradientPattern>(cairo_pattern_create_radial(cx0, cy0, radius1, cx1, cy1, radius2));
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
  // The new reference is taken before the old one goes: the pattern may be
  // the mask already.
  m_mask.reset(pattern != nullptr ? cairo_pattern_reference(pattern) : nullptr);
}

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : m_context(cairo_reference(context))
{}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
  cairo_set_source_rgb(m_context.get(), r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
  cairo_set_source_rgba(m_context.get(), r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                             PatternExtend extend, PatternFilter filter)
{
  const Platform::CairoSurfaceHandle surface(CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context.get())));
  if (surface == nullptr)
  {
    // A transparent source replaces the old one, so a later paint does not draw with whatever was
    // selected before.
    cairo_set_source_rgba(m_context.get(), 0, 0, 0, 0);
    return;
  }
  // The bitmap's origin is placed at (-x, -y), so x and y name the bitmap point seen at the user
  // origin: with x = 5, user column 0 reads bitmap column 5.
  cairo_set_source_surface(m_context.get(), surface.get(), -x, -y);
  // Borrowed from the context, which made this pattern for the call above, so the filter and
  // extend settings touch no other pattern.
  cairo_pattern_t* source = cairo_get_source(m_context.get());
  cairo_pattern_set_filter(source, static_cast<cairo_filter_t>(filter));
  // A new surface pattern extends by nothing already.
  if (extend != kExtendNone)
    cairo_pattern_set_extend(source, static_cast<cairo_extend_t>(extend));
}

void CairoDrawSurface::CairoMaskPatternSelector::Adopt(cairo_pattern_t* created)
{
  // Drops the creation reference on return; SetMaskPattern has taken its own by then.
  const Platform::CairoPatternHandle creation(created);
  m_surface.SetMaskPattern(IsUsable(created) ? created : nullptr);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
  Adopt(cairo_pattern_create_rgb(r, g, b));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
  Adopt(cairo_pattern_create_rgba(r, g, b, a));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                           PatternExtend extend, PatternFilter filter)
{
  const Platform::CairoSurfaceHandle surface(
      CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_surface.GetCairoContext())));
  if (surface == nullptr)
  {
    // An empty mask means no masking at all, unlike the source selector, whose failure leaves a
    // transparent source.
    m_surface.SetMaskPattern(nullptr);
    return;
  }
  cairo_pattern_t* created = cairo_pattern_create_for_surface(surface.get());
  if (IsUsable(created))
  {
    cairo_matrix_t matrix;
    // The positive signs match the source selector's placement, where x and y name the bitmap
    // point at the user origin; NewBitmapPattern places the bitmap the other way round.
    cairo_matrix_init_translate(&matrix, x, y);
    cairo_pattern_set_matrix(created, &matrix);
    cairo_pattern_set_filter(created, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(created, static_cast<cairo_extend_t>(extend));
  }
  Adopt(created);
}
} // namespace Korva::Graphics
