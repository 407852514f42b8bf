#pragma once

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Platform/NativeGUI/RunLoop/RunLoopTypes.h"

#include <functional>

namespace Korva::GUI::Widgets {

// One bar of a scrolling pane, a child view stacked above the pane's
// content: a thumb over a track that shows which stretch of the content is
// in view. Dragging the thumb, a press in the track (a page towards the
// pointer, repeated while the button is held until the thumb reaches the
// pointer) and the wheel ask the owner to scroll through the callback; the
// owner answers with SetRange. The bars have no arrow buttons: the line
// steps come from the wheel. GUI thread only.
class CScrollBar : public CWidget, public CMouseTarget
{
public:
  enum class EOrientation : int
  {
    kVertical,
    kHorizontal,
  };
  // How thick a bar is, and the shortest its thumb gets.
  static constexpr int kThickness = 12;
  static constexpr int kMinThumbLength = 16;
  // A press held in the track pages again after the first wait, then at
  // every interval, on the main loop's timers.
  static constexpr double kRepeatDelayMs = 300;
  static constexpr double kRepeatIntervalMs = 50;
  // Gets the content position the user asked for (the owner clamps it).
  using FScrollRequest = std::function<void(int position)>;

  CScrollBar(EOrientation orientation, FScrollRequest onScroll);
  ~CScrollBar() override;

  // The content's length, the length in view and the first position shown.
  void SetRange(int total, int visible, int position);
  void SetLineStep(int step) { m_lineStep = step; }
  int GetScrollPosition() const { return m_position; }
  // Where the thumb starts along the bar and how long it is, in the bar's units.
  int GetThumbStart() const;
  int GetThumbLength() const;
  // Whether a press held in the track is paging.
  bool IsRepeating() const { return m_repeatTimer != 0; }

  IMouseTarget& GetMouseTarget() override { return *this; }
  void OnLeftButtonDown(const IMouseEvent& event) override;
  void OnMouseMove(const IMouseEvent& event) override;
  void OnLeftButtonUp(const IMouseEvent& event) override;
  void OnMouseWheel(const IMouseWheelEvent& event) override;

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeViewDetached() override;

private:
  int Along(const Core::C2DPoint& point) const;
  int TrackLength() const;
  int ScrollableLength() const { return m_total > m_visible ? m_total - m_visible : 0; }
  // The content position that puts the thumb's start at the given point of the track.
  int PositionForThumbAt(int start) const;
  // A page towards the held pointer, while the thumb has not reached it and
  // the pointer is over the bar; the repeat ends once the thumb is there.
  void PageTowardsPointer();
  void StopRepeat();

  EOrientation m_orientation;
  FScrollRequest m_onScroll;
  int m_total = 0;
  int m_visible = 0;
  int m_position = 0;
  int m_lineStep = 1;
  // While the thumb is dragged: where on the thumb the press landed.
  bool m_dragging = false;
  int m_grabOffset = 0;
  // While a press in the track is held: the direction of its pages (-1
  // towards the start, 1 towards the end), the pointer along the bar and
  // whether it is over the bar.
  int m_pageDirection = 0;
  int m_pointerAlong = 0;
  bool m_pointerOver = false;
  Platform::NativeGUI::RunLoopTimerId m_repeatTimer = 0;
};

} // namespace Korva::GUI::Widgets
