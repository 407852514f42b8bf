/*
 * Implements a tree of views, each with an X window and a cairo bitmap behind it. Invalidate
 * collects dirty rectangles and schedules the view; Display has the client draw them into the
 * bitmap and copies the result to the window, and later exposures are served from the bitmap.
 * Frames and dirty areas are in units, while X requests and the bitmap are in device pixels, with
 * the GUI's scale between them. A foreign view wraps a window it did not create, so it is never
 * moved, mapped, drawn or destroyed here. A view ends through Destroy, which deletes the object.
 */
#include "Platform/X11/CX11View.h"

#include "Platform/X11/CX11DragDrop.h"
#include "Platform/X11/CX11GLSurface.h"
#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/CX11Window.h"

#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>

namespace Korva::Platform::X11 {
using NativeGUI::SPoint;
using NativeGUI::SRect;

namespace {
constexpr long kViewEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                             EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                             StructureNotifyMask;
// The window background of a light desktop theme, under views that are not
// opaque and have no superview to show.
constexpr double kBackground = 0xEC / 255.0;

// Areas that do not meet give a width or height of 0, never a negative one. {0, 0, 100, 50} and
// {80, 40, 50, 50} give {80, 40, 20, 10}.
SRect Intersection(const SRect& a, const SRect& b)
{
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The list must not be empty, since front() starts the result. Right and bottom are taken before x
// and y move, as they depend on the old origin.
SRect Bounds(const std::vector<SRect>& rects)
{
  SRect bounds = rects.front();
  for (const SRect& rect : rects)
  {
    const int right = std::max(bounds.x + bounds.width, rect.x + rect.width);
    const int bottom = std::max(bounds.y + bounds.height, rect.y + rect.height);
    bounds.x = std::min(bounds.x, rect.x);
    bounds.y = std::min(bounds.y, rect.y);
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
  }
  return bounds;
}
} // namespace

CX11View::CX11View(CX11GUI& gui) : m_gui(gui)
{
  XSetWindowAttributes attributes{};
  // With no background the server does not erase exposed areas before they are painted, which
  // avoids a flash.
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kViewEvents;
  attributes.colormap = DefaultColormap(gui.GetDisplay(), gui.GetScreen());
  // Starts in the parking window and unmapped, until AddSubview or an owning window gives it a
  // place. The size is 1 by 1 because X rejects 0.
  m_window = XCreateWindow(gui.GetDisplay(), gui.GetViewParking(), 0, 0, 1, 1, 0, gui.GetDepth(), InputOutput,
                           gui.GetVisual(), CWBackPixmap | CWBitGravity | CWEventMask | CWColormap, &attributes);
  m_gui.Register(m_window, this);
}

CX11View::CX11View(CX11GUI& gui, Window foreign, const SRect& frame)
    : m_gui(gui), m_window(foreign), m_foreign(true), m_frame(frame)
{
  // Our own selection on the host's window (each client has its own): its
  // size, and its destruction.
  XSelectInput(gui.GetDisplay(), foreign, StructureNotifyMask);
  m_gui.Register(m_window, this);
}

// The teardown is in Destroy, which ends with the delete; deleting a view directly would leave its
// window and registration behind.
CX11View::~CX11View() = default;

bool CX11View::BeginDrag(const NativeGUI::SDragRequest& request)
{
  return !m_foreign && m_gui.GetDragDrop().BeginDrag(*this, request);
}

NativeGUI::INativeGLSurface* CX11View::CreateGLSurface()
{
  // The surface is made once, and a refusal is remembered, so later calls return null without
  // trying again.
  if (m_glSurface || m_glRefused || m_foreign || m_window == 0)
    return m_glSurface.get();
  const SRect pixels = PixelRect();
  m_glSurface = CX11GLSurface::Create(m_gui.GetDisplay(), m_gui.GetScreen(), m_gui.GetDepth(), m_window,
                                      pixels.width, pixels.height);
  m_glRefused = !m_glSurface;
  if (m_glSurface)
    m_gui.Register(m_glSurface->GetXWindow(), this);
  return m_glSurface.get();
}

uintptr_t CX11View::GetNativeHandle() const
{
  // The request that creates the window may still wait in Xlib's buffer, and another connection
  // using the id would then get a BadWindow error. One sync is enough, as the window does not
  // change afterwards.
  if (m_window != 0 && !m_handleShared)
  {
    XSync(m_gui.GetDisplay(), False);
    m_handleShared = true;
  }
  return m_window;
}

SRect CX11View::PixelRect() const
{
  // Width and height are at least 1 pixel even for an empty frame, because X rejects a window of
  // size 0.
  const double scale = m_gui.GetScale();
  return {PixelsOfUnits(m_frame.x, scale), PixelsOfUnits(m_frame.y, scale),
          std::max(1, PixelsOfUnits(m_frame.width, scale)), std::max(1, PixelsOfUnits(m_frame.height, scale))};
}

void CX11View::ApplyGeometry()
{
  if (m_foreign || m_window == 0)
    return;
  const SRect pixels = PixelRect();
  XMoveResizeWindow(m_gui.GetDisplay(), m_window, pixels.x, pixels.y, static_cast<unsigned>(pixels.width),
                    static_cast<unsigned>(pixels.height));
  if (m_glSurface)
    m_glSurface->Resize(pixels.width, pixels.height);
  // Only a new pixel size asks for a redraw; after a mere move the bitmap is still the right size.
  if (pixels.width != m_backingWidth || pixels.height != m_backingHeight)
    InvalidateAll();
}

void CX11View::SetFrame(const SRect& frame)
{
  m_frame = {frame.x, frame.y, std::max(0, frame.width), std::max(0, frame.height)};
  ApplyGeometry();
}

void CX11View::MoveByPlatform(const SRect& frame)
{
  // SetFrame does not tell the client, so a move that comes from the platform has to report it
  // here.
  SetFrame(frame);
  if (m_client != nullptr)
    m_client->OnNativeFrameChanged(*this);
}

// A foreign window reports its own size; nothing else is told to it.
void CX11View::OnConfigure(const XConfigureEvent& event)
{
  if (!m_foreign)
    return;
  const double scale = m_gui.GetScale();
  const SRect frame{m_frame.x, m_frame.y, UnitsOfPixels(event.width, scale), UnitsOfPixels(event.height, scale)};
  if (frame == m_frame)
    return;
  m_frame = frame;
  if (m_client != nullptr)
    m_client->OnNativeFrameChanged(*this);
}

void CX11View::UpdateMapping()
{
  if (m_foreign || m_window == 0)
    return;
  const bool map = !m_hidden && (m_superview != nullptr || m_owningWindow != nullptr);
  if (map == m_mapped)
    return;
  m_mapped = map;
  if (map)
  {
    XMapWindow(m_gui.GetDisplay(), m_window);
    // Display returns early while the view is unmapped, so the content has to be asked for again
    // now.
    InvalidateAll();
  }
  else
    XUnmapWindow(m_gui.GetDisplay(), m_window);
}

void CX11View::SetHidden(bool hidden)
{
  m_hidden = hidden;
  UpdateMapping();
}

bool CX11View::IsHiddenOrHasHiddenAncestor() const
{
  for (const CX11View* view = this; view != nullptr; view = view->m_superview)
  {
    if (view->m_hidden)
      return true;
    // The owning window sits at the top of the tree, so its visibility settles the answer. A tree
    // without a window counts as not hidden unless one of its views is.
    if (view->m_owningWindow != nullptr)
      return !view->m_owningWindow->IsVisible();
  }
  return false;
}

NativeGUI::INativeWindow* CX11View::GetWindow() const
{
  const CX11View* view = this;
  while (view->m_superview != nullptr)
    view = view->m_superview;
  return view->m_owningWindow;
}

NativeGUI::INativeView* CX11View::GetSubview(int index) const
{
  if (index < 0 || index >= GetSubviewCount())
    return nullptr;
  return m_subviews[static_cast<size_t>(index)];
}

void CX11View::Detach(CX11View& subview)
{
  // Only the bookkeeping changes here; callers move or destroy the X window themselves.
  m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), &subview), m_subviews.end());
  subview.m_superview = nullptr;
}

// X stacks siblings top first; the subviews are kept back to front.
void CX11View::Restack()
{
  std::vector<Window> windows;
  for (auto subview = m_subviews.rbegin(); subview != m_subviews.rend(); ++subview)
    if (!(*subview)->m_foreign)
      windows.push_back((*subview)->m_window);
  if (windows.size() > 1)
    XRestackWindows(m_gui.GetDisplay(), windows.data(), static_cast<int>(windows.size()));
}

void CX11View::AddSubview(NativeGUI::INativeView& view, NativeGUI::EViewOrder order, NativeGUI::INativeView* sibling)
{
  auto& subview = static_cast<CX11View&>(view);
  if (&subview == this || subview.m_foreign)
    return;
  NativeGUI::INativeWindow* oldWindow = subview.GetWindow();
  const bool reparent = subview.m_superview != this;
  if (subview.m_superview != nullptr)
    subview.m_superview->Detach(subview);
  // Looked up after Detach, whose erase would invalidate the iterator. With A, B, C, putting A
  // above B leaves B, C, finds B, steps past it and gives B, A, C. A sibling that is not in the
  // list counts as none.
  auto place = std::find(m_subviews.begin(), m_subviews.end(), static_cast<CX11View*>(sibling));
  if (place == m_subviews.end() || sibling == nullptr)
    place = order == NativeGUI::EViewOrder::kAbove ? m_subviews.end() : m_subviews.begin();
  else if (order == NativeGUI::EViewOrder::kAbove)
    ++place;
  m_subviews.insert(place, &subview);
  subview.m_superview = this;
  if (reparent)
  {
    const SRect pixels = subview.PixelRect();
    XReparentWindow(m_gui.GetDisplay(), subview.m_window, m_window, pixels.x, pixels.y);
  }
  // XReparentWindow puts the window on top of its new siblings, so the order has to be set again.
  Restack();
  subview.UpdateMapping();
  if (subview.GetWindow() != oldWindow)
    subview.NotifyWindowChanged();
}

void CX11View::RemoveFromSuperview()
{
  if (m_superview == nullptr)
    return;
  NativeGUI::INativeWindow* oldWindow = GetWindow();
  m_superview->Detach(*this);
  if (!m_foreign && m_window != 0)
    XReparentWindow(m_gui.GetDisplay(), m_window, m_gui.GetViewParking(), 0, 0);
  // The server maps a mapped window again after reparenting it. Setting m_mapped makes
  // UpdateMapping see a difference and send the unmap, which has no effect on a window already
  // unmapped.
  m_mapped = true;
  UpdateMapping();
  if (oldWindow != nullptr)
    NotifyWindowChanged();
}

void CX11View::NotifyWindowChanged()
{
  if (m_client != nullptr)
    m_client->OnNativeWindowChanged(*this);
  // Loops over a copy, because a client may change the list of subviews from its callback.
  for (CX11View* subview : std::vector<CX11View*>(m_subviews))
    subview->NotifyWindowChanged();
}

void CX11View::NotifyFocusChanged(bool focused)
{
  if (m_client != nullptr)
    m_client->OnNativeFocusChanged(*this, focused);
}

void CX11View::Invalidate(const SRect& area)
{
  if (m_foreign)
    return;
  // In a view of 100 by 50, {90, 40, 30, 30} becomes {90, 40, 10, 10}. An area wholly outside
  // schedules nothing.
  const SRect clipped = Intersection(area, {0, 0, m_frame.width, m_frame.height});
  if (clipped.IsEmpty())
    return;
  m_dirty.push_back(clipped);
  m_gui.ScheduleDisplay(*this);
}

void CX11View::InvalidateAll()
{
  Invalidate({0, 0, m_frame.width, m_frame.height});
}

void CX11View::DisplayIfNeeded()
{
  if (NeedsDisplay())
  {
    Display();
    XFlush(m_gui.GetDisplay());
  }
}

void CX11View::EnsureBacking()
{
  const SRect pixels = PixelRect();
  if (m_backing && pixels.width == m_backingWidth && pixels.height == m_backingHeight)
    return;
  m_backingWidth = pixels.width;
  m_backingHeight = pixels.height;
  m_backing.Reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_backingWidth, m_backingHeight));
  if (!m_windowSurface)
    m_windowSurface.Reset(cairo_xlib_surface_create(m_gui.GetDisplay(), m_window, m_gui.GetVisual(), m_backingWidth,
                                                    m_backingHeight));
  else
    cairo_xlib_surface_set_size(m_windowSurface.Get(), m_backingWidth, m_backingHeight);
  // The new bitmap is blank, so the whole view replaces any smaller areas. This is why Display
  // calls EnsureBacking before it takes the list.
  m_dirty.assign(1, {0, 0, m_frame.width, m_frame.height});
}

// Device pixels of the backing bitmap to the window.
void CX11View::CopyToWindow(int x, int y, int width, int height)
{
  if (!m_backing || !m_windowSurface || width <= 0 || height <= 0)
    return;
  CCairoContext context(cairo_create(m_windowSurface.Get()));
  cairo_t* cr = context.Get();
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_backing.Get(), 0, 0);
  cairo_paint(cr);
  context.Reset();
  cairo_surface_flush(m_windowSurface.Get());
}

void CX11View::Display()
{
  // The dirty areas stay in the list on this return, so they are not lost while the view cannot be
  // shown.
  if (m_foreign || m_window == 0 || m_dirty.empty() || !m_mapped || IsHiddenOrHasHiddenAncestor())
    return;
  EnsureBacking();
  std::vector<SRect> dirty;
  // Taken before the client draws, so that areas it invalidates while drawing stay for the next
  // pass.
  dirty.swap(m_dirty);
  const double scale = m_gui.GetScale();
  // Units while the client draws; device pixels as a source afterwards.
  cairo_surface_set_device_scale(m_backing.Get(), scale, scale);
  CCairoContext context(cairo_create(m_backing.Get()));
  cairo_t* cr = context.Get();
  for (const SRect& rect : dirty)
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  if (!m_opaque)
  {
    cairo_save(cr);
    if (m_superview != nullptr && m_superview->m_backing)
    {
      cairo_surface_flush(m_superview->m_backing.Get());
      cairo_matrix_t toUnits;
      cairo_matrix_init_scale(&toUnits, 1.0 / scale, 1.0 / scale);
      // Lines the superview's bitmap, read in pixels, up with this view's units. At scale 2 with a
      // frame x of 10, its pixel 20 lands at 20 / 2 - 10 = 0.
      cairo_translate(cr, -m_frame.x, -m_frame.y);
      cairo_transform(cr, &toUnits);
      cairo_set_source_surface(cr, m_superview->m_backing.Get(), 0, 0);
    }
    else
      cairo_set_source_rgb(cr, kBackground, kBackground, kBackground);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  const SRect bounds = Bounds(dirty);
  if (m_client != nullptr)
  {
    cairo_save(cr);
    m_client->OnNativeDraw(*this, cr, bounds);
    cairo_restore(cr);
  }
  context.Reset();
  cairo_surface_flush(m_backing.Get());
  // Back to 1 so that CopyToWindow, and subviews that use this bitmap as background, read it in
  // pixels.
  cairo_surface_set_device_scale(m_backing.Get(), 1, 1);
  // Rounded outwards so that partly covered pixels are copied too: at scale 1.5, x 3 and width 5
  // span 4.5 to 12, copied as 4 to 12.
  const int left = static_cast<int>(std::floor(bounds.x * scale));
  const int top = static_cast<int>(std::floor(bounds.y * scale));
  CopyToWindow(left, top, static_cast<int>(std::ceil((bounds.x + bounds.width) * scale)) - left,
               static_cast<int>(std::ceil((bounds.y + bounds.height) * scale)) - top);
  // Views that show our pixels under theirs follow.
  for (CX11View* subview : m_subviews)
    if (!subview->m_opaque)
    {
      // Shifted into the subview's own coordinates: bounds {0, 0, 50, 50} over a frame {30, 20,
      // 40, 40} invalidate {0, 0, 20, 30} in it.
      const SRect below = Intersection(bounds, subview->m_frame);
      if (!below.IsEmpty())
        subview->Invalidate({below.x - subview->m_frame.x, below.y - subview->m_frame.y, below.width, below.height});
    }
}

void CX11View::OnExpose(const XExposeEvent& event)
{
  if (m_foreign)
    return;
  // Without a bitmap there is nothing to copy, and the GL surface's window is not covered by it,
  // so both cases redraw. Otherwise the event's pixels are copied without calling the client.
  if (!m_backing || (m_glSurface && event.window == m_glSurface->GetXWindow()))
  {
    InvalidateAll();
    return;
  }
  CopyToWindow(event.x, event.y, event.width, event.height);
}

bool CX11View::HitTest(SPoint point) const
{
  return !IsHiddenOrHasHiddenAncestor() && SRect{0, 0, m_frame.width, m_frame.height}.Contains(point);
}

SPoint CX11View::ConvertToScreen(SPoint point) const
{
  const double scale = m_gui.GetScale();
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(m_gui.GetDisplay(), m_window, m_gui.GetRootWindow(), 0, 0, &x, &y, &child);
  return {UnitsOfPixels(x, scale) + point.x, UnitsOfPixels(y, scale) + point.y};
}

SPoint CX11View::ConvertFromScreen(SPoint point) const
{
  const SPoint origin = ConvertToScreen({0, 0});
  return {point.x - origin.x, point.y - origin.y};
}

double CX11View::GetBackingScaleFactor() const
{
  return m_gui.GetScale();
}

// The server destroyed the foreign window and every window of ours inside
// it.
void CX11View::PassKeyToEmbedder(const NativeGUI::SKeyEvent&)
{
  m_gui.PassKeyToEmbedder(*this);
}

void CX11View::OnForeignDestroyed()
{
  ForgetDestroyedWindows();
  Destroy();
}

void CX11View::ForgetDestroyedWindows()
{
  // Must run before Destroy: the ids in this tree are already dead, and a request on one would
  // raise a BadWindow error. Setting m_window to 0 makes Destroy skip those requests.
  std::vector<CX11View*> stack{this};
  while (!stack.empty())
  {
    CX11View* view = stack.back();
    stack.pop_back();
    m_gui.Unregister(view->m_window);
    view->m_window = 0;
    if (view->m_glSurface)
    {
      m_gui.Unregister(view->m_glSurface->GetXWindow());
      view->m_glSurface->ForgetWindow();
    }
    stack.insert(stack.end(), view->m_subviews.begin(), view->m_subviews.end());
  }
}

void CX11View::Destroy()
{
  if (m_client != nullptr)
    m_client->OnNativeViewDestroyed(*this);
  m_client = nullptr;
  // Each subview detaches itself from m_subviews as it goes, so the loop needs a copy.
  for (CX11View* subview : std::vector<CX11View*>(m_subviews))
    subview->Destroy();
  // GetWindow climbs through m_superview, so this has to come before the detach.
  if (CX11Window* window = static_cast<CX11Window*>(GetWindow()); window != nullptr)
    window->ForgetView(*this);
  if (m_superview != nullptr)
    m_superview->Detach(*this);
  m_gui.ForgetView(*this);
  m_backing.Reset();
  m_windowSurface.Reset();
  if (m_glSurface)
  {
    m_gui.Unregister(m_glSurface->GetXWindow());
    m_glSurface.reset();
  }
  ::Display* display = m_gui.GetDisplay();
  if (m_window != 0)
  {
    m_gui.Unregister(m_window);
    // The foreign window stays with its owner; only our event selection on it ends.
    if (m_foreign)
      XSelectInput(display, m_window, NoEventMask);
    else
      XDestroyWindow(display, m_window);
  }
  delete this;
}
} // namespace Korva::Platform::X11
