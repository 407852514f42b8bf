#pragma once

#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Capture/IReverse.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

namespace Korva::Math {
class IFunction;
} // namespace Korva::Math

namespace Korva::DataModel::Controls {
// How a widget maps a parameter's values onto its 0..1 positions and back:
// discrete positions, a response curve, reversal, log scale and a zoom window.
class IParamViewerConfig : public virtual IReverse
{
public:
  virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
  // A response kind of GetResponseFunctions.
  virtual void SetResponseCurve(int kind) = 0;
  // Shared functions, never owned.
  virtual void SetResponseFunctions(const Math::IFunction& positionToValue, const Math::IFunction& valueToPosition) = 0;
  virtual void SetLogScale(bool on) = 0;
  virtual void SetUseParameterCurve(bool on) = 0;
  // At least 1.
  virtual void SetZoom(double zoom) = 0;
  virtual double GetZoom() const = 0;
  virtual void SetOffset(double offset) = 0;
  virtual double GetOffset() const = 0;
  virtual void SetPositionsZoomEnabled(bool on) = 0;
  virtual bool IsPositionsZoomEnabled() const = 0;
  virtual void SetPositionsZoomBaseFactor(int factor) = 0;
  virtual void SetMaxPositionsZoom(int zoom) = 0;
  // −1: continuous.
  virtual void SetPositionsCount(int count) = 0;
  virtual int GetPositionsCount() = 0;
  virtual void SetDefaultPositionsCount(int count) = 0;
  virtual int GetZoomedPositionsCount() = 0;
  virtual double GetVisiblePositionsCount() = 0;
  virtual void RefreshPositionsCount() = 0;
  virtual double GetDefaultPosition(bool clip) = 0;
  virtual double GetRangeStartPosition(bool clip) = 0;
  virtual double GetRangeEndPosition(bool clip) = 0;
  virtual void SetFixedPositionsCount(bool fixed) = 0;
  virtual double ValueToPosition(bool clip, double value) = 0;
  virtual double PositionToValue(double position) = 0;
  virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual Core::IEventProvider& GetOffsetChangedEvent() = 0;
  // Reserved: the configuration itself never fires it.
  virtual Core::IEventProvider& GetAuxiliaryEvent() = 0;
};
} // namespace Korva::DataModel::Controls
