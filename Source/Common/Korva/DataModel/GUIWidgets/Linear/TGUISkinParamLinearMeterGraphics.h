#pragma once

#include "Korva/Core/Geometry/C2DDoublePoint.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CMultiBitmapLinearDrawer.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CMultiImageDrawer.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A parameter drawn as a straight track (selected up to the value) with a
// thumb image whose centre sits at the value. The graphics is large enough
// for the thumb at both ends; the track takes what the thumb leaves. A
// value change redraws the thumb's old and new places and only the strip of
// the track between the two fill ends. Images are indexed by State, which
// ConvertState derives from the widget's own state. GUI thread only.
template <typename State, int StatesCount>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
  // The viewer and the widget must outlive the graphics.
  TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, GUI::ILightWidget& widget);
  TGUISkinParamLinearMeterGraphics(const TGUISkinParamLinearMeterGraphics&) = delete;
  TGUISkinParamLinearMeterGraphics& operator=(const TGUISkinParamLinearMeterGraphics&) = delete;
  ~TGUISkinParamLinearMeterGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool IsTransparent() override;
  // Gives the track the length that leaves room for the thumb.
  void SetSize(const Core::C2DSize& size) override;

  virtual State ConvertState(GUI::IWidgetBase::EWidgetState state) const = 0;

  // The corners of the track and of the thumb inside the graphics.
  Core::C2DDoublePoint GetTrackOffset() const;
  Core::C2DDoublePoint GetThumbPosition() const;
  // What holds the track and the thumb at every value.
  Core::C2DSize ComputeSize() const;

  void UpdateState();
  void UpdateValue();

  CMultiBitmapLinearDrawer& GetTrack() { return m_track; }
  Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
  // -1 for a component placed automatically (the image's middle pixel).
  void SetTrackCenter(double x, double y) { m_trackCenter = Core::C2DDoublePoint(x, y); }
  void SetThumbCenter(double x, double y) { m_thumbCenter = Core::C2DDoublePoint(x, y); }

private:
  Core::C2DDoublePoint TrackCenter() const;
  Core::C2DDoublePoint ThumbCenter() const;
  // The thumb's overhang before and after the track along its axis.
  int OverhangBefore() const;
  int OverhangAfter() const;
  void RedrawImageAt(const Core::C2DDoublePoint& at, const Core::C2DSize& size);
  void RedrawTrack();

  Core::C2DDoublePoint m_trackCenter{-1, -1};
  Core::C2DDoublePoint m_thumbCenter{-1, -1};
  CMultiBitmapLinearDrawer m_track;
  Graphics::CMultiImageDrawer m_thumb;
  Controls::IParamViewer& m_viewer;
  GUI::ILightWidget& m_widget;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> m_valueListener{this,
                                                                   &TGUISkinParamLinearMeterGraphics::UpdateValue};
  Core::TCommand<TGUISkinParamLinearMeterGraphics> m_stateListener{this,
                                                                   &TGUISkinParamLinearMeterGraphics::UpdateState};
};

// The linear meter's: inactive (disabled) and active.
class CGUIImageParamLinearMeterGraphics : public TGUISkinParamLinearMeterGraphics<int32_t, 2>
{
public:
  using TGUISkinParamLinearMeterGraphics::TGUISkinParamLinearMeterGraphics;
  int32_t ConvertState(GUI::IWidgetBase::EWidgetState state) const override
  {
    return state == GUI::IWidgetBase::kDisabled ? 0 : 1;
  }
};

// The slider's: the widget's own four states.
class CSkinParamLinearSliderGraphics : public TGUISkinParamLinearMeterGraphics<int32_t, 4>
{
public:
  using TGUISkinParamLinearMeterGraphics::TGUISkinParamLinearMeterGraphics;
  int32_t ConvertState(GUI::IWidgetBase::EWidgetState state) const override { return state; }
};

extern template class TGUISkinParamLinearMeterGraphics<int32_t, 2>;
extern template class TGUISkinParamLinearMeterGraphics<int32_t, 4>;
} // namespace Korva::DataModel::GUIWidgets
