#pragma once

// The three nested parts of a light widget, for the sources that build
// CLightWidget: its tree graphics and its two input dispatchers.

#include "Korva/GUI/LightWidget/CLightWidget.h"

#include "Korva/Core/Events/TArgCommandWrapper.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"

namespace Korva::GUI {

// The graphics of the widget with its whole subtree: the widget's own
// graphics, then the children first to last, each with its opacity and
// blend mode, optionally through a cached bitmap at device resolution, and
// with the areas of fully opaque children removed from the clip before the
// own graphics draws.
class CLightWidget::CRecursiveGraphics : public virtual Graphics::I2DGraphics
{
public:
  explicit CRecursiveGraphics(CLightWidget& owner);
  CRecursiveGraphics(const CRecursiveGraphics&) = delete;
  CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;
  ~CRecursiveGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  // The widget's redraw request event: the tree has no listener of its own
  // to forward it (RequestRedraw marks the cached bitmap for drawing again).
  Graphics::CRedrawEventProvider& GetRedrawEvent() override { return m_owner.m_redrawRequest; }
  bool IsTransparent() override;
  void DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) override;
  void Refresh(double scaleFactor) override;
  void SetSize(const Core::C2DSize& size) override { m_owner.SetSize(size); }
  Core::C2DSize GetSize() const override { return m_owner.GetSize(); }
  Core::IEventProvider& GetSizeChangedEvent() override;

  bool IsBuffered() const { return m_owner.m_buffered; }
  void SetBuffered(bool buffered);
  // For tests of the cache: how many times the contents were rendered into
  // the bitmap.
  int GetRenderCount() const { return m_renderCount; }
  // The pixel size of the bitmap kept, 0 x 0 without one.
  Core::C2DSize GetCachedSize() const { return m_cache != nullptr ? m_cache->GetSize() : Core::C2DSize(0, 0); }

private:
  // Draw without its visibility test, first save and clip, which the parent
  // drawing a light child has made already.
  void DrawClipped(Graphics::IDrawSurface& surface);
  // blendMode: the one the surface draws with already.
  void DrawContents(Graphics::IDrawSurface& surface, int blendMode);
  void DrawChildren(Graphics::IDrawSurface& surface, int blendMode);
  // Within the parent's drawing of a child at area (parent coordinates): a
  // leaf drawn directly whose face (its graphics) is one bitmap is painted by
  // the surface in one call, with what its DrawClipped would set, and true
  // returned.
  static bool PaintAsBlit(CLightWidget& owner, Graphics::IDrawSurface& surface, Graphics::I2DGraphics& graphics,
                          const Core::C2DRectangle& area, const Graphics::CDoublePair& deviceScale, int blendMode);
  void DrawThroughBitmap(Graphics::IDrawSurface& surface, double opacity);
  // The exclusion walk over the owner's children.
  void ExcludeOpaqueChildren(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset,
                             const Core::C2DRectangle& clip);
  // Whether drawing a widget at an offset could remove anything from a clip.
  // Static, as PaintAsBlit: the walks over hundreds of children read the
  // widgets, not their tree graphics.
  static bool MayExclude(CLightWidget& owner);

  CLightWidget& m_owner;
  std::unique_ptr<Graphics::CDIBBitmap> m_cache;
  int m_renderCount = 0;
};

// Receives the mouse and touch input the host routes to the widget (in the
// widget's coordinates), keeps its mouse-over flag and state, takes the
// focus on presses, forwards to the widget's mouse target and fires the
// widget's mouse events.
class CLightWidget::CLightMouseTarget : public CMouseTarget, public virtual IMultiTouchTarget
{
public:
  explicit CLightMouseTarget(CLightWidget& owner) : m_owner(owner) {}

  void OnLeftButtonDown(const IMouseEvent& event) override;
  void OnLeftButtonUp(const IMouseEvent& event) override;
  void OnLeftClick(const IMouseEvent& event) override;
  void OnLeftDoubleClick(const IMouseEvent& event) override;
  void OnRightButtonDown(const IMouseEvent& event) override;
  void OnRightButtonUp(const IMouseEvent& event) override;
  void OnRightClick(const IMouseEvent& event) override;
  void OnRightDoubleClick(const IMouseEvent& event) override;
  void OnMouseEnter(const IMouseEvent& event) override;
  void OnMouseMove(const IMouseEvent& event) override;
  void OnMouseDrag(const IMouseEvent& event) override;
  void OnMouseLeave(const IEvent& event) override;
  bool OnDragDetect(const IMouseEvent& event) override;
  void OnMouseWheel(const IMouseWheelEvent& event) override;
  IMultiTouchTarget* GetMultiTouchTarget() override;

  void OnTouchBegan(const IMultiTouchEvent& event) override;
  bool OnTouchMoved(const IMultiTouchEvent& event) override;
  void OnTouchEnded(const IMultiTouchEvent& event) override;
  void OnTouchCancelled(const IMultiTouchBaseEvent& event) override;

  bool IsMouseOver() const { return m_mouseOver; }
  bool IsAutoFocus() const { return m_autoFocus; }
  void SetAutoFocusFlag(bool autoFocus) { m_autoFocus = autoFocus; }

private:
  void SetMouseOver(bool over);
  void PressedWith(const IMouseEvent& event);
  IMultiTouchTarget* ForwardedTouchTarget();

  CLightWidget& m_owner;
  bool m_mouseOver = false;
  bool m_autoFocus = false;
};

// Forwards key events to the widget's keyboard target, fires the input
// event, runs the widget's key filter chains and reports focus changes.
class CLightWidget::CLightKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CLightKeyboardTarget(CLightWidget& owner) : m_owner(owner) {}

  void OnKeyDown(const IKeyEvent& event) override;
  void OnKeyUp(const IKeyEvent& event) override;
  void OnCharacters(const IKeyEvent& event) override;
  bool HandlesKey(const IKeyEvent& event) override;
  void OnFocusGained(const IEvent& event) override;
  void OnFocusLost(const IEvent& event) override;

private:
  void FocusChanged(const IEvent& event, bool gained);

  CLightWidget& m_owner;
};

} // namespace Korva::GUI
