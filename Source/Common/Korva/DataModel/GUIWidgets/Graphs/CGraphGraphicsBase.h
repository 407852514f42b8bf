#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
// What the graphs share: settings that redraw the whole area only when they
// change, an opacity they apply themselves, and the extra pixels event that
// tells the skin the zoomed content's size changed (a zoom of an axis, or the
// graph's own size). GUI thread only.
class CGraphGraphicsBase : public Graphics::C2DGraphicsBase
{
public:
  CGraphGraphicsBase() { GetSizeChangedEvent().AddListener(m_sizeChanged); }
  ~CGraphGraphicsBase() override { GetSizeChangedEvent().RemoveListener(&m_sizeChanged); }

  // Stored without a redraw; the next drawing applies it.
  bool SetOpacity(double opacity) override
  {
    m_opacity = opacity;
    return true;
  }
  double GetOpacity() const { return m_opacity; }
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }

protected:
  // Stores value and redraws when it differs from field.
  template <class T>
  bool Change(T& field, const T& value)
  {
    if (field == value)
      return false;
    field = value;
    RedrawAll();
    return true;
  }
  void NotifyExtraPixels() { m_extraPixelsChanged.Notify(); }
  // Listens to zoom changes of the model side.
  Core::ICommand& ExtraPixelsCommand() { return m_zoomChanged; }
  Core::ICommand& RedrawCommand() { return m_redrawCommand; }

private:
  double m_opacity = 1.0;
  Core::CEventProvider m_extraPixelsChanged;
  Core::TCommand<CGraphGraphicsBase> m_sizeChanged{this, &CGraphGraphicsBase::NotifyExtraPixels};
  Core::TCommand<CGraphGraphicsBase> m_zoomChanged{this, &CGraphGraphicsBase::NotifyExtraPixels};
  Core::TCommand<CGraphGraphicsBase> m_redrawCommand{this, &CGraphGraphicsBase::RedrawAll};
};

// The nearest pixel of a coordinate, rounded half up; coordinates far outside
// any view (a default zoomed out of sight) stay far outside, within int.
inline int NearestPixel(double coordinate)
{
  if (std::isnan(coordinate))
    return -(1 << 30);
  return static_cast<int>(std::floor(std::clamp(coordinate, -1e9, 1e9) + 0.5));
}

// The integer part of a count or coordinate, within low..high (NaN: low).
inline int TruncatedWithin(double value, int low, int high)
{
  if (std::isnan(value))
    return low;
  return static_cast<int>(std::clamp(value, double(low), double(high)));
}

// A normalized position that is not finite is drawn one full length outside
// the view: NaN and +infinity above it, -infinity below it.
inline double FinitePosition(double position)
{
  if (std::isnan(position) || position == HUGE_VAL)
    return 2.0;
  if (position == -HUGE_VAL)
    return -1.0;
  return position;
}
} // namespace Korva::DataModel::GUIWidgets
