#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/Controls/CBaseParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CInactiveWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// A parameter shown as one frame of a film strip, one strip per state:
// frame f = trunc((frames - 1) x position + 0.5). The strip redraws only
// when the frame or the shown image changes. With fewer than one frame
// nothing is drawn. GUI thread only.
template <typename State, int StatesCount>
class TParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
  // The viewer and the state value must outlive the graphics.
  TParamFilmStripGraphics(Controls::CBaseParamViewer& viewer, Core::TIConstValue<State>& state)
      : m_viewer(viewer), m_state(state)
  {
    m_strip.GetCatalog().SetCount(StatesCount);
    m_strip.SetFramesCount(m_framesCount);
    m_viewer.GetPositionChangedEvent().AddListener(m_positionListener);
    m_state.GetValueChangedEvent().AddListener(m_stateListener);
    OnPositionChanged();
  }
  TParamFilmStripGraphics(const TParamFilmStripGraphics&) = delete;
  TParamFilmStripGraphics& operator=(const TParamFilmStripGraphics&) = delete;
  ~TParamFilmStripGraphics() override
  {
    m_state.GetValueChangedEvent().RemoveListener(&m_stateListener);
    m_viewer.GetPositionChangedEvent().RemoveListener(&m_positionListener);
  }

  // Both final: one drawing differently from the other would show only in trees.
  void Draw(Graphics::IDrawSurface& surface) final
  {
    if (m_framesCount >= 1)
      m_strip.Draw(surface);
  }
  void DrawInCallerState(Graphics::IDrawSurface& surface) final
  {
    if (m_framesCount >= 1)
      m_strip.DrawInCallerState(surface);
  }
  // No blit without a frame: the usual drawing draws nothing then. A tree's
  // frame asks this, the size and the transparency of every face: all three
  // are read from the strip (which has the same count and size), so the
  // frame meets the strip's lines and not the graphics' own as well.
  bool GetBlit(const Graphics::CDoublePair& deviceScale, double opacity, Graphics::CBitmapBlit& blit) final
  {
    return m_strip.GetFramesCount() >= 1 && m_strip.GetBlit(deviceScale, opacity, blit);
  }
  bool IsOpaqueAt(const Core::C2DPoint& point) override { return m_framesCount >= 1 && m_strip.IsOpaqueAt(point); }
  bool SetOpacity(double opacity) override { return m_strip.SetOpacity(opacity); }
  bool IsTransparent() override { return m_strip.GetFramesCount() < 1 || m_strip.IsTransparent(); }
  Core::C2DSize GetSize() const override { return m_strip.GetSize(); }
  void SetSize(const Core::C2DSize& size) override
  {
    m_strip.SetSize(size);
    C2DGraphicsBase::SetSize(size);
  }

  // The frames of each strip (the strip is given the same count); the
  // parameter's positions follow (the binding may replace that count by the
  // parameter's own).
  void SetImagesCount(int count)
  {
    m_framesCount = count;
    m_strip.SetFramesCount(count);
    m_strip.GetCatalog().SetCount(StatesCount);
    m_viewer.SetPositionsCount(count);
    OnPositionChanged();
  }
  int GetImagesCount() const { return m_framesCount; }
  // The strip of one state; a slot past the last is ignored.
  void SetImage(int state, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask)
  {
    m_strip.GetCatalog().SetImage(state, image, mask);
    if (state == m_strip.GetImageIndex())
      m_strip.RedrawWhole();
  }
  void SetStripVertical(bool vertical)
  {
    m_strip.SetVertical(vertical);
    m_strip.RedrawWhole();
  }
  // The strip's own: whoever draws the graphics hears of a new frame without
  // a step forwarding it (the strip has the graphics' size and place).
  Graphics::CRedrawEventProvider& GetRedrawEvent() override { return m_strip.GetRedrawEvent(); }
  // The largest image with its strip length divided by the frames.
  void SizeToImages()
  {
    m_strip.SizeToFrames();
    SetSize(m_strip.GetSize());
  }
  Graphics::CMultiFilmStripDrawer& GetStrip() { return m_strip; }

  // The frame of the position and the strip of the state.
  void OnPositionChanged()
  {
    ShowPosition();
    ShowState();
  }

private:
  // Each of the two events moves only what it changes: a new value (every
  // frame of a moving control) leaves the state unread, which lies on a
  // cache line of its own in the widget.
  void ShowPosition()
  {
    // A parameter that holds no number (NaN) shows the first frame.
    const double position = m_viewer.GetPosition();
    const double shown = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    m_strip.SetFrame(static_cast<int>((m_framesCount - 1) * shown + 0.5));
  }
  void ShowState() { m_strip.SetImageIndex(m_state.GetValue()); }

  // What every value change and every drawing reads first, together. The
  // viewer's own class: its position is read without a virtual call.
  Controls::CBaseParamViewer& m_viewer;
  Core::TIConstValue<State>& m_state;
  std::int32_t m_framesCount = 2;
  Core::TCommand<TParamFilmStripGraphics> m_positionListener{this, &TParamFilmStripGraphics::ShowPosition};
  Graphics::CMultiFilmStripDrawer m_strip;
  Core::TCommand<TParamFilmStripGraphics> m_stateListener{this, &TParamFilmStripGraphics::ShowState};
};

// The knob's and the parameter button's face: a strip per pushable state.
using CParamKnobGraphics = TParamFilmStripGraphics<PushableWidget::EStateValue, PushableWidget::kStatesCount>;
// The image meter's: an active and an inactive strip.
using CGUIImageParamMeterGraphics = TParamFilmStripGraphics<InactiveWidget::EStateValue, InactiveWidget::kStatesCount>;
} // namespace Korva::DataModel::GUIWidgets
